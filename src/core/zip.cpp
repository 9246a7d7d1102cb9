/*
 * Reads and writes ZIP archives through minizip, adding the checks that an archive from elsewhere
 * needs before it is unpacked. Packing walks a directory tree into Entry records and writes them
 * to the partial file of an atomic writer, so an existing archive is replaced only once the new
 * one is complete. Unpacking first runs checkDeclarations over the whole central directory. It
 * then walks the entries again: each name becomes a safe relative path, parent directories are
 * made one at a time below the canonical target, and each file goes through its own atomic writer
 * while its bytes are counted against the declared size.
 */
#include "core/zip.h"

#include "core/atomicfile.h"
#include "core/clock.h"
#include "core/gbk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <unzip.h>
#include <zip.h>
#ifdef Q_OS_WIN
#include <cstdio>
#include <string>
#endif

#include <algorithm>
#include <memory>
#include <vector>

namespace orvo::zip {
namespace {

// minizip cannot open an archive without entries, which is only the end
// record "PK\5\6" with zero counts (and perhaps a comment).
bool isEmptyArchive(const QString &path)
{
    QFile file(path);
    // The fixed end record is 22 bytes and its comment at most 0xFFFF more, so no other size can
    // be an empty archive, and the whole file is small enough to read at once.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22 || file.size() > 22 + 0xFFFF)
        return false;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith(QByteArrayLiteral("PK\x05\x06")))
        return false;
    for (int i = 8; i < 16; ++i) // entry counts and directory size
        if (bytes[i] != 0)
            return false;
    return true;
}

#ifdef Q_OS_WIN
// The C library's wide-character file calls: a path in the ANSI code page
// cannot name every file (nor, on a Western system, the backup's Chinese
// names), and minizip's own wide calls open a file for themselves alone,
// which the partial file the atomic writer holds open refuses.
FILE *fileOf(voidpf stream)
{
    return static_cast<FILE *>(stream);
}

// Maps minizip's open mode to a C mode: a read-only request opens "rb", a change to an existing
// file opens "r+b", and anything else creates or truncates with "wb". A null result tells minizip
// that the open failed.
voidpf ZCALLBACK openWide(voidpf, const void *path, int mode)
{
    const wchar_t *how = (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ ? L"rb"
                         : (mode & ZLIB_FILEFUNC_MODE_EXISTING)                                 ? L"r+b"
                                                                                                : L"wb";
    return _wfopen(static_cast<const wchar_t *>(path), how);
}

uLong ZCALLBACK readFile(voidpf, voidpf stream, void *buffer, uLong size)
{
    return uLong(std::fread(buffer, 1, size, fileOf(stream)));
}

uLong ZCALLBACK writeFile(voidpf, voidpf stream, const void *buffer, uLong size)
{
    return uLong(std::fwrite(buffer, 1, size, fileOf(stream)));
}

ZPOS64_T ZCALLBACK tellFile(voidpf, voidpf stream)
{
    return ZPOS64_T(_ftelli64(fileOf(stream)));
}

long ZCALLBACK seekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                       : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                          : SEEK_SET;
    // minizip expects 0 on success and -1 on failure rather than the C library's own value; the
    // 64-bit call lets offsets pass 2 GiB.
    return _fseeki64(fileOf(stream), static_cast<long long>(offset), whence) == 0 ? 0 : -1;
}

int ZCALLBACK closeFile(voidpf, voidpf stream)
{
    return std::fclose(fileOf(stream));
}

int ZCALLBACK fileError(voidpf, voidpf stream)
{
    return std::ferror(fileOf(stream));
}

// Only the 64-bit variants are filled in, and the opaque pointer stays null because no callback
// here reads it.
zlib_filefunc64_def wideFileCalls()
{
    zlib_filefunc64_def calls{};
    calls.zopen64_file = openWide;
    calls.zread_file = readFile;
    calls.zwrite_file = writeFile;
    calls.ztell64_file = tellFile;
    calls.zseek64_file = seekFile;
    calls.zclose_file = closeFile;
    calls.zerror_file = fileError;
    return calls;
}

zipFile openForWriting(const QString &path)
{
    // The wide string must live through the open call, which hands its pointer on to openWide as
    // the path.
    const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
    zlib_filefunc64_def calls = wideFileCalls();
    return zipOpen2_64(wide.c_str(), APPEND_STATUS_CREATE, nullptr, &calls);
}

unzFile openForReading(const QString &path)
{
    const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
    zlib_filefunc64_def calls = wideFileCalls();
    return unzOpen2_64(wide.c_str(), &calls);
}
#else
zipFile openForWriting(const QString &path)
{
    // encodeName gives the path in the local 8-bit file-name encoding that the C library expects.
    return zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
}

unzFile openForReading(const QString &path)
{
    return unzOpen64(QFile::encodeName(path).constData());
}
#endif

bool hasEntries(unzFile archive)
{
    unz_global_info64 global{};
    // A failed query counts as no entries, so callers treat such an archive like an empty one.
    return unzGetGlobalInfo64(archive, &global) == UNZ_OK && global.number_entry > 0;
}

// Each read from a source file or from an entry is at most 64 KiB, so memory use does not grow
// with entry size.
constexpr qint64 ChunkSize = 64 * 1024;
// General-purpose bit 11 of the ZIP format; when it is set, the entry name is UTF-8.
constexpr uLong LanguageEncodingFlag = 1u << 11;
// DOS attribute bits in the external attributes, marking an entry as a directory or as an ordinary
// file.
constexpr uLong DosDirectoryAttribute = 0x10;
constexpr uLong DosArchiveAttribute = 0x20;

// Only code points up to 0x7F pass, so a name stored without the UTF-8 flag reads the same when it
// is decoded as GBK.
bool isAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

zip_fileinfo fileInfoFor(const QFileInfo &source, bool directory)
{
    zip_fileinfo info{};
    // A directory entry is given an empty QFileInfo, so it takes the current time rather than a
    // file's time.
    const QDateTime modified = source.exists() ? source.lastModified() : Clock::now();
    const QDate d = modified.date();
    const QTime t = modified.time();
    // DOS time stamps only hold the years 1980 to 2107, so a date outside that range is clamped.
    // The month is zero-based as in struct tm, so March is stored as 2.
    info.tmz_date.tm_year = static_cast<uInt>(qBound(1980, d.year(), 2107));
    info.tmz_date.tm_mon = static_cast<uInt>(d.month() - 1);
    info.tmz_date.tm_mday = static_cast<uInt>(d.day());
    info.tmz_date.tm_hour = static_cast<uInt>(t.hour());
    info.tmz_date.tm_min = static_cast<uInt>(t.minute());
    info.tmz_date.tm_sec = static_cast<uInt>(t.second());
    info.external_fa = directory ? DosDirectoryAttribute : DosArchiveAttribute;
    return info;
}

// With these deleters an early return closes a half-written or opened archive; writeArchive
// releases its pointer before its own zipClose so the archive is not closed twice.
struct ZipWriterCloser {
    void operator()(void *handle) const { zipClose(handle, nullptr); }
};
using ZipWriter = std::unique_ptr<void, ZipWriterCloser>;

struct ZipReaderCloser {
    void operator()(void *handle) const { unzClose(handle); }
};
using ZipReader = std::unique_ptr<void, ZipReaderCloser>;

Status addEntry(zipFile archive, const Entry &entry)
{
    const bool directory = entry.isDirectory();
    QFile source(entry.sourcePath);
    // Directory entries carry no data, so only file entries need their source opened.
    if (!directory && !source.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("无法读取 %1: %2").arg(entry.sourcePath, source.errorString()));
    const QFileInfo sourceInfo(directory ? QString() : entry.sourcePath);
    const zip_fileinfo info = fileInfoFor(sourceInfo, directory);
    const bool ascii = isAscii(entry.name);
    const QByteArray name = ascii ? entry.name.toLatin1() : entry.name.toUtf8();
    // Sizes from 0xFFFFFFFF up do not fit the 32-bit size fields, so those entries are opened with
    // ZIP64 extra fields: a 5 GiB file gets 1, a 3 GiB file gets 0.
    const int zip64 = !directory && source.size() >= 0xFFFFFFFFLL ? 1 : 0;
    // Directory entries are stored with method 0 and level 0. Files are deflated at the default
    // level with negative window bits, which gives the raw deflate stream ZIP needs, with no zlib
    // header. Non-ASCII names carry the UTF-8 flag.
    const int opened = zipOpenNewFileInZip4_64(
        archive, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, directory ? 0 : Z_DEFLATED,
        directory ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
        0, ascii ? 0 : LanguageEncodingFlag, zip64);
    if (opened != ZIP_OK)
        return failure(QStringLiteral("无法写入压缩项 %1").arg(entry.name));
    // The loop stops on a read error or a failed write, and either one leaves the source short of
    // its end, which readAll below catches.
    while (!directory && !source.atEnd()) {
        const QByteArray chunk = source.read(ChunkSize);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            break;
        if (zipWriteInFileInZip(archive, chunk.constData(), static_cast<unsigned>(chunk.size())) != ZIP_OK)
            break;
    }
    const bool readAll = directory || source.atEnd();
    // The entry is closed even after a failure, and a short read still fails it.
    if (zipCloseFileInZip(archive) != ZIP_OK || !readAll)
        return failure(QStringLiteral("无法写入压缩项 %1").arg(entry.name));
    return success();
}

Status writeArchive(const QString &path, const QList<Entry> &entries)
{
    ZipWriter archive(openForWriting(path));
    if (!archive)
        return failure(QStringLiteral("无法创建压缩文件 %1").arg(path));
    for (const Entry &entry : entries) {
        if (Status added = addEntry(archive.get(), entry); !added)
            return added;
    }
    // release() hands the handle to zipClose so the deleter does not close it again; zipClose is
    // the call that finishes the central directory.
    if (zipClose(archive.release(), nullptr) != ZIP_OK)
        return failure(QStringLiteral("无法完成压缩文件 %1").arg(path));
    return success();
}

void collectEntries(const QDir &dir, const QString &prefix, QList<Entry> &out)
{
    // Hidden and system files are packed too. NoSymLinks leaves out links to files and
    // directories, so the walk never follows one out of the tree.
    const auto common = QDir::Hidden | QDir::System | QDir::NoSymLinks;
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files | common, QDir::Name))
        out.append({prefix + file.fileName(), file.filePath()});
    for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | common, QDir::Name)) {
        const QString name = prefix + sub.fileName() + u'/';
        // The directory entry comes before its contents and has no source path, so an empty
        // directory still appears in the archive.
        out.append({name, {}});
        collectEntries(QDir(sub.filePath()), name, out);
    }
}

