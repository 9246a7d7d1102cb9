/*
 * Turns a mail, held in memory or in a file, into a MailInfo through the installed MimeEngine, or
 * reads only its headers without the engine's parse. MailParser::parse gets the engine, lets the
 * caller's open function build the MimeDocument, stores it in a shared ParsedMail, then reads the
 * headers and sorts the leaf parts into one body and a list of attachments. Each attachment holds
 * the ParsedMail, so the document, and a file marked for removal, last as long as any copy of an
 * attachment, whose reads go back to the document's readPart.
 */
#include "mail/mailinfo.h"

#include "core/atomicfile.h"
#include "core/modules.h"
#include "mail/headertext.h"
#include "mail/mailheaders.h"
#include "mail/mimeengine.h"

#include <QFile>

#include <atomic>

namespace orvo::mail {

namespace {

// The bound on the decoded body: 1 << 20 = 1048576 bytes.
constexpr qsizetype MaxBodyBytes = 1 << 20;

// A function-local static, built on its first call, so installMimeEngine and mimeEngine reach the
// same module whatever the order of static initialization.
InstallableModule<MimeEngine> &engineModule()
{
    static InstallableModule<MimeEngine> module("orvo_mime");
    return module;
}

} // namespace

void installMimeEngine(MimeEngine *engine)
{
    engineModule().install(engine);
}

Result<MimeEngine *> mimeEngine()
{
    return engineModule().get();
}

// The parsed mail shared by its attachments, and the file it was read from.
struct ParsedMail {
    std::shared_ptr<MimeDocument> document;
    QString path;
    // Set only by parseMailFile; parseMail leaves path empty and this false.
    bool removeFile = false;

    ~ParsedMail()
    {
        document.reset(); // closes the file before it is removed
        if (removeFile)
            QFile::remove(path);
    }
};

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

    // The filename parameter of Content-Disposition wins over the name parameter of Content-Type;
    // an empty result means the part has neither.
    static QString partName(const MimePart &part)
    {
        for (const auto &[raw, parameter] :
             {std::pair{part.rawDisposition, "filename"}, std::pair{part.rawContentType, "name"}}) {
            if (raw.isEmpty())
                continue;
            if (std::optional<QString> name = headerParameter(raw, parameter))
                return *name;
        }
        return {};
    }

    // Collects the decoded pieces until they reach MaxBodyBytes, where the consumer's failure
    // stops readPart: with 64 KiB pieces the 16th brings bytes to 1048576 and ends the read. The
    // bytes are then decoded by the charset parameter of Content-Type, empty when it has none.
    static QString decodeBody(const MimeDocument &document, int index, const MimePart &part)
    {
        QByteArray bytes;
        // A body cut at its bound is shown as far as it was read.
        std::ignore = document.readPart(index, [&](const QByteArray &piece) {
            bytes += piece;
            return bytes.size() < MaxBodyBytes ? success() : Status(failure(QStringLiteral("正文过长")));
        });
        const std::optional<QString> charset = headerParameter(part.rawContentType, "charset");
        return decodeCharset(bytes.left(MaxBodyBytes), charset.value_or(QString()).toLatin1());
    }

    static QDateTime headerDate(MimeEngine &engine, const QByteArray &raw)
    {
        // An empty header gives an invalid QDateTime without asking the engine; parseMailHeaders
        // uses this too, so both paths date a mail alike.
        return raw.isEmpty() ? QDateTime() : engine.decodeDate(unfoldHeader(raw));
    }

    static Result<MailInfo> read(MimeEngine &engine, const std::shared_ptr<ParsedMail> &mail)
    {
        const MimeDocument &document = *mail->document;
        MailInfo info;
        info.subject = decodeHeaderText(document.rawHeader("Subject"));
        const QByteArray from = document.rawHeader("From");
        info.senderName = senderDisplayName(from);
        info.senderAddress = senderAddress(from);
        info.to = decodeHeaderText(document.rawHeader("To"));
        info.date = headerDate(engine, document.rawHeader("Date"));

        bool haveBody = false;
        for (int i = 0; i < document.partCount(); ++i) {
            const MimePart part = document.part(i);
            const QString name = partName(part);
            // Only text with no file name that is not marked as an attachment counts as the body;
            // every part that is not such inline text, named text parts included, becomes an
            // attachment.
            const bool inlineText = part.isText && name.isEmpty() && !part.markedAttachment;
            if (!haveBody && inlineText) {
                info.body = decodeBody(document, i, part);
                haveBody = true;
                continue;
            }
            if (inlineText)
                continue; // an alternative view of the body
            // The index is the part's place in the document's part list, the one readPart takes.
            info.attachments.append(attachment(mail, i, name, part.mimeType));
        }
        return info;
    }

