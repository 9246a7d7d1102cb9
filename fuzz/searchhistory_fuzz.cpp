// Keyword history file. Input: "keyword" NUL file text. Reading any file must
// not fault; adding a keyword either is refused or leaves it in the history
// (when the history fits the read limit) exactly once, as typed, with the
// keywords before it unchanged.

#include "core/gbk.h"
#include "core/inifile.h"
#include "fuzzcheck.h"
#include "search/searchhistory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    namespace search = orvo::search;
    const auto [head, file] = orvo::fuzz::splitAtNul(orvo::fuzz::bytesOf(data, size));
    const QString keyword = orvo::gbk::decode(head);
    const QStringList before = search::historyKeywords(file);
    const auto added = search::historyWithKeyword(file, keyword);
    if (!added.ok() || keyword.isEmpty() || keyword.trimmed() != keyword)
        return 0;
    const QStringList after = search::historyKeywords(added.value());
    const qsizetype fullLength = orvo::gbk::byteLength(before.join(search::SearchHistory::Separator)) +
                                 orvo::gbk::byteLength(search::SearchHistory::Separator + keyword);
    if (fullLength < orvo::ini::ValueLimit && !keyword.contains(search::SearchHistory::Separator)) {
        ORVO_FUZZ_CHECK(after.count(keyword) == std::max<qsizetype>(1, before.count(keyword)));
        ORVO_FUZZ_CHECK(after.mid(0, before.size()) == before);
    }
    return 0;
}
