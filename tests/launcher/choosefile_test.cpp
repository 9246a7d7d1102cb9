/*
 * Checks the helpers that pick a title and an icon for a chosen file. TitleFromPath and
 * ItemNameFromTitle are checked on fixed strings. For programs, minimal PE images are assembled in
 * memory around one resource section that holds icon pictures and icon groups. firstPeIconAsIco
 * must turn the first group into the same .ico bytes icoOf builds from those pictures, fail on
 * broken or truncated images and keep its output bounded. FirstIconOf is checked on a program, an
 * image without resources, desktop entries, a text file and a missing path.
 */
#include "launcher/choosefile.h"
#include "launcher/peicon.h"
#include "launchertest.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::launcher;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// ---- A tiny PE image, laid out after the published PE/COFF format ----

struct Bytes {
    QByteArray data;
    // Multi-byte values are appended least significant byte first; pad grows data with zeros up to
    // an absolute size, not by a count.
    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v) { data.append(char(v & 0xFF)).append(char(v >> 8)); }
    void u32(quint32 v) { u16(quint16(v & 0xFFFF)), u16(quint16(v >> 16)); }
    void pad(qsizetype size) { data.append(QByteArray(size - data.size(), '\0')); }
    void set32(qsizetype at, quint32 v) { qToLittleEndian(v, data.data() + at); }
};

struct TestIcon {
    quint16 id;
    quint8 width;
    QByteArray picture;
};

struct TestGroup {
    quint16 id;
    std::vector<quint16> iconIds;
};

// One ".rsrc" section at RVA 0x1000, file offset 0x200: type directory with
// RT_ICON (3) and RT_GROUP_ICON (14), a name level and a language level.
QByteArray resourceSection(const std::vector<TestIcon> &icons, const std::vector<TestGroup> &groups)
{
    // Offsets are relative to the section start, and Dir marks an entry that points to another
    // directory. For three icons and two groups, the 32-byte type directory puts icon names at 32,
    // group names at 72 and language directories at 104. Five 24-byte language directories put the
    // data entries at 224, and five 16-byte data entries put the first picture at 304.
    constexpr quint32 Rva = 0x1000, Dir = 0x80000000u;
    const auto dirSize = [](size_t entries) { return quint32(16 + 8 * entries); };
    const quint32 iconDir = dirSize(2), groupDir = iconDir + dirSize(icons.size());
    const quint32 languages = groupDir + dirSize(groups.size());
    const size_t leaves = icons.size() + groups.size();
    const quint32 dataEntries = languages + quint32(leaves) * dirSize(1);
    quint32 blob = dataEntries + quint32(leaves) * 16;

    std::vector<QByteArray> blobs;
    for (const TestIcon &icon : icons)
        blobs.push_back(icon.picture);
    for (const TestGroup &group : groups) {
        Bytes g;
        // A group starts with three 16-bit fields, the last one counting pictures, followed by a
        // 14-byte entry per picture id. An id with no icon gets width 16 and size 0, so a group
        // can name pictures the image lacks.
        g.u16(0), g.u16(1), g.u16(quint16(group.iconIds.size()));
        for (quint16 id : group.iconIds) {
            const auto icon =
                std::find_if(icons.begin(), icons.end(), [&](const TestIcon &i) { return i.id == id; });
            const quint8 w = icon == icons.end() ? 16 : icon->width;
            g.u8(w), g.u8(w), g.u8(0), g.u8(0), g.u16(1), g.u16(32);
            g.u32(icon == icons.end() ? 0 : quint32(icon->picture.size())), g.u16(id);
        }
        blobs.push_back(g.data);
    }

    Bytes s;
    // Writes a 16-byte directory header whose last field counts the id-numbered entries; the id
    // and offset pairs follow it.
    const auto directory = [&](quint16 numbered) {
        s.u32(0), s.u32(0), s.u16(0), s.u16(0), s.u16(0), s.u16(numbered);
    };
    directory(2);
    s.u32(3), s.u32(Dir | iconDir);
    s.u32(14), s.u32(Dir | groupDir);
    directory(quint16(icons.size()));
    for (size_t i = 0; i < icons.size(); ++i)
        s.u32(icons[i].id), s.u32(Dir | (languages + quint32(i) * dirSize(1)));
    directory(quint16(groups.size()));
    for (size_t i = 0; i < groups.size(); ++i)
        s.u32(groups[i].id), s.u32(Dir | (languages + quint32(icons.size() + i) * dirSize(1)));
    // Each icon and then each group gets a one-entry language directory pointing at its 16-byte
    // data entry. That data entry holds the blob's RVA, which is the section RVA plus its offset,
    // and the blob's size.
    for (size_t i = 0; i < leaves; ++i) {
        directory(1);
        s.u32(0x0804), s.u32(dataEntries + quint32(i) * 16);
    }
    for (const QByteArray &b : blobs) {
        s.u32(Rva + blob), s.u32(quint32(b.size())), s.u32(0), s.u32(0);
        blob += quint32(b.size());
    }
    for (const QByteArray &b : blobs)
        s.data.append(b);
    return s.data;
}