    // Either a missing engine or a failed open ends the parse before anything is read; the
    // document is stored in mail before read, so the attachments made there reach it.
    static Result<MailInfo>
    parse(const std::function<Result<std::shared_ptr<MimeDocument>>(MimeEngine &)> &open,
          std::shared_ptr<ParsedMail> mail)
    {
        Result<MimeEngine *> engine = mimeEngine();
        if (!engine)
            return Error{QStringLiteral("无法载入邮件解析模块: %1").arg(engine.error())};
        Result<std::shared_ptr<MimeDocument>> document = open(**engine);
        ORVO_TRY_STATUS(document);
        mail->document = *document;
        return read(**engine, mail);
    }
};

Status MailAttachment::readChunks(const std::function<Status(const QByteArray &)> &consume) const
{
    // A default-built attachment has no mail, so it reads as missing.
    if (!m_mail || !m_mail->document)
        return failure(QStringLiteral("附件不存在"));
    return m_mail->document->readPart(m_partIndex, consume);
}

Result<QByteArray> MailAttachment::bytes() const
{
    QByteArray all;
    Status read = readChunks([&](const QByteArray &piece) {
        all += piece;
        return success();
    });
    ORVO_TRY_STATUS(read);
    return all;
}

// The bytes stream to a file beside path that is renamed over it at the end,
// so the path holds the old file or the whole new one, never a part. It is not
// synced: the attachment is a copy of a mail still on the server, and the sync
// of a 50 MB download took from 15 to 180 ms, depending on what else the disk
// was doing.
Status MailAttachment::saveTo(const QString &path) const
{
    AtomicFileWriter file(path, AtomicFileWriter::Durability::Unsynced);
    const auto writeError = [&](const Status &status) {
        return Status(failure(QStringLiteral("写入文件 %1 出错: %2").arg(path, status.error())));
    };
    if (Status opened = file.open(); !opened)
        return failure(QStringLiteral("无法写入文件 %1: %2").arg(path, opened.error()));
    // A failed write is returned by the consumer, which stops readPart, so it comes back as read
    // below, before any commit.
    Status read = readChunks([&](const QByteArray &piece) {
        if (Status written = file.write(piece); !written)
            return writeError(written);
        return success();
    });
    if (!read.ok())
        return read;
    if (Status committed = file.commit(); !committed)
        return writeError(committed);
    return success();
}

Result<MailInfo> parseMail(const QByteArray &message)
{
    return MailParser::parse([&](MimeEngine &engine) { return engine.parseBytes(message); },
                             std::make_shared<ParsedMail>());
}

Result<MailInfo> parseMailHeaders(const QByteArray &message)
{
    // Refused input, an empty mail included, gives the same error text as a failed full parse.
    const std::optional<RawMailHeaders> raw = readRawMailHeaders(message);
    if (!raw)
        return Error{QStringLiteral("邮件格式无法识别")};
    MailInfo info;
    info.subject = decodeHeaderText(raw->subject);
    info.senderName = senderDisplayName(raw->from);
    info.senderAddress = senderAddress(raw->from);
    info.to = decodeHeaderText(raw->to);
    info.partHeader = unfoldHeader(raw->part);
    // The engine is needed only to decode a date, so a mail without Date is read even when no
    // engine can be loaded.
    if (!raw->date.isEmpty()) {
        Result<MimeEngine *> engine = mimeEngine();
        if (!engine)
            return Error{QStringLiteral("无法载入邮件解析模块: %1").arg(engine.error())};
        info.date = MailParser::headerDate(**engine, raw->date);
    }
    return info;
}

Result<MailInfo> parseMailFile(const QString &path, bool removeWhenDone)
{
    // Only attachments keep a reference to mail, so when the parse fails or the mail has no
    // attachment, the last reference goes when this returns and a file marked for removal is
    // removed then.
    auto mail = std::make_shared<ParsedMail>();
    mail->path = path;
    mail->removeFile = removeWhenDone;
    return MailParser::parse([&](MimeEngine &engine) { return engine.parseFile(path); }, mail);
}

} // namespace orvo::mail
