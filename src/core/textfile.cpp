#include "core/textfile.h"

#include "core/atomicfile.h"
#include "core/gbk.h"

namespace orvo {

Result<QString> readGbkTextFile(const QString &path, qint64 maxBytes)
{
    Result<QByteArray> bytes = readWholeFile(path, maxBytes);
    if (!bytes)
        return Error{bytes.error()};
    return gbk::decode(*bytes);
}

Status writeGbkTextFile(const QString &path, const QString &text)
{
    return writeFileAtomically(path, gbk::encode(text));
}

} // namespace orvo
