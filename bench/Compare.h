#pragma once

// Measures our code and the reference a user would pick instead in alternating rounds of the same
// benchmark, and reports both medians and their ratio (ours / reference) as counters, so that
// `make bench` prints the comparison itself.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace vbench {

inline double secondsOf(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One round of each per iteration, each round answering the seconds it measured itself (for a
// measure that leaves out a round's own set-up or clean-up); `target` is the ratio the code is
// meant to stay within.
inline void compareMeasuredRounds(benchmark::State& state, const std::function<double()>& ours,
                                  const std::function<double()>& reference, double target) {
    std::vector<double> oursTimes, referenceTimes;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            oursTimes.push_back(ours());
            referenceTimes.push_back(reference());
        } else {
            referenceTimes.push_back(reference());
            oursTimes.push_back(ours());
        }
        oursFirst = !oursFirst;
    }
    double o = median(oursTimes), r = median(referenceTimes);
    state.counters["ours_ms"] = o * 1e3;
    state.counters["reference_ms"] = r * 1e3;
    state.counters["ratio"] = r > 0 ? o / r : 0;
    state.counters["target"] = target;
}

// One round of each per iteration, each timed whole.
inline void compareRounds(benchmark::State& state, const std::function<void()>& ours,
                          const std::function<void()>& reference, double target) {
    compareMeasuredRounds(state, [&] { return secondsOf(ours); }, [&] { return secondsOf(reference); }, target);
}

}  // namespace vbench
