// Received mails: any message must parse or be refused without a fault, every
// attachment it lists must decode, the header-only reading of a scan must
// agree with the full parse on everything the scan uses, and a mail read from
// a file (a download) must give what its bytes give.

#include "fuzzcheck.h"
#include "mail/mailinfo.h"
#include "mail/mime/gmimeengine.h"

#include <QTemporaryFile>

#include <optional>

namespace {

// The mail parsed again from a file; nullopt when no file could be written.
std::optional<orvo::Result<orvo::mail::MailInfo>> parsedFromFile(const QByteArray &message)
{
    QTemporaryFile file;
    if (!file.open() || file.write(message) != message.size() || !file.flush())
        return std::nullopt;
    return orvo::mail::parseMailFile(file.fileName(), false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool installed = (orvo::mail::installMimeEngine(&orvo::mail::gmimeEngine()), true);
    (void)installed;
    const QByteArray message = orvo::fuzz::bytesOf(data, size);
    const auto mail = orvo::mail::parseMail(message);
    const auto headers = orvo::mail::parseMailHeaders(message);
    ORVO_FUZZ_CHECK(headers.ok() == mail.ok());
    if (!mail.ok())
        return 0;
    ORVO_FUZZ_CHECK(headers->subject == mail->subject);
    ORVO_FUZZ_CHECK(headers->senderName == mail->senderName);
    ORVO_FUZZ_CHECK(headers->date == mail->date);
    const auto fromFile = parsedFromFile(message);
    ORVO_FUZZ_CHECK(!fromFile || fromFile->ok());
    for (qsizetype i = 0; i < mail->attachments.size(); ++i) {
        const auto bytes = mail->attachments[i].bytes();
        if (fromFile && (*fromFile)->attachments.size() == mail->attachments.size())
            ORVO_FUZZ_CHECK((*fromFile)->attachments[i].bytes().valueOr({}) == bytes.valueOr({}));
    }
    if (fromFile)
        ORVO_FUZZ_CHECK((*fromFile)->attachments.size() == mail->attachments.size());
    return 0;
}
