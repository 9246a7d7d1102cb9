/*
 * Converts between line-oriented mail data and its dot-stuffed wire form. DotUnstuffer is a state
 * machine whose state survives between feed calls, so a line end, a leading dot or a CR split
 * across network chunks is handled the same as within one chunk. Once it reaches Finished it
 * consumes nothing more, leaving later bytes for the caller. DotStuffer keeps one flag, whether
 * the last byte written ended a line, which both the next stuff call and terminator read.
 */
#include "mail/dotcodec.h"

#include <cstring>

namespace orvo::mail {

qsizetype DotUnstuffer::feed(QByteArrayView input, QByteArray &output)
{
    const char *data = input.data();
    const qsizetype size = input.size();
    qsizetype i = 0;
    // Stopping at Finished is what leaves pipelined bytes after ".\r\n" unconsumed.
    while (i < size && m_state != State::Finished) {
        const char c = data[i];
        switch (m_state) {
        case State::LineStart:
            if (c == '.') {
                m_state = State::Dot;
                ++i;
                break;
            }
            // The byte is not consumed here; Middle copies it with the rest of the line.
            m_state = State::Middle;
            break;
        case State::Middle: {
            // Copy through the end of the line in one piece.
            const void *lineEnd = std::memchr(data + i, '\n', size_t(size - i));
            // The copied run includes the '\n'; with no '\n' in this chunk the line continues in
            // the next feed.
            const qsizetype stop = lineEnd ? static_cast<const char *>(lineEnd) - data + 1 : size;
            output.append(data + i, stop - i);
            i = stop;
            if (lineEnd)
                m_state = State::LineStart;
            break;
        }
        // A line of a single "." (with LF or CRLF) ends the data; any other byte after the dot is
        // text.
        case State::Dot:
            ++i;
            if (c == '\r') {
                m_state = State::DotCr;
            } else if (c == '\n') {
                m_state = State::Finished;
            } else {
                output.append(c); // a stuffed line: the first dot is dropped
                m_state = State::Middle;
            }
            break;
        case State::DotCr:
            if (c == '\n') {
                ++i;
                m_state = State::Finished;
            } else {
                output.append('\r');
                m_state = State::Middle;
            }
            break;
        case State::Finished:
            break;
        }
    }
    return i;
}

QByteArray DotStuffer::stuff(QByteArrayView data)
{
    QByteArray out;
    out.reserve(data.size() + data.size() / 64 + 1);
    qsizetype i = 0;
    while (i < data.size()) {
        // Only a dot at the very start of a line is doubled; dots inside a line pass unchanged.
        if (m_atLineStart && data[i] == '.')
            out.append('.');
        const void *lineEnd = std::memchr(data.data() + i, '\n', size_t(data.size() - i));
        const qsizetype stop = lineEnd ? static_cast<const char *>(lineEnd) - data.data() + 1 : data.size();
        out.append(data.data() + i, stop - i);
        // A chunk ending mid-line leaves the flag false, so a dot at the start of the next chunk
        // is not doubled.
        m_atLineStart = lineEnd != nullptr;
        i = stop;
    }
    return out;
}
QByteArray DotStuffer::terminator() const
{
    // Example: data ending "\r\n" gets ".\r\n"; data ending "abc" gets "\r\n.\r\n".
    return m_atLineStart ? QByteArray(".\r\n") : QByteArray("\r\n.\r\n");
}

} // namespace orvo::mail
