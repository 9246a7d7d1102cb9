// Account tables: any file must be read or refused without a fault; a table
// that was read keeps its record count through an add and a delete, and an
// added account reads back as written.

#include "fuzzcheck.h"
#include "netdisk/accountstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    orvo::netdisk::AccountStore store;
    if (!store.load(orvo::fuzz::bytesOf(data, size)).ok())
        return 0;
    if (store.count() >= orvo::netdisk::AccountStore::MaxRecords)
        return 0; // full: an add is refused by design
    const int before = store.count();
    for (const orvo::netdisk::AccountRecord &record : store.records())
        record.address.size();
    for (store.first(); store.current() >= 1 && store.current() <= store.count(); store.next())
        store.field(QStringLiteral("邮箱"));
    const orvo::netdisk::AccountRecord added{QStringLiteral("a@b.c"),    QStringLiteral("a"),
                                             QStringLiteral("smtp.b.c"), QStringLiteral("25"),
                                             QStringLiteral("pop3.b.c"), QStringLiteral("110")};
    ORVO_FUZZ_CHECK(store.add(added).ok());
    ORVO_FUZZ_CHECK(store.count() == before + 1);
    ORVO_FUZZ_CHECK(store.record(store.count()) == added);
    ORVO_FUZZ_CHECK(store.goTo(1) && store.deleteCurrent().ok());
    ORVO_FUZZ_CHECK(store.count() == before);
    return 0;
}
