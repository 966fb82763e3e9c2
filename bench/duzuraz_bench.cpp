// The facade's event path: media position events routed through the root to one listener, beside
// reading the same JSON texts alone.

#include "Duzuraz/DuzurazVizo.h"
#include "bench/Compare.h"
#include "platform/foundation/JSON.h"

#include <string>
#include <vector>

namespace {

class PositionListener final : public pf::Object {
public:
    void updatePts(const pf::Value& event) { last = event["pts"].intValue(); }
    int64_t last = 0;
};

void BM_RoutePositionEvents(benchmark::State& state) {
    std::vector<std::string> texts;
    for (int i = 0; i < 10000; ++i)
        texts.push_back(R"({"data":{"pts":)" + std::to_string(i * 40) +
                        R"(,"type":"updatepts"},"name":"IMediaControl","object":"vizo.media","type":"Event"})");
    pf::Ref<DuzurazVizo> vizo = DuzurazVizo::sharedInstance();
    auto listener = pf::make<PositionListener>();
    const DuzurazVazObjectCallback callback(listener, &PositionListener::updatePts);
    vizo->addEventListenerListenerName("media", callback, "updatepts");
    vbench::compareRounds(
        state, [&] {
            for (const std::string& text : texts) vizo->gotEvent(text);
        },
        [&] {
            for (const std::string& text : texts) benchmark::DoNotOptimize(pf::JSONObjectWithData(text));
        },
        1.5);
    vizo->removeEventListenerListenerName("media", callback, "updatepts");
    if (listener->last != 9999 * 40) state.SkipWithError("the listener missed events");
}
BENCHMARK(BM_RoutePositionEvents)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
