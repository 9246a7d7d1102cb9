// Parsing mails with hostile header values. Decoding must stay linear in the
// header's size: the figures for 10x more input should be about 10x larger.
#include "mail/headertext.h"
#include "mail/mailinfo.h"
#include "mail/mime/gmimeengine.h"

#include <benchmark/benchmark.h>

using namespace orvo::mail;

namespace {

// A mail whose Subject is n plain characters.
void BM_ParseMailWithLongSubject(benchmark::State &state)
{
    installMimeEngine(&gmimeEngine());
    const QByteArray mail = "Subject: " + QByteArray(state.range(0), 'a') + "\r\nFrom: a@b\r\n\r\nbody\r\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(parseMail(mail));
    state.SetBytesProcessed(state.iterations() * mail.size());
}
BENCHMARK(BM_ParseMailWithLongSubject)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Values full of "=?" starts that never close, and of valid adjacent words.
void BM_DecodeHeaderText(benchmark::State &state)
{
    const qsizetype units = state.range(0);
    const QByteArray value = state.range(1) == 0 ? QByteArray("=?a?B?x").repeated(units)
                                                 : QByteArray("=?utf-8?B?5Lit?= ").repeated(units);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeHeaderText(value));
    state.SetBytesProcessed(state.iterations() * value.size());
}
BENCHMARK(BM_DecodeHeaderText)->ArgsProduct({{10000, 100000, 600000}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
