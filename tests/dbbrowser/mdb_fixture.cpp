/*
 * Helpers for the Access-module tests: they load the module, run mdbtools programs, split
 * mdb-export's output into cells, compare our cell text with mdb-export's, and copy fixtures to
 * writable scratch files. exportedRows runs mdb-export through runTool with the marks below as
 * separators. sameValue then judges each of our cells against the matching exported one, loosening
 * the match by field kind.
 */
#include "mdb_fixture.h"

#include "core/modules.h"

#include <QFile>

namespace orvo::dbbrowser::test {

DatabaseAccess *accessModule()
{
    Result<DatabaseAccess *> access = loadModule<DatabaseAccess>(QStringLiteral("orvo_mdb"));
    // A failed load records a non-fatal failure carrying the load error and returns nullptr, so
    // each caller asserts on the pointer before using it.
    EXPECT_TRUE(access.ok()) << (access.ok() ? "" : access.error().toStdString());
    return access.ok() ? *access : nullptr;
}

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The wait is capped at 60 seconds and only standard output is kept. A program that fails to
    // start gives empty text, which exportedRows turns into no rows.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Marks no fixture's text contains (some hold every control character).
const QString FieldEnd = QStringLiteral("\x1f|F|\x1f");
const QString RowEnd = QStringLiteral("\x1e|R|\x1e");

std::vector<QStringList> exportedRows(const QString &file, const QString &table)
{
    const QString dateFormat = QStringLiteral("%Y-%m-%d %H:%M:%S");
    const QString text =
        runTool(QStringLiteral("mdb-export"),
                {QStringLiteral("-H"), QStringLiteral("-Q"), QStringLiteral("-B"), QStringLiteral("-b"),
                 QStringLiteral("strip"), QStringLiteral("-d"), FieldEnd, QStringLiteral("-R"), RowEnd,
                 QStringLiteral("-0"), NullMark, QStringLiteral("-D"), dateFormat, QStringLiteral("-T"),
                 dateFormat, file, table});
    std::vector<QStringList> rows;
    QStringList lines = text.split(RowEnd);
    // Each row ends with RowEnd, so splitting leaves one empty piece after the last row. With no
    // output at all the single empty piece is removed as well, giving no rows.
    lines.removeLast(); // after the last row's delimiter
    for (const QString &line : lines)
        rows.push_back(line.split(FieldEnd));
    return rows;
}

bool sameValue(FieldKind kind, const QString &ours, const QString &exported)
{
    // mdb-export's NULL mark matches only an empty text of ours.
    if (exported == NullMark)
        return ours.isEmpty();
    switch (kind) {
    case FieldKind::Single:
    case FieldKind::Double: {
        const double a = ours.toDouble(), b = exported.toDouble();
        // The tolerance is relative to the exported value but never below 1e-4. For example, an
        // exported 20000 accepts ours up to 2 away, while an exported 0.5 accepts only 1e-4.
        return std::abs(a - b) <= 1e-4 * std::max(1.0, std::abs(b));
    }
    case FieldKind::Currency:
        // Our currency text may use a comma as the decimal separator. It is turned into a dot
        // before parsing, and the result must match within 1e-9.
        return std::abs(QString(ours).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() -
                        exported.toDouble()) < 1e-9;
    case FieldKind::Binary:
        return ours == QStringLiteral("[BLOB]");
    case FieldKind::Other:
        return ours == QStringLiteral("UN_KNOW");
    default:
        return ours == exported;
    }
}

QString scratchCopy(const QString &dir, const QString &name)
{
    const QString target = dir + QLatin1Char('/') + name;
    // QFile::copy does not overwrite an existing file, so an earlier copy is removed first. Owner
    // read and write are set afterwards because the fixture itself may be read-only.
    QFile::remove(target);
    QFile::copy(fixture(name), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

} // namespace orvo::dbbrowser::test
