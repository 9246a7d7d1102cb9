// Received mails: any message must parse or be refused without a fault, every
// attachment it lists must decode, and the header-only reading of a scan must
// agree with the full parse on everything the scan uses.

#include "fuzzcheck.h"
#include "mail/mailinfo.h"
#include "mail/mime/gmimeengine.h"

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
    for (const orvo::mail::MailAttachment &attachment : mail->attachments) {
        attachment.fileName();
        attachment.bytes();
    }
    return 0;
}
