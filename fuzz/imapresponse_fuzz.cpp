// Any bytes as one IMAP response, with its literals in place.
#include "mail/imapresponse.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const orvo::Result<orvo::mail::ImapResponse> parsed = orvo::mail::parseImapResponse(bytes);
    if (parsed.ok() && !parsed->values.isEmpty() &&
        parsed->values[0].kind == orvo::mail::ImapValue::Kind::List)
        (void)parsed->values[0].valueOf("UID");
    (void)orvo::mail::announcedLiteral(bytes);
    return 0;
}
