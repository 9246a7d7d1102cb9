// Received mails: any message must parse or be refused without a fault, and
// every attachment it lists must decode.

#include "fuzzcheck.h"
#include "mail/mailinfo.h"
#include "mail/mime/gmimeengine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool installed = (orvo::mail::installMimeEngine(&orvo::mail::gmimeEngine()), true);
    (void)installed;
    const auto mail = orvo::mail::parseMail(orvo::fuzz::bytesOf(data, size));
    if (!mail.ok())
        return 0;
    for (const orvo::mail::MailAttachment &attachment : mail->attachments) {
        attachment.fileName();
        attachment.bytes();
    }
    return 0;
}