QString currentEntryName(unzFile archive, unz_file_info64 &info)
{
    // The first call only learns the length of the name; the second fills a buffer of exactly that
    // size. If either call fails, the name is empty.
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return {};
    QByteArray raw(static_cast<qsizetype>(info.size_filename), '\0');
    if (unzGetCurrentFileInfo64(archive, &info, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK)
        return {};
    // Without the flag the raw bytes are taken as GBK, so names written by tools that use that
    // code page come out readable.
    return (info.flag & LanguageEncodingFlag) ? QString::fromUtf8(raw) : gbk::decode(raw);
}

// Makes the first entry named name the current one.
bool goToEntry(unzFile archive, const QString &name)
{
    // A linear scan from the first entry, so when a name appears twice its first copy is found;
    // the matching entry is left current.
    for (int step = unzGoToFirstFile(archive); step == UNZ_OK; step = unzGoToNextFile(archive)) {
        unz_file_info64 info{};
        if (currentEntryName(archive, info) == name)
            return true;
    }
    return false;
}

bool isInside(const QString &canonicalRoot, const QString &canonicalPath)
{
    // The appended "/" keeps out a sibling with a longer name: "/t/root2" does not start with
    // "/t/root/", so it is not inside "/t/root".
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + u'/');
}

// Creates the directories of a relative path below root one by one, checking
// each existing one (a link may point anywhere) before going into it, so that
// nothing is ever created outside root. Returns the directory's path, or
// nothing when it would leave root.
std::optional<QString> directoryInside(const QString &canonicalRoot, const QString &relativeDir)
{
    QString current = canonicalRoot;
    // An empty relative path takes no step and returns the root itself.
    for (const QString &part : relativeDir.split(u'/', Qt::SkipEmptyParts)) {
        const QString next = current + u'/' + part;
        const QFileInfo info(next);
        if (info.exists()) {
            // canonicalFilePath resolves links, so a directory or link that leads outside root is
            // caught before anything is made in it.
            const QString resolved = info.canonicalFilePath();
            if (!info.isDir() || !isInside(canonicalRoot, resolved))
                return std::nullopt;
            current = resolved;
        } else if (QDir().mkdir(next)) {
            // A directory just made is not a link, so its plain path stays below root.
            current = next;
        } else {
            return std::nullopt;
        }
    }
    return current;
}

