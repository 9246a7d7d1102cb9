// GLib headers use "signals" as a name, which Qt defines as a keyword: include them first.
#include <gmime/gmime.h>

#include "mail/mailinfo.h"

#include "mail/headertext.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>

#include <mutex>
#include <vector>

namespace orvo::mail {

namespace {

constexpr gssize ReadChunk = 64 * 1024;
constexpr qsizetype MaxBodyBytes = 1 << 20;

void initGmime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

QByteArray rawHeader(GMimeObject *object, const char *name)
{
    GMimeHeaderList *list = g_mime_object_get_header_list(object);
    GMimeHeader *header = list ? g_mime_header_list_get_header(list, name) : nullptr;
    const char *raw = header ? g_mime_header_get_raw_value(header) : nullptr;
    return raw ? QByteArray(raw).trimmed() : QByteArray();
}

QDateTime headerDate(const QByteArray &raw)
{
    if (raw.isEmpty())
        return {};
    GDateTime *parsed = g_mime_utils_header_decode_date(unfoldHeader(raw).constData());
    if (!parsed)
        return {};
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(parsed)).toLocalTime();
    g_date_time_unref(parsed);
    return moment;
}

} // namespace

// The parsed mail shared by its attachments: the GMime message, the leaf
// parts, and the file it was read from.
struct ParsedMail {
    GMimeMessage *message = nullptr;
    std::vector<GMimePart *> parts;
    QString path;
    bool removeFile = false;

    ~ParsedMail()
    {
        for (GMimePart *part : parts)
            g_object_unref(part);
        if (message)
            g_object_unref(message);
        if (removeFile)
            QFile::remove(path);
    }
};

Status readPart(GMimePart *part, const std::function<Status(const QByteArray &)> &consume)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content)
        return success();
    GMimeStream *source = g_mime_data_wrapper_get_stream(content);
    if (!source)
        return success();
    g_mime_stream_reset(source);
    GMimeStream *filtered = g_mime_stream_filter_new(source);
    GMimeFilter *decoder = g_mime_filter_basic_new(g_mime_data_wrapper_get_encoding(content), FALSE);
    g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered), decoder);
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

struct MailParser {
    static MailAttachment attachment(const std::shared_ptr<ParsedMail> &mail, int index, QString name,
                                     QByteArray type)
    {
        MailAttachment result;
        result.m_mail = mail;
        result.m_partIndex = index;
        result.m_fileName = std::move(name);
        result.m_contentType = std::move(type);
        return result;
    }

    static void collectParts(GMimeObject *parent, GMimeObject *part, gpointer data)
    {
        Q_UNUSED(parent);
        if (GMIME_IS_PART(part)) {
            g_object_ref(part);
            static_cast<ParsedMail *>(data)->parts.push_back(GMIME_PART(part));
        }
    }

    static QString partName(GMimeObject *part)
    {
        for (const auto &[header, parameter] :
             {std::pair{"Content-Disposition", "filename"}, std::pair{"Content-Type", "name"}}) {
            const QByteArray raw = rawHeader(part, header);
            if (raw.isEmpty())
                continue;
            if (std::optional<QString> name = headerParameter(raw, parameter))
                return *name;
        }
        return {};
    }

    static QString decodeBody(GMimePart *part)
    {
        QByteArray bytes;
        readPart(part, [&](const QByteArray &piece) {
            bytes += piece;
            return bytes.size() < MaxBodyBytes ? success() : Status(failure(QStringLiteral("正文过长")));
        });
        const QByteArray raw = rawHeader(GMIME_OBJECT(part), "Content-Type");
        const std::optional<QString> charset = headerParameter(raw, "charset");
        return decodeCharset(bytes.left(MaxBodyBytes), charset.value_or(QString()).toLatin1());
    }

