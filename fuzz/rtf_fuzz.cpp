// RTF reader: any bytes must read without a fault, and the text of whatever
// was read must survive a save and a second read (the diary saves what it
// opened).

#include "diary/rtf/reader.h"
#include "diary/rtf/writer.h"
#include "fuzzcheck.h"

namespace {

// The text without control characters (C0 but tab and line break, DEL, C1): RTF has
// no way to carry them, so the writer may drop them. A CR is
// written as \line and read back as LF.
QString printable(QString text)
{
    text.replace(u'\r', u'\n');
    text.removeIf([](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t' && c != u'\n') ||
               (c.unicode() >= 0x7f && c.unicode() < 0xa0);
    });
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = orvo::fuzz::bytesOf(data, size);
    orvo::rtf::looksLikeRtf(input);
    const orvo::rtf::Document document = orvo::rtf::read(input);
    const QByteArray written = orvo::rtf::write(document);
    ORVO_FUZZ_CHECK(orvo::rtf::looksLikeRtf(written));
    ORVO_FUZZ_CHECK(printable(orvo::rtf::read(written).plainText()) == printable(document.plainText()));
    return 0;
}