QByteArray peImage(bool pe32Plus, const QByteArray &resources)
{
    Bytes f;
    // The DOS header holds the offset 0x40 at 0x3C, and the "PE" signature starts there. The COFF
    // header that follows declares one section and an optional header size that differs between
    // PE32 and PE32+.
    f.data = "MZ";
    f.pad(0x3C);
    f.u32(0x40);
    f.data.append("PE\0\0", 4);
    const quint16 optionalSize = pe32Plus ? 240 : 224;
    f.u16(pe32Plus ? 0x8664 : 0x14C), f.u16(1), f.u32(0), f.u32(0), f.u32(0), f.u16(optionalSize),
        f.u16(0x2102);
    const qsizetype optional = f.data.size();
    f.u16(pe32Plus ? 0x20B : 0x10B);
    f.pad(optional + (pe32Plus ? 108 : 92));
    f.u32(16); // data directories
    // The resource entry is the third data directory, hence the two skipped 8-byte entries; its
    // address stays zero when there are no resources.
    f.pad(optional + (pe32Plus ? 112 : 96) + 2 * 8);
    f.u32(resources.isEmpty() ? 0 : 0x1000), f.u32(quint32(resources.size()));
    f.pad(optional + optionalSize);
    // The only section header maps RVA 0x1000 to file offset 0x200, where the resource bytes are
    // appended after zero padding.
    f.data.append(".rsrc\0\0\0", 8);
    f.u32(quint32(resources.size())), f.u32(0x1000), f.u32(quint32(resources.size())), f.u32(0x200);
    f.u32(0), f.u32(0), f.u16(0), f.u16(0), f.u32(0x40000040);
    f.pad(0x200);
    f.data.append(resources);
    return f.data;
}

// The .ico file the reader should produce for the given pictures.
QByteArray icoOf(const std::vector<TestIcon> &icons)
{
    Bytes f;
    // The expected .ico has a 6-byte header with the count, one 16-byte entry per picture ending
    // in its file offset, and then the pictures in order. For Small and Large, the first picture
    // starts at 6 + 2*16 = 38 and the second at 38 + 13 = 51.
    f.u16(0), f.u16(1), f.u16(quint16(icons.size()));
    quint32 offset = 6 + 16 * quint32(icons.size());
    for (const TestIcon &icon : icons) {
        f.u8(icon.width), f.u8(icon.width), f.u8(0), f.u8(0), f.u16(1), f.u16(32);
        f.u32(quint32(icon.picture.size())), f.u32(offset);
        offset += quint32(icon.picture.size());
    }
    for (const TestIcon &icon : icons)
        f.data.append(icon.picture);
    return f.data;
}

