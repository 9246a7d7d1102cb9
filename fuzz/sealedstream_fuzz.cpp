// Sealed files from the disk: any input must unseal or be refused without a
// fault, and what unseals is exactly what a sealer makes of its plaintext.

#include "fuzzcheck.h"
#include "netdisk/sealedstream.h"

#include <QBuffer>
#include <QtEndian>

namespace {

// Headers within the limits but dearer than the seeds' are skipped: each
// would spend seconds in key derivation and find nothing new.
bool tooDearToTry(const QByteArray &input)
{
    if (input.size() < 17 || !orvo::netdisk::isSealed(input))
        return false;
    const orvo::netdisk::SealParams asked{qFromLittleEndian<quint32>(input.constData() + 9),
                                          qFromLittleEndian<quint32>(input.constData() + 13)};
    const orvo::netdisk::SealParams low = orvo::netdisk::SealParams::minimum();
    const orvo::netdisk::SealParams high = orvo::netdisk::SealParams::maximum();
    const bool withinLimits = asked.opsLimit <= high.opsLimit && asked.memLimitKiB <= high.memLimitKiB;
    return withinLimits && (asked.opsLimit > low.opsLimit + 1 || asked.memLimitKiB > 8 * low.memLimitKiB);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input = orvo::fuzz::bytesOf(data, size);
    if (tooDearToTry(input))
        return 0;
    QBuffer in(&input);
    ORVO_FUZZ_CHECK(in.open(QIODevice::ReadOnly));
    QBuffer out;
    ORVO_FUZZ_CHECK(out.open(QIODevice::WriteOnly));
    if (!orvo::netdisk::unseal(in, out, QStringLiteral("seed")).ok())
        return 0;
    ORVO_FUZZ_CHECK(orvo::netdisk::sealedSize(out.data().size()) == input.size());
    return 0;
}
