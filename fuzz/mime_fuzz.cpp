// Received mails: any message must parse or be refused without a fault, and
// every attachment it lists must decode.

#include "fuzzcheck.h"
#include "mail/mailinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto mail = orvo::mail::parseMail(orvo::fuzz::bytesOf(data, size));
    if (!mail.ok())
        return 0;
    for (const orvo::mail::MailAttachment &attachment : mail->attachments) {
        attachment.fileName();
        attachment.bytes();
    }
    return 0;
}
