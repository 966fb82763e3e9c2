// Cost of the watch-list client's request URLs: 10,000 route URLs of five parameters (texts, a
// number and a list, as the decoration requests send), each query built and the URL made, against
// the platform's own query builder over the same parameters.
#include "UniversalQueuemark/QMKNetworkRequestOperation.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include "bench/Compare.h"

#include <string>
#include <vector>

namespace {

constexpr int kURLs = 10000;
constexpr const char* kRoute = "https://127.0.0.1:8443/uts-api/activity/playables/decorate";

std::vector<pf::Value> parameterSets() {
    std::vector<pf::Value> sets;
    for (int i = 0; i < kURLs; ++i)
        sets.push_back(pf::Value::dictionary({{"ids", "umc.cmc." + std::to_string(i) + ",umc.cmc.x"},
                                              {"n", i},
                                              {"caller", "qmk"},
                                              {"sf", "143441"},
                                              {"l", pf::Value::array({"en-US", "de"})}}));
    return sets;
}

void RouteURLs(benchmark::State& state) {
    const std::vector<pf::Value> sets = parameterSets();
    size_t length = 0;
    vbench::compareRounds(
        state,
        [&] {
            for (const auto& parameters : sets)
                length += pf::URL::URLWithString(kRoute + QMKQueryString(parameters, true)).absoluteString().size();
        },
        [&] {
            // The platform builder leaves the list out, so it does a little less work.
            for (const auto& parameters : sets)
                length += pf::URL::URLWithString(std::string(kRoute) + "?" + pf::URL::queryStringFromDictionary(parameters))
                              .absoluteString()
                              .size();
        },
        1.5);
    benchmark::DoNotOptimize(length);
}
BENCHMARK(RouteURLs)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
