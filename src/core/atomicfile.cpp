#include "core/atomicfile.h"

#include <QFile>
#include <QSaveFile>

namespace orvo {

Status writeFileAtomically(const QString &path, const QByteArray &contents)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(file.errorString());
    if (file.write(contents) != contents.size()) {
        file.cancelWriting();
        return failure(file.errorString());
    }
    if (!file.commit())
        return failure(file.errorString());
    return success();
}

Result<QByteArray> readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(file.errorString());
    return file.readAll();
}

} // namespace orvo
