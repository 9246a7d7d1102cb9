// GLib headers use "signals" as a name, which Qt defines as a keyword: include them first.
#include <gmime/gmime.h>

#include "mail/mime/gmimeengine.h"

#include "mail/mime/blockfilestream.h"
#include "mail/mime/rawfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <mutex>
#include <vector>

namespace orvo::mail {

namespace {

// Decoded bytes asked of the filter stream per read, so each piece given to a consumer is at most
// 65536 bytes.
constexpr gssize ReadChunk = 64 * 1024;

void initGmime()
{
    // call_once runs g_mime_init a single time even when several threads call the engine first;
    // each engine entry point calls initGmime.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// The raw value of a header of object, trimmed; empty when the object has no header list, no such
// header or no raw value.
QByteArray headerOf(GMimeObject *object, const char *name)
{
    GMimeHeaderList *list = g_mime_object_get_header_list(object);
    GMimeHeader *header = list ? g_mime_header_list_get_header(list, name) : nullptr;
    const char *raw = header ? g_mime_header_get_raw_value(header) : nullptr;
    return raw ? QByteArray(raw).trimmed() : QByteArray();
}

void collectParts(GMimeObject *parent, GMimeObject *part, gpointer data)
{
    Q_UNUSED(parent);
    // Only leaf parts are kept, not multiparts; the reference taken here is dropped in
    // ~GmimeDocument, so the parts outlive the foreach.
    if (GMIME_IS_PART(part)) {
        g_object_ref(part);
        static_cast<std::vector<GMimePart *> *>(data)->push_back(GMIME_PART(part));
    }
}

// Decodes by the part's transfer encoding through a basic filter (FALSE asks it to decode) and
// hands pieces to consume until the end, a read error, or the first status from consume that is
// not ok, which is returned. A part without content gives success and no pieces.
Status readContent(GMimePart *part, const std::function<Status(const QByteArray &)> &consume)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    GMimeStream *source = content ? g_mime_data_wrapper_get_stream(content) : nullptr;
    if (!source)
        return success();
    // Rewinds the content stream so a second read of the same part starts again at its beginning.
    g_mime_stream_reset(source);
    GMimeStream *filtered = g_mime_stream_filter_new(source);
    GMimeFilter *decoder = g_mime_filter_basic_new(g_mime_data_wrapper_get_encoding(content), FALSE);
    g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered), decoder);
    // The filter stream holds its own reference to decoder.
    g_object_unref(decoder);
    QByteArray buffer(ReadChunk, Qt::Uninitialized);
    Status status = success();
    for (;;) {
        const gssize got = g_mime_stream_read(filtered, buffer.data(), size_t(buffer.size()));
        if (got < 0) {
            status = failure(QStringLiteral("读取邮件内容出错"));
            break;
        }
        if (got == 0)
            break;
        status = consume(buffer.left(got));
        if (!status.ok())
            break;
    }
    g_object_unref(filtered);
    return status;
}

class GmimeDocument : public MimeDocument {
public:
    explicit GmimeDocument(GMimeMessage *message) : m_message(message)
    {
        g_mime_message_foreach(m_message, collectParts, &m_parts);
    }
    ~GmimeDocument() override
    {
        for (GMimePart *part : m_parts)
            g_object_unref(part);
        g_object_unref(m_message);
    }
    GmimeDocument(const GmimeDocument &) = delete;
    GmimeDocument &operator=(const GmimeDocument &) = delete;

    QByteArray rawHeader(const char *name) const override { return headerOf(GMIME_OBJECT(m_message), name); }
    int partCount() const override { return int(m_parts.size()); }

    // index must lie in [0, partCount()). A part with no content type counts as text, and mimeType
    // is the type/subtype string, freed with g_free.
    MimePart part(int index) const override
    {
        GMimeObject *object = GMIME_OBJECT(m_parts[size_t(index)]);
        MimePart result;
        result.rawContentType = headerOf(object, "Content-Type");
        result.rawDisposition = headerOf(object, "Content-Disposition");
        GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(object);
        result.markedAttachment = disposition && g_mime_content_disposition_is_attachment(disposition);
        GMimeContentType *type = g_mime_object_get_content_type(object);
        result.isText = !type || g_mime_content_type_is_type(type, "text", "*");
        char *mime = type ? g_mime_content_type_get_mime_type(type) : nullptr;
        result.mimeType = mime ? QByteArray(mime) : QByteArray();
        g_free(mime);
        return result;
    }

    Status readPart(int index, const std::function<Status(const QByteArray &)> &consume) const override
    {
        if (index < 0 || index >= partCount())
            return failure(QStringLiteral("附件不存在"));
        return readContent(m_parts[size_t(index)], consume);
    }

private:
    GMimeMessage *m_message;
    std::vector<GMimePart *> m_parts;
};

// Takes over the caller's reference to stream, dropped once the message is built; the parts'
// substreams hold references of their own. Loose compliance lets malformed encoded words and
// parameters through, and a null message gives the error.
Result<std::shared_ptr<MimeDocument>> parseStream(GMimeStream *stream)
{
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeParserOptions *options = g_mime_parser_options_new();
    g_mime_parser_options_set_rfc2047_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_parameter_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    GMimeMessage *message = g_mime_parser_construct_message(parser, options);
    g_mime_parser_options_free(options);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!message)
        return Error{QStringLiteral("邮件格式无法识别")};
    return std::shared_ptr<MimeDocument>(std::make_shared<GmimeDocument>(message));
}

class GmimeEngine : public MimeEngine {
public:
    Result<std::shared_ptr<MimeDocument>> parseBytes(const QByteArray &message) override
    {
        initGmime();
        // The memory stream copies the bytes, so the document outlives message.
        return parseStream(g_mime_stream_mem_new_with_buffer(message.constData(), size_t(message.size())));
    }

    Result<std::shared_ptr<MimeDocument>> parseFile(const QString &path) override
    {
        initGmime();
        const int fd = rawfile::openForReading(path);
        // openBlockFileStream gives nullptr when the size cannot be read, with fd still open, so
        // fd is closed here.
        GMimeStream *stream = fd < 0 ? nullptr : openBlockFileStream(fd);
        if (!stream) {
            // errno is read before close, so the reason is that of the failed open or size query.
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            if (fd >= 0)
                rawfile::close(fd);
            return Error{QStringLiteral("无法打开邮件文件 %1: %2").arg(path, reason)};
        }
        return parseStream(stream);
    }

    QDateTime decodeDate(const QByteArray &value) override
    {
        initGmime();
        // An unreadable date gives null and so an invalid QDateTime; a readable one keeps whole
        // seconds and is shown in local time.
        GDateTime *parsed = g_mime_utils_header_decode_date(value.constData());
        if (!parsed)
            return {};
        const QDateTime moment = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(parsed)).toLocalTime();
        g_date_time_unref(parsed);
        return moment;
    }
};

} // namespace

MimeEngine &gmimeEngine()
{
    // One engine for the whole process, built on its first call.
    static GmimeEngine engine;
    return engine;
}

} // namespace orvo::mail