// Other belongs only to a second group, so finding it in the output would show that more than the
// first group was read.
const TestIcon Small{1, 16, "small picture"};
const TestIcon Large{2, 32, "the large picture"};
const TestIcon Other{5, 48, "another group's picture"};

} // namespace

TEST(TitleFromPath, LastComponentCutBeforeItsLastDot)
{
    const struct {
        const char *path, *title;
    } cases[] = {
        {"/usr/bin/gimp", "gimp"},
        {"/opt/my apps/Tool Box.v2.exe", "Tool Box.v2"},
        {"C:\\Program Files\\Office\\WINWORD.EXE", "WINWORD"},
        {"/home/u/dir.with.dots/run", "run"},
        {"D:\\软件\\乗り物.exe", "乗り物"}, // a GBK character whose second byte is "\"
        {"/home/u/.profile", ""},
        {"/home/u/archive.", "archive"},
        {"name.txt", "name"},
        {"/mixed\\sep/last.sh", "last"},
        {"/trailing/", ""},
        {"", ""},
    };
    // Both "/" and "\" separate components and only the last dot cuts. A leading dot, a trailing
    // separator or an empty path each give an empty title.
    for (const auto &c : cases)
        EXPECT_EQ(TitleFromPath(u(c.path)), u(c.title)) << c.path;
    // The one case shown turns blanks in a title into underscores.
    EXPECT_EQ(ItemNameFromTitle(u("Tool Box v2")), u("Tool_Box_v2"));
}

TEST(PeIcon, FirstGroupOfPe32AndPe32PlusImages)
{
    // Group 3 names Small and Large, and group 7 names Other. The result must hold only the first
    // group's pictures, in both the PE32 and PE32+ layouts.
    const QByteArray resources = resourceSection({Small, Large, Other}, {{3, {1, 2}}, {7, {5}}});
    for (bool plus : {false, true}) {
        const Result<QByteArray> ico = firstPeIconAsIco(peImage(plus, resources));
        ASSERT_TRUE(ico.ok()) << ico.error().toStdString();
        EXPECT_EQ(ico.value().toHex(), icoOf({Small, Large}).toHex()) << (plus ? "PE32+" : "PE32");
    }
}

TEST(PeIcon, PicturesTheGroupNamesButTheImageLacksAreLeftOut)
{
    // The group names id 9, which the image lacks, so only Large is written.
    const QByteArray image = peImage(false, resourceSection({Large}, {{1, {9, 2}}}));
    EXPECT_EQ(firstPeIconAsIco(image).value().toHex(), icoOf({Large}).toHex());
}

TEST(PeIcon, NoIconNoCrash)
{
    const QByteArray good = peImage(false, resourceSection({Small}, {{1, {1}}}));
    QByteArray badPe = good;
    // badPe spoils the signature's first byte, and pointerOut moves the header offset far past the
    // data. loop makes the first type entry point back at the type directory at offset 0.
    badPe[0x40] = 'X';
    QByteArray pointerOut = good;
    qToLittleEndian<quint32>(0x7FFFFFF0, pointerOut.data() + 0x3C);
    QByteArray loop = good; // a name level that points back at the type level
    qToLittleEndian<quint32>(0x80000000u, loop.data() + 0x200 + 16 + 4);
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("MZ"),
        QByteArray("not a program at all"),
        badPe,
        pointerOut,
        loop,
        peImage(false, QByteArray()),                       // no resources
        peImage(true, resourceSection({Small}, {})),        // icons but no group
        peImage(false, resourceSection({}, {{1, {1, 2}}})), // group without pictures
    };
    for (const QByteArray &bytes : cases)
        EXPECT_FALSE(firstPeIconAsIco(bytes).ok()) << bytes.left(16).toHex().toStdString();
    // Every seventh cut length of the good image must fail, and the whole image must succeed.
    for (qsizetype size = 0; size < good.size(); size += 7)
        EXPECT_FALSE(firstPeIconAsIco(good.left(size)).ok()) << "cut at " << size;
    EXPECT_TRUE(firstPeIconAsIco(good).ok());
}

