/*
 * Times the gathering of network statistics through the platform classes. One benchmark hands
 * compareRounds two rounds of 100 passes: four queries on a single NetworkStatistics object, and a
 * read of /proc/net/dev into a string. The other times a lookup of received bytes by interface
 * type, with no reference beside it. The objects queried are made before the timed loops, so their
 * construction is not measured.
 */
#include "bench/Compare.h"
#include "platform/network/InterfaceCounters.h"
#include "platform/network/NetworkStatistics.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

namespace {

// A full gathering (TCP, IP, interfaces, routes) against the plain read of /proc/net/dev a
// caller could do by hand for interface counters only.
void BM_StatisticsGatherAgainstPlainRead(benchmark::State& state) {
    pf::NetworkStatistics statistics;
    vbench::compareRounds(
        state,
        [&] {
            for (int i = 0; i < 100; ++i) {
                benchmark::DoNotOptimize(statistics.tcpStatistics());
                benchmark::DoNotOptimize(statistics.ipStatistics());
                benchmark::DoNotOptimize(statistics.interfaces());
                benchmark::DoNotOptimize(statistics.routes());
            }
        },
        [] {
            for (int i = 0; i < 100; ++i) {
                // Opened anew on each pass, since the kernel produces this text when it is read.
                std::ifstream dev("/proc/net/dev");
                std::stringstream text;
                text << dev.rdbuf();
                benchmark::DoNotOptimize(text.str());
            }
        },
        8.0);
}
BENCHMARK(BM_StatisticsGatherAgainstPlainRead)->Iterations(30);

void BM_InterfaceCounterOfAType(benchmark::State& state) {
    pf::InterfaceCounters counters;
    for (auto _ : state) benchmark::DoNotOptimize(counters.receivedBytesForType("wired"));
}
BENCHMARK(BM_InterfaceCounterOfAType);

}  // namespace
