#include "Duzuraz/DuzurazMedia.h"
#include "tests/Duzuraz/support/BridgeObjectFixture.h"

#include <string>
#include <vector>

using duzuraztest::BridgeObjectFixture;
using duzuraztest::EventRecorder;

namespace {

class DuzurazMediaEvents : public BridgeObjectFixture {};

}  // namespace

TEST_F(DuzurazMediaEvents, HandsErrorsToThePlaybackManagerAndOtherEventsToListeners) {
    auto services = installServices();
    pf::Ref<DuzurazMedia> media = DuzurazMedia::sharedInstance();
    pf::Ref<EventRecorder> pts = listen("media", "updatepts");
    const pf::Value stop = pf::Value::dictionary({{"origin", "stopTransaction"}, {"actionId", 3}, {"extra", "e"}});
    const pf::Value failure = pf::Value::dictionary({{"type", "error"}, {"error", 5}});
    const pf::Value exception = pf::Value::dictionary({{"type", "exception"}, {"exception", "x"}});
    const struct {
        const char* name;
        pf::Value data;
        bool understood;
        std::vector<std::string> calls;
    } cases[] = {
        {"Zado", pf::Value::dictionary({{"origin", "complete"}}), true, {}},
        {"Zado", stop, true, {"mediaDidHandleZadoError"}},
        {"Zado", pf::Value::dictionary({{"actionId", 3}}), false, {}},
        {"IMediaControl", failure, true, {"mediaDidFailOpen"}},
        {"IMediaControl", exception, true, {"mediaDidFailOpen"}},
        {"IMediaControl", pf::Value::dictionary({{"type", "updatepts"}, {"pts", 40}}), true, {}},
        {"IMediaControl", pf::Value::array({"error"}), false, {}},
        {"IMediaControl", "error", false, {}},
        {"Other", failure, false, {}},
    };
    size_t made = 0;
    for (const auto& c : cases) {
        const pf::Value event = pf::Value::dictionary({{"type", "Event"}, {"object", "vizo.media"}, {"name", c.name}, {"data", c.data}});
        EXPECT_EQ(media->handleEvent(event), c.understood) << c.name << " " << c.data.description();
        const std::vector<std::string> calls = services->calls();
        ASSERT_EQ(calls.size(), made + c.calls.size()) << c.name << " " << c.data.description();
        if (!c.calls.empty()) {
            EXPECT_EQ(calls.back(), c.calls.back());
        }
        made = calls.size();
    }
    pf::Value zadoError = stop;
    zadoError.setObjectForKey("zadoerror", "type");
    EXPECT_EQ(services->mediaEventsReceived(), (std::vector<pf::Value>{zadoError, failure, exception}))
        << "the data itself, the control-protocol error marked as such";
    EXPECT_EQ(pts->events(), (std::vector<pf::Value>{pf::Value::dictionary({{"type", "updatepts"}, {"pts", 40}})}));

    // As the bridge sends it, through the router.
    vizo->gotEvent(R"({"type":"Event","object":"vizo.media","name":"IMediaControl","data":{"type":"error","error":7}})");
    EXPECT_EQ(services->mediaEventsReceived().back(), pf::Value::dictionary({{"type", "error"}, {"error", 7}}));
}
