#include "dbbrowser/accesswriter.h"

namespace orvo::dbbrowser {

Status AccessWriter::write(const QString &, TableData &, int, int, const QString &)
{
    return failure(QStringLiteral("not yet"));
}

Status AccessWriter::backUpOnce(const QString &)
{
    return success();
}

} // namespace orvo::dbbrowser
