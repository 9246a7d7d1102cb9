#pragma once

#include <QList>
#include <QString>

namespace orvo::search {

// One line of the engine list: what the list shows and the address template,
// where each "$" is a place for the keyword. A template "-" is a category
// heading.
struct EngineEntry {
    QString text;
    QString urlTemplate;
    bool isHeading() const { return urlTemplate == QStringLiteral("-"); }
};

// The built-in list: 70 lines "text:template" joined by CR LF, headings and
// engines in list order.
QString SearchEngineList();

// Each line that holds ":" cut at its first ":", both parts trimmed.
QList<EngineEntry> parseEngineList(const QString &list);

// The first entry that is not a heading, -1 when there is none.
int firstEngine(const QList<EngineEntry> &entries);
// A chosen heading passes the choice on to the next entry, and so on; the
// index itself for an engine; -1 past the end.
int skipHeadings(const QList<EngineEntry> &entries, int index);

// Whether the service behind a template answered when the list was last
// reviewed (services of this list closed or moved over the years).
bool engineStillAnswers(const QString &urlTemplate);

// The address a search opens: the keyword percent-encoded in the character
// set the service expects (GBK when the template names it with "ie=gb2312",
// "ie=gbk" or the like, UTF-8 otherwise) put in place of every "$", so that
// "&", "#", "+", "%", "$" or a blank in the keyword stay part of the keyword.
// A template without "$" is a fixed page.
QString searchAddress(const QString &urlTemplate, const QString &keyword);

} // namespace orvo::search
