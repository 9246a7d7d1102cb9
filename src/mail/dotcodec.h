#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace orvo::mail {

// Reads the data of a multi-line reply (POP3) as it arrives: removes the
// stuffed leading dot of lines and stops exactly at the terminating ".\r\n",
// so that bytes after it (pipelined replies) stay unread. Accepts bare LF line
// ends as well.
class DotUnstuffer {
public:
    // Consumes bytes from input, appends the message bytes to output and
    // returns how many input bytes were consumed (fewer than given only when
    // the terminator was reached).
    qsizetype feed(QByteArrayView input, QByteArray &output);
    bool finished() const { return m_state == State::Finished; }

private:
    enum class State { LineStart, Dot, DotCr, Middle, Finished };
    State m_state = State::LineStart;
};

// Writes message data for SMTP DATA: doubles a dot that starts a line. The
// caller feeds CRLF text; the end marker is added by terminator().
class DotStuffer {
public:
    QByteArray stuff(QByteArrayView data);
    // The bytes that end the data: a line break first when the data did not
    // end with one.
    QByteArray terminator() const;

private:
    bool m_atLineStart = true;
};

} // namespace orvo::mail
