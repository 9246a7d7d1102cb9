// Dot codec of POP3/SMTP. Input: a chunk size byte, then the data. The
// unstuffer must never consume more than it was given, wherever the chunks
// split; and stuffing then unstuffing CR LF text gives the text back.

#include "fuzzcheck.h"
#include "mail/dotcodec.h"

#include <algorithm>

using namespace orvo::mail;

namespace {

void unstuffInChunks(const QByteArray &wire, qsizetype chunk)
{
    DotUnstuffer unstuffer;
    QByteArray output;
    for (qsizetype at = 0; at < wire.size() && !unstuffer.finished(); at += chunk) {
        const QByteArrayView piece = QByteArrayView(wire).sliced(at, std::min(chunk, wire.size() - at));
        const qsizetype used = unstuffer.feed(piece, output);
        ORVO_FUZZ_CHECK(used >= 0 && used <= piece.size());
        ORVO_FUZZ_CHECK(used == piece.size() || unstuffer.finished());
    }
}

// Text as the mail composer hands it over: every line ends with CR LF.
QByteArray withCrLfLines(const QByteArray &bytes)
{
    QByteArray text = bytes;
    text.replace("\r", "").replace("\n", "\r\n");
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype chunk = qsizetype(data[0] % 16) + 1;
    const QByteArray bytes = orvo::fuzz::bytesOf(data + 1, size - 1);
    unstuffInChunks(bytes, chunk);

    const QByteArray text = withCrLfLines(bytes);
    DotStuffer stuffer;
    QByteArray wire = stuffer.stuff(text);
    wire += stuffer.terminator(); // only after stuff(): it depends on how the data ended
    DotUnstuffer unstuffer;
    QByteArray back;
    ORVO_FUZZ_CHECK(unstuffer.feed(wire, back) == wire.size());
    ORVO_FUZZ_CHECK(unstuffer.finished());
    const QByteArray expected = text.isEmpty() || text.endsWith("\r\n") ? text : text + "\r\n";
    ORVO_FUZZ_CHECK(back == expected);
    return 0;
}
