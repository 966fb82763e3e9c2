#include "Duzuraz/DuzurazDevice.h"
#include "Duzuraz/DuzurazLog.h"
#include "Duzuraz/DuzurazMedia.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/DuzurazStorage.h"
#include "tests/Duzuraz/support/BridgeObjectFixture.h"

#include <functional>
#include <string>
#include <vector>

using duzuraztest::BridgeObjectFixture;

namespace {

class DuzurazFacadeAPIRequests : public BridgeObjectFixture {};

}  // namespace

TEST_F(DuzurazFacadeAPIRequests, EachRequestBecomesOneQuery) {
    pf::Ref<DuzurazMedia> media = DuzurazMedia::sharedInstance();
    setAccounts({"7"}, "7");
    clearQueries();
    const struct {
        const char* what;
        std::function<void()> request;
        std::vector<std::string> queries;
    } cases[] = {
        {"a text property", [] { DuzurazDevice::sharedInstance()->setUIVersion("2.0 beta"); },
         {"object=vizo.device&property=UIVersion&value=2.0%20beta"}},
        {"a map property as JSON",
         [this] {
             vizo->setPropertyPropertyValue(std::string("storage"), "data",
                                            pf::Value::dictionary({{"a", pf::Value::dictionary({{"k", "v"}})}}));
         },
         {"object=vizo.storage&property=data&value=%7B%22a%22%3A%7B%22k%22%3A%22v%22%7D%7D"}},
        {"the root by name", [this] { vizo->setPropertyPropertyValue(std::string("vizo"), "x", "1"); },
         {"object=vizo&property=x&value=1"}},
        {"a method without arguments", [media] { media->close(); }, {"object=vizo.media&method=close"}},
        {"only text arguments",
         [this] {
             vizo->invokeMethodArgs(std::string("media"), "play", pf::Value::dictionary({{"ms", "1500"}, {"track", 2}}));
         },
         {"object=vizo.media&method=play&ms=1500"}},
        {"a root method", [this] { vizo->invokeMethodArgs(std::nullopt, "notify"); }, {"object=vizo&method=notify"}},
        {"open with params",
         [media] { media->openTrackIdParamsPlaybackType(12345, -1, pf::Value::dictionary({{"a", "1"}, {"b", 2}}), 3); },
         {"object=vizo.media&method=open&movieId=12345&params=a%3D1&trackerId=-1"}},
        {"params encoded twice",
         [media] { media->openTrackIdParamsPlaybackType(1, 0, pf::Value::dictionary({{"u", "x&y"}})); },
         {"object=vizo.media&method=open&movieId=1&params=u%3Dx%2526y&trackerId=0"}},
        {"params without text", [media] { media->openTrackIdParamsPlaybackType(1, 0, pf::Value::dictionary({{"n", 1}})); },
         {"object=vizo.media&method=open&movieId=1&params=&trackerId=0"}},
        {"open without params", [media] { media->openTrackIdParamsPlaybackType(4294967295u, 2, pf::Value()); },
         {"object=vizo.media&method=open&movieId=4294967295&trackerId=2"}},
        {"play without a track", [media] { media->play(1000); }, {"object=vizo.media&method=play&ms=1000"}},
        {"play with a track", [media] { media->playAudioTrack(1000, 2); },
         {"object=vizo.media&method=play&ms=1000&track=2"}},
        {"play with a negative track", [media] { media->playAudioTrack(1000, -5); },
         {"object=vizo.media&method=play&ms=1000"}},
        {"the position commands",
         [media] {
             media->pause(-1);
             media->unpause(2);
             media->reposition(3);
             media->stop(4);
         },
         {"object=vizo.media&method=pause&ms=-1", "object=vizo.media&method=unpause&ms=2",
          "object=vizo.media&method=reposition&ms=3", "object=vizo.media&method=stop&ms=4"}},
        {"prefetch", [media] { media->prefetch(pf::Value::dictionary({{"movieid", "9"}, {"duration", "60"}})); },
         {"object=vizo.media&method=prefetch&duration=60&movieid=9"}},
        {"a password with & and =",
         [] { DuzurazRegistration::sharedInstance()->emailActivatePassword("a@b.c", "p&w=1"); },
         {"object=vizo.registration&method=emailActivate&email=a%40b.c&passwd=p%26w%3D1"}},
        {"an error line", [] { DuzurazLog::sharedInstance()->error("x"); },
         {"object=vizo.log&method=log&logLevel=50&msg=x"}},
        {"a fatal line", [] { DuzurazLog::sharedInstance()->fatal("a b"); },
         {"object=vizo.log&method=log&logLevel=60&msg=a%20b"}},
        {"trace areas as JSON", [] { DuzurazLog::sharedInstance()->setTraceAreas(pf::Value::array({"ZADO", "MEDIA"})); },
         {"object=vizo.log&property=traceAreas&value=%5B%22ZADO%22%2C%22MEDIA%22%5D"}},
        {"languages", [] { DuzurazDevice::sharedInstance()->setUILanguages({"en-US", "fr"}); },
         {"object=vizo.device&property=UILanguages&value=en-US%2Cfr"}},
        {"no languages", [] { DuzurazDevice::sharedInstance()->setUILanguages({}); },
         {"object=vizo.device&property=UILanguages&value="}},
        {"a notification with parameters",
         [this] { vizo->notifyEventListenersTypeParameters("p", "t", pf::Value::array({1})); },
         {"object=vizo&method=notify&parameters=%5B1%5D&prefix=p&type=t"}},
        {"a notification without a type", [this] { vizo->notifyEventListenersTypeParameters("p", std::nullopt, 1); }, {}},
        {"no query", [this] { vizo->post(std::nullopt); }, {}},
        {"a name URLs do not allow", [this] { vizo->invokeMethodArgs(std::string("media"), "cl ose"); }, {}},
    };
    for (const auto& c : cases) {
        c.request();
        EXPECT_EQ(queries(), c.queries) << c.what;
        clearQueries();
    }
}

TEST_F(DuzurazFacadeAPIRequests, KeepsCallOrderAndQueuesRequestsMadeOnTheQueue) {
    pf::Ref<DuzurazDevice> device = DuzurazDevice::sharedInstance();
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
        device->setUIVersion(std::to_string(i));
        expected.push_back("object=vizo.device&property=UIVersion&value=" + std::to_string(i));
    }
    EXPECT_EQ(queries(), expected);
    clearQueries();

    // The bridge answers a request on the request's own thread; a listener that then asks again
    // gets its request behind the one still running.
    pf::Ref<duzuraztest::EventRecorder> listener = listen("registration", "bind");
    listener->onEvent = [](const pf::Value&) { DuzurazRegistration::sharedInstance()->getDeviceTokens(); };
    std::vector<std::string> seenWhileRunning;
    setOnQuery([&](const std::string& query) {
        if (query != "object=vizo.registration&method=cancelRendezvous") return;
        feedEvent("vizo.registration", "bind", pf::Value::dictionary({{"origin", "reportNetworkingError"}}));
        seenWhileRunning = recordedQueries();
    });
    DuzurazRegistration::sharedInstance()->cancelRendezvous();
    // The first wait passes the running request, which queued the listener's behind the wait.
    (void)queries();
    EXPECT_EQ(queries(), (std::vector<std::string>{"object=vizo.registration&method=cancelRendezvous",
                                                   "object=vizo.registration&method=getDeviceTokens"}));
    EXPECT_EQ(seenWhileRunning.size(), 1u) << "the listener's request waited for the running one";
    EXPECT_EQ(listener->events().size(), 1u);
}
