// Recipient list file reader and writer. Input: the file's bytes. Reading any
// file must not fault, and what was read survives a write and a second read:
// the window rewrites the file from what it read at every creation.

#include "fuzzcheck.h"
#include "mailer/recipientlist.h"

using namespace orvo::mailer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const RecipientEntries entries = RecipientListFile::parse(orvo::fuzz::bytesOf(data, size));
    const QByteArray kept = RecipientListFile::format(entries, CheckMarks::Keep);
    ORVO_FUZZ_CHECK(RecipientListFile::parse(kept) == entries);

    RecipientEntries unchecked = entries;
    changeChecks(unchecked, CheckChange::None);
    ORVO_FUZZ_CHECK(RecipientListFile::parse(RecipientListFile::format(entries, CheckMarks::Drop)) ==
                    unchecked);
    ORVO_FUZZ_CHECK(entries.isEmpty() == kept.isEmpty());
    return 0;
}
