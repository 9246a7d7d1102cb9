#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Version information of a program file: the version block of a Windows
// program, or on Linux for a native program the description of the Debian
// package that installed it.
namespace orvo::systools {

struct VersionLabel {
    const char *key;   // name under "\StringFileInfo\<translation>\"
    const char *label; // what the list shows
};

// In the order of display.
inline constexpr std::array<VersionLabel, 12> VersionLabels{{
    {"Comments", "备注"},
    {"CompanyName", "公司名"},
    {"FileDescription", "描述"},
    {"FileVersion", "文件版本"},
    {"InternalName", "内部名称"},
    {"LegalCopyright", "版权"},
    {"LegalTrademarks", "合法商标"},
    {"OriginalFilename", "原文件名"},
    {"PrivateBuild", "个人用编译版说明"},
    {"ProductName", "产品名称"},
    {"ProductVersion", "产品版本"},
    {"SpecialBuild", "特殊编译版说明"},
}};

struct VersionResource {
    // The language and code page of the first translation entry, e.g. 080404B0.
    QString translationKey;
    // The strings of the table named by the key; empty values left out.
    QHash<QString, QString> strings;
};

// The key of the string table a translation entry names. The entry is read
// as a 32-bit little-endian number, language | code page << 16; the key is
// language then code page in hexadecimal (0409 and 04E4 give 040904E4).
QString stringTableKey(quint32 translation);
// What VerQueryValue takes for one string: \StringFileInfo\<table>\<name>.
QString versionStringQuery(const QString &tableKey, const QString &name);

// Reads a VS_VERSIONINFO block (the version resource of a PE file). Nothing
// for a damaged block or one without a translation entry.
std::optional<VersionResource> parseVersionBlock(const QByteArray &block);

// The list lines for the strings present, in the order of VersionLabels.
QStringList versionLines(const QHash<QString, QString> &strings);

// The version resource of a PE file on disk; nothing for other files.
std::optional<VersionResource> peVersionOfFile(const QString &path);

#ifndef Q_OS_WIN
// The package that owns a file, under the keys of VersionLabels where they
// fit (ProductName: the package, ProductVersion and FileVersion: its version,
// FileDescription: its summary, Comments: its homepage, OriginalFilename:
// the file's name). Empty when no package owns it. Runs dpkg-query: call it
// away from the window thread.
QHash<QString, QString> debianPackageOfFile(const QString &path);
#endif

// What the version list shows for a file. Linux: the PE version, else the
// package, else nothing; slow (see debianPackageOfFile). Windows: what the
// system's version functions read of the file, else nothing.
QStringList versionLinesOfFile(const QString &path);

} // namespace orvo::systools
