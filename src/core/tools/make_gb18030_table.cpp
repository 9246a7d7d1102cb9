// Writes gb18030table.inc, the tables behind orvo::gbk, from glibc's iconv, so
// that the codec built for any system reads and writes exactly the bytes the
// Linux program always did. Run by hand on Linux (glibc with its gconv modules):
//
//   g++ -std=c++20 -O2 -o /tmp/make_gb18030_table src/core/tools/make_gb18030_table.cpp
//   /tmp/make_gb18030_table > src/core/gb18030table.inc
//
// It stops with a message, before writing anything, when glibc behaves other
// than the codec assumes: a sequence of a shape the codec does not read, a
// supplementary character off the linear scheme, or an encoding that is not
// the inverse of the decoding. glibc's table is not fixed across its
// versions: the header of the output names the one it came from, and a table
// made from another must leave the files the program wrote reading the same.
//
// Linear index of four bytes b1 b2 b3 b4:
//   (((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30)

#include <gnu/libc-version.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

iconv_t fromGb;
iconv_t toGb;

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "make_gb18030_table: %s\n", what.c_str());
    std::exit(1);
}

std::string hex(const std::string &bytes)
{
    std::string out;
    char digits[3];
    for (unsigned char b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        out += digits;
    }
    return out;
}

// The one code point glibc reads the bytes as, or nothing when it rejects them
// or reads more or fewer characters.
std::optional<std::uint32_t> decodeOne(const std::string &bytes)
{
    iconv(fromGb, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::uint32_t out[4];
    char *dst = reinterpret_cast<char *>(out);
    std::size_t outLeft = sizeof out;
    if (iconv(fromGb, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    if (dst - reinterpret_cast<char *>(out) != 4)
        return std::nullopt;
    return out[0];
}

std::optional<std::string> encodeOne(std::uint32_t codePoint)
{
    iconv(toGb, nullptr, nullptr, nullptr, nullptr);
    char *in = reinterpret_cast<char *>(&codePoint);
    std::size_t inLeft = 4;
    char out[16];
    char *dst = out;
    std::size_t outLeft = sizeof out;
    if (iconv(toGb, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    return std::string(out, dst - out);
}

std::string fourBytes(std::uint32_t linear, std::uint32_t firstLead)
{
    const char b4 = static_cast<char>(0x30 + linear % 10);
    linear /= 10;
    const char b3 = static_cast<char>(0x81 + linear % 126);
    linear /= 126;
    const char b2 = static_cast<char>(0x30 + linear % 10);
    linear /= 10;
    return std::string{static_cast<char>(firstLead + linear), b2, b3, b4};
}

constexpr std::uint32_t FourByteBlock = 10 * 126 * 10; // the indices under one lead byte
constexpr std::uint32_t SupplementaryLead = 0x90;

struct Range {
    std::uint32_t index;
    std::uint32_t codePoint;
    std::uint32_t length;
};

} // namespace

int main()
{
    fromGb = iconv_open("UTF-32LE", "GB18030");
    toGb = iconv_open("GB18030", "UTF-32LE");
    if (fromGb == reinterpret_cast<iconv_t>(-1) || toGb == reinterpret_cast<iconv_t>(-1))
        fail("iconv has no GB18030");

    std::map<std::uint32_t, std::string> encodingOf; // what decoding implies encoding gives
    const auto decoded = [&](std::uint32_t codePoint, const std::string &bytes) {
        if (!encodingOf.emplace(codePoint, bytes).second)
            fail("two sequences read as one character: " + hex(encodingOf[codePoint]) + " " + hex(bytes));
    };

    for (int b = 0; b < 0x100; ++b) {
        const std::string bytes(1, static_cast<char>(b));
        const auto codePoint = decodeOne(bytes);
        if (b < 0x80 ? codePoint != std::uint32_t(b) : codePoint.has_value())
            fail("single byte " + hex(bytes) + " is not read as ASCII or rejected");
        if (codePoint)
            decoded(*codePoint, bytes);
    }

    // Two bytes: BMP characters into the table, others beside it.
    std::vector<std::uint16_t> twoByte;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> twoByteSupplementary;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const auto codePoint = decodeOne(bytes);
            if (codePoint && *codePoint >= 0xD800 && *codePoint < 0xE000)
                fail("surrogate from " + hex(bytes));
            if (codePoint && *codePoint > 0xFFFF) {
                twoByteSupplementary.emplace_back(lead << 8 | trail, *codePoint);
                twoByte.push_back(0);
            } else {
                twoByte.push_back(codePoint ? static_cast<std::uint16_t>(*codePoint) : 0);
            }
            if (codePoint)
                decoded(*codePoint, bytes);
        }
    }
    // A trail byte outside 0x40-0x7E, 0x80-0xFE never makes a pair (0x30-0x39
    // starts four bytes and is checked below).
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail) {
            if ((trail >= 0x40 && trail != 0x7F && trail != 0xFF) || (trail >= 0x30 && trail <= 0x39))
                continue;
            if (decodeOne(std::string{static_cast<char>(lead), static_cast<char>(trail)}))
                fail("pair with trail " + std::to_string(trail) + " is read");
        }
    }

    // Four bytes, leads 0x81-0x84: BMP ranges; every other lead below 0x90 reads nothing.
    std::vector<Range> ranges;
    std::uint32_t lastBmpIndex = 0;
    for (std::uint32_t linear = 0; linear < (SupplementaryLead - 0x81) * FourByteBlock; ++linear) {
        const std::string bytes = fourBytes(linear, 0x81);
        const auto codePoint = decodeOne(bytes);
        if (!codePoint)
            continue;
        if (*codePoint > 0xFFFF || (*codePoint >= 0xD800 && *codePoint < 0xE000))
            fail("four bytes " + hex(bytes) + " read outside the BMP");
        if (linear >= 4 * FourByteBlock)
            fail("four bytes " + hex(bytes) + " read beyond lead 0x84");
        decoded(*codePoint, bytes);
        lastBmpIndex = linear;
        Range *last = ranges.empty() ? nullptr : &ranges.back();
        if (last && last->index + last->length == linear && last->codePoint + last->length == *codePoint)
            ++last->length;
        else
            ranges.push_back({linear, *codePoint, 1});
    }

    // Four bytes from 0x90308130: U+10000 onwards, one index a code point.
    for (std::uint32_t linear = 0; linear < (0xFF - SupplementaryLead) * FourByteBlock; ++linear) {
        const std::string bytes = fourBytes(linear, SupplementaryLead);
        const auto codePoint = decodeOne(bytes);
        const std::uint32_t expected = 0x10000 + linear;
        if (expected <= 0x10FFFF ? codePoint != expected : codePoint.has_value())
            fail("four bytes " + hex(bytes) + " off the supplementary scheme");
        if (expected <= 0x10FFFF && !encodingOf.count(expected))
            encodingOf.emplace(expected, bytes);
    }

    // Encoding is decoding inverted, two bytes before four for the characters
    // both read; what glibc cannot encode at all is only counted.
    std::vector<std::uint32_t> unencodable;
    for (std::uint32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        if (codePoint >= 0xD800 && codePoint < 0xE000)
            continue;
        const auto bytes = encodeOne(codePoint);
        const auto it = encodingOf.find(codePoint);
        if (!bytes) {
            if (it != encodingOf.end())
                fail("read but not written: " + hex(it->second));
            unencodable.push_back(codePoint);
        } else if (it == encodingOf.end() || it->second != *bytes) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", codePoint);
            fail(std::string("written other than read: ") + name + " as " + hex(*bytes));
        }
    }

    std::fprintf(stderr,
                 "characters %zu, two-byte supplementary %zu, four-byte BMP ranges %zu ending at index %u,"
                 " unencodable:",
                 encodingOf.size(), twoByteSupplementary.size(), ranges.size(), lastBmpIndex);
    for (std::uint32_t codePoint : unencodable)
        std::fprintf(stderr, " U+%04X", codePoint);
    std::fprintf(stderr, "\n");

    std::printf("// Generated by src/core/tools/make_gb18030_table.cpp from the iconv of glibc %s;\n"
                "// do not edit.\n\n",
                gnu_get_libc_version());
    std::printf("// Two-byte codes: one row per lead byte 0x81-0xFE, trail bytes 0x40-0x7E then\n"
                "// 0x80-0xFE (190 a row); the BMP character, or 0 for none.\n");
    std::printf("constexpr char16_t TwoByteTable[126 * 190] = {\n");
    for (int lead = 0; lead < 126; ++lead) {
        std::printf("    // 0x%02X\n", 0x81 + lead);
        for (int trail = 0; trail < 190; ++trail) {
            std::printf("%s0x%04X,", trail % 16 == 0 ? "    " : " ", twoByte[lead * 190 + trail]);
            if (trail % 16 == 15 || trail == 189)
                std::printf("\n");
        }
    }
    std::printf("};\n\n");

    std::printf("// Two-byte codes read as supplementary characters (0 in the table above);\n"
                "// these characters are written as the two bytes too.\n");
    std::printf("constexpr TwoByteSupplementary TwoByteSupplementaries[] = {\n");
    for (const auto &[code, codePoint] : twoByteSupplementary)
        std::printf("    {0x%04X, 0x%05X},\n", code, codePoint);
    std::printf("};\n\n");

    std::printf("// Four-byte BMP codes, leads 0x81-0x84: runs of linear indices read as\n"
                "// consecutive code points (index, first code point, length); indices\n"
                "// between runs and after the last are read as nothing.\n");
    std::printf("constexpr FourByteRange FourByteRanges[] = {\n");
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        std::printf("%s{%u, 0x%04X, %u},", i % 4 == 0 ? "    " : " ", ranges[i].index, ranges[i].codePoint,
                    ranges[i].length);
        if (i % 4 == 3 || i + 1 == ranges.size())
            std::printf("\n");
    }
    std::printf("};\n");
    return 0;
}