    static Result<MailInfo> parse(GMimeStream *stream, std::shared_ptr<ParsedMail> mail)
    {
        GMimeParser *parser = g_mime_parser_new_with_stream(stream);
        GMimeParserOptions *options = g_mime_parser_options_new();
        g_mime_parser_options_set_rfc2047_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_parameter_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
        mail->message = g_mime_parser_construct_message(parser, options);
        g_mime_parser_options_free(options);
        g_object_unref(parser);
        if (!mail->message)
            return Error{QStringLiteral("邮件格式无法识别")};

        MailInfo info;
        GMimeObject *message = GMIME_OBJECT(mail->message);
        info.subject = decodeHeaderText(rawHeader(message, "Subject"));
        const QByteArray from = rawHeader(message, "From");
        info.senderName = senderDisplayName(from);
        info.senderAddress = senderAddress(from);
        info.to = decodeHeaderText(rawHeader(message, "To"));
        info.date = headerDate(rawHeader(message, "Date"));

        g_mime_message_foreach(mail->message, collectParts, mail.get());
        bool haveBody = false;
        for (int i = 0; i < int(mail->parts.size()); ++i) {
            GMimeObject *part = GMIME_OBJECT(mail->parts[size_t(i)]);
            const QString name = partName(part);
            GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(part);
            const bool markedAttachment =
                disposition && g_mime_content_disposition_is_attachment(disposition);
            GMimeContentType *type = g_mime_object_get_content_type(part);
            const bool isText = !type || g_mime_content_type_is_type(type, "text", "*");
            if (!haveBody && isText && name.isEmpty() && !markedAttachment) {
                info.body = decodeBody(mail->parts[size_t(i)]);
                haveBody = true;
                continue;
            }
            if (isText && name.isEmpty() && !markedAttachment)
                continue; // an alternative view of the body
            char *mime = type ? g_mime_content_type_get_mime_type(type) : nullptr;
            info.attachments.append(attachment(mail, i, name, mime ? QByteArray(mime) : QByteArray()));
            g_free(mime);
        }
        return info;
    }
};

Status MailAttachment::readChunks(const std::function<Status(const QByteArray &)> &consume) const
{
    if (!m_mail || m_partIndex < 0 || m_partIndex >= int(m_mail->parts.size()))
        return failure(QStringLiteral("附件不存在"));
    return readPart(m_mail->parts[size_t(m_partIndex)], consume);
}

Result<QByteArray> MailAttachment::bytes() const
{
    QByteArray all;
    Status read = readChunks([&](const QByteArray &piece) {
        all += piece;
        return success();
    });
    if (!read.ok())
        return Error{read.error()};
    return all;
}

Status MailAttachment::saveTo(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("无法写入文件 %1: %2").arg(path, file.errorString()));
    Status read = readChunks([&](const QByteArray &piece) {
        if (file.write(piece) != piece.size())
            return Status(failure(QStringLiteral("写入文件 %1 出错: %2").arg(path, file.errorString())));
        return success();
    });
    if (!read.ok()) {
        file.cancelWriting();
        return read;
    }
    if (!file.commit())
        return failure(QStringLiteral("写入文件 %1 出错: %2").arg(path, file.errorString()));
    return success();
}

Result<MailInfo> parseMail(const QByteArray &message)
{
    initGmime();
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(message.constData(), size_t(message.size()));
    Result<MailInfo> info = MailParser::parse(stream, std::make_shared<ParsedMail>());
    g_object_unref(stream);
    return info;
}

Result<MailInfo> parseMailFile(const QString &path, bool removeWhenDone)
{
    initGmime();
    auto mail = std::make_shared<ParsedMail>();
    mail->path = path;
    mail->removeFile = removeWhenDone;
    GError *error = nullptr;
    GMimeStream *stream = g_mime_stream_fs_open(QFile::encodeName(path).constData(), O_RDONLY, 0, &error);
    if (!stream) {
        const QString reason = error ? QString::fromUtf8(error->message) : QString();
        g_clear_error(&error);
        return Error{QStringLiteral("无法打开邮件文件 %1: %2").arg(path, reason)};
    }
    Result<MailInfo> info = MailParser::parse(stream, mail);
    g_object_unref(stream);
    return info;
}

} // namespace orvo::mail