// minizip checks the CRC only when the whole size was read, so a stream that
// ends early is caught by counting.
Status extractCurrentFile(unzFile archive, const QString &name, const QString &destination,
                          quint64 expectedSize)
{
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return failure(QStringLiteral("压缩项 %1 无法打开").arg(name));
    AtomicFileWriter out(destination);
    // A failed open leaves ok false, so the loop is skipped and the entry is still closed before
    // the failure is returned.
    bool ok = out.open().ok();
    QByteArray buffer(ChunkSize, Qt::Uninitialized);
    int got = 0;
    quint64 total = 0;
    bool tooLong = false;
    while (ok &&
           (got = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
        total += static_cast<quint64>(got);
        // Stops before writing once more data arrives than was declared: with 100 bytes declared,
        // a first read of 150 bytes sets tooLong and nothing is written.
        tooLong = total > expectedSize;
        if (tooLong)
            break;
        ok = out.write(QByteArrayView(buffer.constData(), got)).ok();
    }
    // All four must hold: minizip closed cleanly, which checks the CRC; the stream ended rather
    // than failed; nothing ran past the declared size; and nothing fell short of it.
    const bool dataOk =
        unzCloseCurrentFile(archive) == UNZ_OK && got == 0 && !tooLong && total == expectedSize;
    if (!ok || !dataOk)
        return failure(ok ? QStringLiteral("压缩项 %1 已损坏").arg(name)
                          : QStringLiteral("无法写入 %1").arg(destination));
    // The file at destination is replaced only here, after every check above has passed.
    if (!out.commit())
        return failure(QStringLiteral("无法写入 %1").arg(destination));
    return success();
}

// Extracts the current entry, or lists it as skipped when its name is unsafe.
Status extractCurrent(unzFile archive, const QString &name, quint64 size, const QString &canonicalRoot,
                      UnpackReport &report)
{
    const std::optional<QString> relative = safeRelativePath(name);
    // An unsafe name is reported rather than treated as an error, so the rest of the archive is
    // still extracted.
    if (!relative) {
        report.skipped.append(name);
        return success();
    }
    const bool directory = relative->endsWith(u'/');
    // For a directory the search starts before its trailing "/". For the file "a/b/c.txt", slash
    // is 3, the parent part is "a/b" and the name is "c.txt"; for "c.txt", slash is -1, the parent
    // part is empty and the name is the whole path.
    const qsizetype slash = relative->lastIndexOf(u'/', directory ? -2 : -1);
    // A directory entry's whole path is passed on, so directoryInside makes the directory itself.
    const QString parentPart = directory ? *relative : slash < 0 ? QString() : relative->left(slash);
    const std::optional<QString> parent = directoryInside(canonicalRoot, parentPart);
    if (!parent) {
        report.skipped.append(name);
        return success();
    }
    if (directory) {
        report.written.append(*relative);
        return success();
    }
    const QString path = *parent + u'/' + relative->mid(slash + 1);
    const QFileInfo existing(path);
    // A link in the file's place could lead outside root, and a file cannot replace a directory,
    // so both cases are skipped.
    if (existing.isSymLink() || existing.isDir()) {
        report.skipped.append(name);
        return success();
    }
    if (existing.exists() && !existing.isWritable()) // an existing file is replaced even when read-only
        QFile::setPermissions(path, existing.permissions() | QFile::WriteOwner);
    if (Status extracted = extractCurrentFile(archive, name, path, size); !extracted)
        return extracted;
    report.written.append(*relative);
    return success();
}

// Where an entry's data lies in the archive file, and what it declares.
struct DataRange {
    quint64 start = 0;
    quint64 compressedSize = 0;
};

std::optional<DataRange> currentDataRange(unzFile archive, const unz_file_info64 &info)
{
    // Opened raw: nothing is inflated, minizip only reads the local header.
    if (unzOpenCurrentFile2(archive, nullptr, nullptr, 1) != UNZ_OK)
        return std::nullopt;
    // After a raw open the stream position is where the entry's data begins in the archive file,
    // just past its local header.
    const DataRange range{unzGetCurrentFileZStreamPos64(archive), info.compressed_size};
    unzCloseCurrentFile(archive);
    return range;
}

// Entries whose data starts at the same place or runs into the next one's.
bool hasSharedData(std::vector<DataRange> ranges)
{
    // Once sorted by start, each difference below is non-negative and only neighbours need
    // comparing.
    std::sort(ranges.begin(), ranges.end(),
              [](const DataRange &a, const DataRange &b) { return a.start < b.start; });
    for (size_t i = 1; i < ranges.size(); ++i) {
        const DataRange &before = ranges[i - 1];
        // Example: an entry at 100 with 50 compressed bytes, followed by one at 120, gives 120 -
        // 100 = 20 < 50, so the two overlap; a next entry at 150 would not.
        if (ranges[i].start == before.start || ranges[i].start - before.start < before.compressedSize)
            return true;
    }
    return false;
}

// The free bytes of the file system that holds path or its nearest existing
// parent; nothing when unknown.
std::optional<quint64> freeBytesAt(const QString &path)
{
    QFileInfo dir(QFileInfo(path).absoluteFilePath());
    // Walks up to the nearest existing directory, so a target that is not yet created still has a
    // file system to ask.
    while (!dir.exists() && !dir.isRoot())
        dir = QFileInfo(dir.absolutePath());
    const qint64 available = QStorageInfo(dir.absoluteFilePath()).bytesAvailable();
    // A negative value means the size could not be learned; the space check is then skipped.
    if (available < 0)
        return std::nullopt;
    return quint64(available);
}

// Checks the whole central directory against the limits before anything is
// written. minizip trusts each record on its own; these are the lies that
// only show across records.
Status checkDeclarations(unzFile archive, const QString &archivePath, const QString &targetDir,
                         const UnpackLimits &limits)
{
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK)
        return failure(QStringLiteral("%1 已损坏").arg(archivePath));
    // The declared count is checked before the walk, so an archive that claims a huge number of
    // entries is refused without visiting them.
    if (global.number_entry > quint64(limits.maxEntries))
        return failure(QStringLiteral("%1 含有 %2 项, 超过上限 %3")
                           .arg(archivePath)
                           .arg(global.number_entry)
                           .arg(limits.maxEntries));
    std::vector<DataRange> ranges;
    quint64 declared = 0;
    int step = unzGoToFirstFile(archive);
    for (; step == UNZ_OK; step = unzGoToNextFile(archive)) {
        unz_file_info64 info{};
        // A failed read leaves step at UNZ_OK, which the check after the loop reports as damage.
        if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        const std::optional<DataRange> range = currentDataRange(archive, info);
        if (!range)
            return failure(QStringLiteral("%1 已损坏").arg(archivePath));
        ranges.push_back(*range);
        // Each entry adds at most maxTotalBytes + 1, so the sum cannot wrap: with the 4 GiB
        // default, an entry declaring 2^64 - 1 bytes adds 4 GiB + 1 and fails at once.
        declared += std::min<quint64>(info.uncompressed_size, limits.maxTotalBytes + 1);
        if (declared > limits.maxTotalBytes)
            return failure(
                QStringLiteral("%1 解压后超过 %2 字节的上限").arg(archivePath).arg(limits.maxTotalBytes));
    }
    if (step != UNZ_END_OF_LIST_OF_FILE)
        return failure(QStringLiteral("%1 已损坏").arg(archivePath));
    if (hasSharedData(std::move(ranges)))
        return failure(QStringLiteral("%1 中有数据重叠的压缩项, 拒绝解压").arg(archivePath));
    // Declared bytes are compared with free space only when the free space is known.
    if (const std::optional<quint64> free = freeBytesAt(targetDir); free && declared > *free)
        return failure(QStringLiteral("%1 所在磁盘的空间不足以解压 %2").arg(targetDir, archivePath));
    return success();
}

} // namespace