TEST(PeIcon, AGroupNamingPicturesOverAndOverYieldsBoundedOutput)
{
    // Each case names one picture repeatedly. MaxIconImagesPerGroup caps the number of images kept
    // and MaxIconFileBytes caps the total size, so three 8 MiB copies shrink to two. Each kept
    // image costs a 16-byte entry plus its bytes after the 6-byte header.
    const QByteArray small(4096, 's');
    const QByteArray large(8 * 1024 * 1024, 'L');
    const struct {
        const char *what;
        const QByteArray &picture;
        int repeats;
        int images;
    } cases[] = {
        {"a few repeats are kept", small, 3, 3},
        {"one picture named 65,535 times", small, 65535, MaxIconImagesPerGroup},
        {"large pictures up to the byte bound", large, 3, 2},
    };
    for (const auto &c : cases) {
        const TestIcon icon{1, 32, c.picture};
        const QByteArray image =
            peImage(false, resourceSection({icon}, {{1, std::vector<quint16>(c.repeats, 1)}}));
        const Result<QByteArray> ico = firstPeIconAsIco(image);
        ASSERT_TRUE(ico.ok()) << c.what;
        EXPECT_LE(ico.value().size(), MaxIconFileBytes) << c.what;
        EXPECT_EQ(qFromLittleEndian<quint16>(ico.value().constData() + 4), c.images) << c.what;
        EXPECT_EQ(ico.value().size(), 6 + c.images * (16 + c.picture.size())) << c.what;
    }
}

TEST(FirstIconOf, EachKindOfFile)
{
    test::ScratchRunDirectory dir;
    const QString program = dir.file(u("tool.exe"));
    test::writeBytes(program, peImage(false, resourceSection({Small, Large}, {{1, {2, 1}}})));
    // Group 1 lists ids 2 then 1, so the .ico follows the group's order, Large before Small,
    // rather than the id order.
    const FileIcon fromProgram = FirstIconOf(program);
    EXPECT_EQ(fromProgram.kind, FileIcon::Kind::IcoData);
    EXPECT_EQ(fromProgram.icoData.toHex(), icoOf({Large, Small}).toHex());

    const QString noIcon = dir.file(u("plain.dll"));
    test::writeBytes(noIcon, peImage(false, QByteArray()));
    EXPECT_EQ(FirstIconOf(noIcon).kind, FileIcon::Kind::None);

    const QString themed = dir.file(u("app.desktop"));
    // A desktop entry whose Icon is a bare name yields that theme name, while one whose Icon is an
    // absolute path yields that image file.
    test::writeBytes(themed, "[Desktop Entry]\nType=Application\nIcon=accessories-calculator\nExec=x\n");
    const FileIcon fromTheme = FirstIconOf(themed);
    EXPECT_EQ(fromTheme.kind, FileIcon::Kind::ThemeIcon);
    EXPECT_EQ(fromTheme.themeNames, QStringList({u("accessories-calculator")}));

    const QString pictured = dir.file(u("pic.desktop"));
    test::writeBytes(pictured, "[Desktop Entry]\nIcon=/usr/share/pixmaps/x.png\n");
    EXPECT_EQ(FirstIconOf(pictured).imageFile, u("/usr/share/pixmaps/x.png"));

    const QString text = dir.file(u("notes.txt"));
    test::writeBytes(text, "hello\n");
    const FileIcon fromMime = FirstIconOf(text);
    EXPECT_EQ(fromMime.kind, FileIcon::Kind::ThemeIcon);
    // A plain text file yields theme names that must include text-plain.
    EXPECT_TRUE(fromMime.themeNames.contains(u("text-plain")))
        << fromMime.themeNames.join(u',').toStdString();

    // A path that does not exist yields no icon.
    EXPECT_EQ(FirstIconOf(dir.file(u("missing.exe"))).kind, FileIcon::Kind::None);
}
