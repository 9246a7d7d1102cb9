#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace orvo::rtf {

// The Windows code page that RTF's \fcharset value selects; 0 for "the
// document's ANSI code page".
int codePageOfCharset(int charset);

// Decodes bytes of Windows code pages, keeping one converter per code page for
// the decoder's lifetime (a reader decodes many short pieces). Code page 936 is
// read as GB18030, its superset, with the single byte 0x80 as the euro sign as
// Windows has it. Bytes that form no character become U+FFFD; an unknown code
// page is read as 936.
class CodePageDecoder {
public:
    CodePageDecoder() = default;
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder &) = delete;
    CodePageDecoder &operator=(const CodePageDecoder &) = delete;

    QString decode(int codePage, const QByteArray &bytes);

private:
    void *converterFor(int codePage);

    QHash<int, void *> m_converters;
};

// The bytes Windows code page 936 (GBK) gives one character, as the rich edit
// control writes them: two bytes for a Chinese character, 0x80 for the euro
// sign. Empty for a character GBK does not have, or whose bytes would not read
// back as the same character.
class GbkEncoder {
public:
    GbkEncoder();
    ~GbkEncoder();
    GbkEncoder(const GbkEncoder &) = delete;
    GbkEncoder &operator=(const GbkEncoder &) = delete;

    QByteArray bytesOf(char32_t code);

private:
    void *m_converter;
    QHash<char32_t, QByteArray> m_known;
    CodePageDecoder m_decoder;
};

} // namespace orvo::rtf