QList<Entry> directoryEntries(const QString &dir)
{
    QList<Entry> entries;
    collectEntries(QDir(dir), {}, entries);
    return entries;
}

Status pack(const QString &archivePath, const QList<Entry> &entries)
{
    // An archive is a copy of files kept here: not worth the cost of a sync.
    AtomicFileWriter partial(archivePath, AtomicFileWriter::Durability::Unsynced);
    if (!partial.open())
        return failure(QStringLiteral("无法创建压缩文件 %1").arg(archivePath));
    // The partial file is made readable by all and writable by its owner before minizip fills it.
    QFile::setPermissions(partial.partialPath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // minizip writes the partial file by its name; the writer then renames it.
    if (Status written = writeArchive(partial.partialPath(), entries); !written)
        return written;
    if (!partial.commit())
        return failure(QStringLiteral("无法创建压缩文件 %1").arg(archivePath));
    return success();
}

Status packDirectory(const QString &dir, const QString &archivePath)
{
    if (!QFileInfo(dir).isDir())
        return failure(QStringLiteral("目录 %1 不存在").arg(dir));
    return pack(archivePath, directoryEntries(dir));
}

Result<QStringList> entryNames(const QString &archivePath)
{
    ZipReader archive(openForReading(archivePath));
    // minizip cannot open an empty archive, so a failed open of a file that is a bare end record
    // gives an empty list rather than an error.
    if (!archive && isEmptyArchive(archivePath))
        return QStringList();
    if (!archive)
        return failure(QStringLiteral("%1 不是可读的压缩文件").arg(archivePath));
    QStringList names;
    if (!hasEntries(archive.get()))
        return names;
    int step = unzGoToFirstFile(archive.get());
    for (; step == UNZ_OK; step = unzGoToNextFile(archive.get())) {
        unz_file_info64 info{};
        // A name that cannot be read is listed as an empty string.
        names.append(currentEntryName(archive.get(), info));
    }
    // Any code other than end of list means the walk stopped on a damaged record.
    if (step != UNZ_END_OF_LIST_OF_FILE)
        return failure(QStringLiteral("%1 已损坏").arg(archivePath));
    return names;
}

Result<QByteArray> readEntry(const QString &archivePath, const QString &name, qint64 maxBytes)
{
    const auto damaged = [&archivePath] {
        return failure(ReadProblem::Damaged, QStringLiteral("%1 已损坏").arg(archivePath));
    };
    // Listing first tells a file that is not an archive apart from one that lacks the entry; the
    // archive is then opened again for reading.
    const Result<QStringList> names = entryNames(archivePath);
    if (!names)
        return failure(ReadProblem::NotAnArchive, names.error());
    ZipReader archive(openForReading(archivePath));
    if (!names->contains(name) || !archive || !goToEntry(archive.get(), name))
        return failure(ReadProblem::Missing, QStringLiteral("%1 中没有 %2").arg(archivePath, name));
    unz_file_info64 info{};
    // The declared size is checked against maxBytes before any data is inflated.
    if (unzGetCurrentFileInfo64(archive.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > quint64(maxBytes) || unzOpenCurrentFile(archive.get()) != UNZ_OK)
        return damaged();
    QByteArray bytes;
    QByteArray buffer(ChunkSize, Qt::Uninitialized);
    int got = 0;
    // The declared size is the bound: data running past it is not taken.
    while ((got = unzReadCurrentFile(archive.get(), buffer.data(), static_cast<unsigned>(buffer.size()))) >
           0) {
        // Example: with 100 bytes declared, 64 held and 40 more read, 104 > 100, so the entry is
        // Damaged.
        if (bytes.size() + got > qint64(info.uncompressed_size))
            return damaged();
        bytes.append(buffer.constData(), got);
    }
    // Closing checks the CRC once the whole entry was read.
    if (unzCloseCurrentFile(archive.get()) != UNZ_OK || got < 0)
        return damaged();
    return bytes;
}

std::optional<QString> safeRelativePath(const QString &entryName)
{
    QString name = entryName;
    // Backslashes become separators first, so that "a\..\b" is caught by the ".." test below.
    name.replace(u'\\', u'/');
    // A leading "/" and a drive letter such as "C:" both mark an absolute path.
    if (name.isEmpty() || name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':'))
        return std::nullopt;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    // "./a//b/" splits into "a" and "b" and comes back as "a/b/"; a name made only of "." parts
    // and separators leaves nothing and is refused.
    parts.removeAll(QStringLiteral("."));
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return std::nullopt;
    return parts.join(u'/') + (name.endsWith(u'/') ? QStringLiteral("/") : QString());
}

Result<UnpackReport> unpack(const QString &archivePath, const QString &targetDir, const UnpackLimits &limits)
{
    ZipReader archive(openForReading(archivePath));
    // A file that fails to open but is an empty archive goes on: the target directory is made and
    // an empty report is returned.
    if (!archive && !isEmptyArchive(archivePath))
        return failure(QStringLiteral("%1 不是可读的压缩文件").arg(archivePath));
    if (archive && hasEntries(archive.get())) {
        // The checks run before mkpath, so a refused archive creates no directory.
        if (Status sane = checkDeclarations(archive.get(), archivePath, targetDir, limits); !sane)
            return sane.takeError();
    }
    if (!QDir().mkpath(targetDir))
        return failure(QStringLiteral("无法创建目录 %1").arg(targetDir));
    // Taken after mkpath because a missing directory has no canonical path; every write is kept
    // below this resolved root.
    const QString canonicalRoot = QFileInfo(targetDir).canonicalFilePath();
    UnpackReport report;
    if (!archive || !hasEntries(archive.get()))
        return report;
    int step = unzGoToFirstFile(archive.get());
    for (; step == UNZ_OK; step = unzGoToNextFile(archive.get())) {
        unz_file_info64 info{};
        // An unreadable name comes back empty, which safeRelativePath refuses, so the entry is
        // listed as skipped.
        const QString name = currentEntryName(archive.get(), info);
        // A failed extraction stops the walk, and entries already written stay.
        if (Status done = extractCurrent(archive.get(), name, info.uncompressed_size, canonicalRoot, report);
            !done)
            return done.takeError();
    }
    if (step != UNZ_END_OF_LIST_OF_FILE)
        return failure(QStringLiteral("%1 已损坏").arg(archivePath));
    return report;
}

} // namespace orvo::zip
