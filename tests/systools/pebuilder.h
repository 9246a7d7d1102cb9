#pragma once

// Builds the smallest PE image with one resource, and version blocks, so the
// version reader is tested against files whose every byte the test chose.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

namespace orvo::systools::test {

inline void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

inline void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

inline void padTo4(QByteArray &out)
{
    while (out.size() % 4)
        out.append('\0');
}

inline QByteArray utf16z(const QString &text)
{
    QByteArray out;
    for (QChar c : text)
        put16(out, c.unicode());
    put16(out, 0);
    return out;
}

// One block of a version tree; text values count 16-bit units.
inline QByteArray versionBlock(const QString &key, const QByteArray &value, bool text,
                               const QList<QByteArray> &children = {})
{
    QByteArray body = utf16z(key);
    QByteArray out(6, '\0');
    out.append(body);
    padTo4(out);
    out.append(value);
    for (const QByteArray &child : children) {
        padTo4(out);
        out.append(child);
    }
    qToLittleEndian<quint16>(quint16(out.size()), out.data());
    qToLittleEndian<quint16>(quint16(text ? value.size() / 2 : value.size()), out.data() + 2);
    qToLittleEndian<quint16>(text ? 1 : 0, out.data() + 4);
    return out;
}

inline QByteArray versionString(const QString &key, const QString &value)
{
    return versionBlock(key, utf16z(value), true);
}

// VS_VERSIONINFO with one string table and one translation entry.
inline QByteArray versionInfo(quint16 language, quint16 codePage, const QString &tableKey,
                              const QList<QByteArray> &strings)
{
    QByteArray fixed(52, '\0');
    qToLittleEndian<quint32>(0xFEEF04BD, fixed.data());
    QByteArray translation;
    put16(translation, language);
    put16(translation, codePage);
    const QByteArray table = versionBlock(tableKey, {}, true, strings);
    return versionBlock(QStringLiteral("VS_VERSION_INFO"), fixed, false,
                        {versionBlock(QStringLiteral("StringFileInfo"), {}, true, {table}),
                         versionBlock(QStringLiteral("VarFileInfo"), {}, true,
                                      {versionBlock(QStringLiteral("Translation"), translation, false)})});
}

// A PE32 image whose only section holds a resource tree with one resource.
inline QByteArray peWithResource(quint32 type, const QByteArray &data)
{
    constexpr quint32 SectionRva = 0x1000, SectionFile = 0x200;
    QByteArray rsrc;
    const auto directory = [&rsrc](quint32 id, quint32 target) {
        put32(rsrc, 0); // characteristics
        put32(rsrc, 0); // time stamp
        put32(rsrc, 0); // version
        put16(rsrc, 0); // named entries
        put16(rsrc, 1); // numbered entries
        put32(rsrc, id);
        put32(rsrc, target);
    };
    directory(type, 0x80000000u | 0x18);
    directory(1, 0x80000000u | 0x30);
    directory(0x0409, 0x48);
    put32(rsrc, SectionRva + 0x58); // the data entry
    put32(rsrc, quint32(data.size()));
    put32(rsrc, 0);
    put32(rsrc, 0);
    rsrc.append(data);
    padTo4(rsrc);

    QByteArray pe(0x40, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    qToLittleEndian<quint32>(0x40, pe.data() + 0x3C);
    put32(pe, 0x00004550); // "PE\0\0"
    put16(pe, 0x14C);      // machine
    put16(pe, 1);          // sections
    put32(pe, 0);
    put32(pe, 0);
    put32(pe, 0);
    put16(pe, 224); // optional header size
    put16(pe, 0x2102);
    QByteArray optional(224, '\0');
    qToLittleEndian<quint16>(0x10B, optional.data());
    qToLittleEndian<quint32>(16, optional.data() + 92);
    qToLittleEndian<quint32>(SectionRva, optional.data() + 96 + 16);
    qToLittleEndian<quint32>(quint32(rsrc.size()), optional.data() + 96 + 20);
    pe.append(optional);
    pe.append(".rsrc\0\0\0", 8);
    put32(pe, quint32(rsrc.size())); // virtual size
    put32(pe, SectionRva);
    put32(pe, quint32(rsrc.size())); // raw size
    put32(pe, SectionFile);
    pe.append(QByteArray(16, '\0'));
    pe.append(QByteArray(SectionFile - pe.size(), '\0'));
    pe.append(rsrc);
    return pe;
}

} // namespace orvo::systools::test
