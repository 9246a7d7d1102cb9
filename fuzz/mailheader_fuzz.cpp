// Mail header texts: every reading routine must take any raw header value.
// Input: charset name NUL header value.

#include "fuzzcheck.h"
#include "mail/headertext.h"

using namespace orvo::mail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [charset, raw] = orvo::fuzz::splitAtNul(orvo::fuzz::bytesOf(data, size));
    const QByteArray value = unfoldHeader(raw);
    const QString text = decodeHeaderText(value);
    decodeCharset(raw, charset);
    senderDisplayName(value);
    senderAddress(value);
    parseNamedAddress(text);
    isUsableAddress(text);
    headerParameter(value, "filename");
    headerParameter(value, "name");
    headerParameter(value, charset);
    // A subject we write reads back as written, its line breaks as blanks
    // (a reply quotes the subject it read).
    const QByteArray subject = encodeUnstructured(text, 9);
    if (text.isValidUtf16()) {
        QString expected = text;
        expected.replace(u'\r', u' ').replace(u'\n', u' ');
        ORVO_FUZZ_CHECK(decodeHeaderText(unfoldHeader(subject)) == expected);
    }
    encodeDisplayName(text, 0);
    return 0;
}
