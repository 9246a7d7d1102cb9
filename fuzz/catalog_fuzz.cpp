// Launcher catalogue reader: any file text must load or be refused without a
// fault, and a loaded catalogue must save and load again.

#include "fuzzcheck.h"
#include "launcher/catalog.h"
#include "launcher/catalogdocument.h"

#include <QStringList>

using orvo::launcher::CatalogDocument;

namespace {

// Walks the categories and items the way the launch trees read them.
void readLikeTheTrees(const CatalogDocument &document)
{
    const QString root = orvo::launcher::RootName;
    for (const QString &category : document.childNames(root)) {
        const QString categoryPath = root + u'/' + category;
        for (const QString &item : document.childNames(categoryPath)) {
            document.text(categoryPath + u'/' + item + u'/' + orvo::launcher::PathElement);
            document.text(categoryPath + u'/' + item + u'/' + orvo::launcher::IconElement);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CatalogDocument document;
    if (!document.parse(orvo::fuzz::bytesOf(data, size)).ok())
        return 0;
    readLikeTheTrees(document);
    const QByteArray saved = document.toBytes();
    CatalogDocument again;
    ORVO_FUZZ_CHECK(again.parse(saved).ok());
    ORVO_FUZZ_CHECK(again.toBytes() == saved);
    return 0;
}
