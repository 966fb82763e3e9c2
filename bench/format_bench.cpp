#include "platform/base/Format.h"
#include "platform/base/Value.h"
#include "platform/services/KRXLog.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// A typical log line: a text, an integer and an object's description.
void BM_FormatLogLine(benchmark::State& state) {
    std::string name = "Living Room";
    pf::Value item = pf::Value::dictionary({{"id", 42}});
    for (auto _ : state) {
        benchmark::DoNotOptimize(pf::format("Client [%@] connection %d (%@)", name, 3, item));
    }
}
BENCHMARK(BM_FormatLogLine);

void BM_FormatNumbers(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(pf::format("%.2f Mbps S.D. %.4f Mbps %5d %08X", 12.3456, 0.5, 7, 0xBEEFu));
    }
}
BENCHMARK(BM_FormatNumbers);

// The baseline the numbers above are compared with.
void BM_Snprintf(benchmark::State& state) {
    char buf[128];
    for (auto _ : state) {
        std::snprintf(buf, sizeof buf, "%.2f Mbps S.D. %.4f Mbps %5d %08X", 12.3456, 0.5, 7, 0xBEEFu);
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_Snprintf);

// A line below the internal level must cost next to nothing: no formatting happens.
void BM_LogLineFilteredOut(benchmark::State& state) {
    KRXLogSetLevel(3);
    std::string name = "x";
    for (auto _ : state) _KRXLog(6, kKRXSystemLog, "verbose %@ %d", name, 1);
}
BENCHMARK(BM_LogLineFilteredOut);

}  // namespace
