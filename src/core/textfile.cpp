/*
 * Converts between GBK bytes on disk and QString: reads the whole bounded file then decodes, or
 * encodes then writes atomically.
 */
#include "core/textfile.h"

#include "core/atomicfile.h"
#include "core/gbk.h"

namespace orvo {

Result<QString> readGbkTextFile(const QString &path, qint64 maxBytes)
{
    ORVO_TRY(bytes, readWholeFile(path, maxBytes));
    return gbk::decode(*bytes);
}

Status writeGbkTextFile(const QString &path, const QString &text)
{
    return writeFileAtomically(path, gbk::encode(text));
}

} // namespace orvo
