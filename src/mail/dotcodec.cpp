#include "mail/dotcodec.h"

namespace orvo::mail {

qsizetype DotUnstuffer::feed(QByteArrayView input, QByteArray &output)
{
    qsizetype i = 0;
    for (; i < input.size() && m_state != State::Finished; ++i) {
        const char c = input[i];
        switch (m_state) {
        case State::LineStart:
            if (c == '.') {
                m_state = State::Dot;
                continue;
            }
            [[fallthrough]];
        case State::Middle:
            output.append(c);
            m_state = c == '\r' ? State::Cr : c == '\n' ? State::LineStart : State::Middle;
            break;
        case State::Cr:
            output.append(c);
            m_state = c == '\n' ? State::LineStart : c == '\r' ? State::Cr : State::Middle;
            break;
        case State::Dot:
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
                m_state = State::Finished;
            } else {
                output.append('\r');
                output.append(c);
                m_state = c == '\r' ? State::Cr : State::Middle;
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
    for (const char c : data) {
        if (m_atLineStart && c == '.')
            out.append('.');
        out.append(c);
        m_atLineStart = c == '\n';
    }
    return out;
}

QByteArray DotStuffer::terminator() const
{
    return m_atLineStart ? QByteArray(".\r\n") : QByteArray("\r\n.\r\n");
}

} // namespace orvo::mail
