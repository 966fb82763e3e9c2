#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioRouteController.h"
#include "platform/media/PulseAudioSystemController.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/PrivateSessionDaemons.h"
#include "tests/support/net/MainLoopWait.h"

#include <gtest/gtest.h>


namespace {

// Routes over a private sound server whose default sink "vtest" is the box's own output.
class AudioRouteControllerPulse : public ::testing::Test {
protected:
    void SetUp() override {
        VTEST_START_PULSEAUDIO(_daemon, _root.pathFor("sound"));
        _previous = pf::SystemAudioController::shared();
        _sound = pf::make<pf::PulseAudioSystemController>(_daemon.server());
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return _sound->isConnected(); }, 10));
        pf::SystemAudioController::setShared(_sound);
        _routes = pf::make<pf::AudioRouteController>();
        for (const char* name : {pf::kAudioRouteControllerActiveAudioRouteDidChangeNotification,
                                 pf::kAudioRouteControllerPortStatusDidChangeNotification,
                                 pf::kAudioRouteControllerPickableRoutesDidChangeNotification})
            _tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, _routes.get(), nullptr, [this](pf::Notification* note) {
                    _heard.push_back({note->name(), note->userInfo()});
                }));
    }
    void TearDown() override {
        for (auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        _routes = nullptr;
        if (_previous) pf::SystemAudioController::setShared(_previous);
        _sound = nullptr;
        _daemon.stop();
    }
    // The module's index.
    std::string addSpeaker(const std::string& name, const std::string& properties) {
        return _daemon.addSink(name, properties);
    }
    size_t count(const std::string& name) const {
        size_t n = 0;
        for (auto& [heard, info] : _heard) n += heard == name;
        return n;
    }
    bool waitFor(const std::string& name, size_t atLeast = 1) {
        return vtest::runMainLoopUntil([&] { return count(name) >= atLeast; }, 10);
    }
    pf::Value last(const std::string& name) const {
        for (auto it = _heard.rbegin(); it != _heard.rend(); ++it)
            if (it->first == name) return it->second;
        return {};
    }
    pf::Value routeNamed(const std::string& uid) {
        for (const pf::Value& route : _routes->pickableRoutes().arrayValue())
            if (route[pf::kAudioRouteUIDKey].stringValue() == uid) return route;
        return {};
    }
    std::string streamSink() { return _daemon.firstStreamSink(); }

    vtest::TestRoot _root;
    vtest::PrivatePulseAudio _daemon;
    pf::Ref<pf::SystemAudioController> _previous;
    pf::Ref<pf::PulseAudioSystemController> _sound;
    pf::Ref<pf::AudioRouteController> _routes;
    std::vector<pf::Ref<pf::Object>> _tokens;
    std::vector<std::pair<std::string, pf::Value>> _heard;
};

TEST_F(AudioRouteControllerPulse, EverySinkButTheBoxOutputIsARouteDescribedByItsProperties) {
    addSpeaker("kitchen", "device.description=Kitchen vimmera.route.device-id=K1 vimmera.route.model=Vimmera2,1 "
                          "vimmera.route.video=yes");
    addSpeaker("tv", "device.description=TV vimmera.route.screen=yes vimmera.route.password=4711");
    addSpeaker("den", "device.description=Den vimmera.route.pin=1234");

    pf::Value routes = _routes->pickableRoutes();
    ASSERT_EQ(routes.count(), 4u);
    EXPECT_EQ(routes[0][pf::kAudioRouteUIDKey].stringValue(), pf::kAudioRouteBoxOutputUID);
    EXPECT_EQ(routes[0][pf::kAudioRouteTypeKey].stringValue(), pf::kAudioRouteTypeDefault);
    EXPECT_EQ(_routes->pickedRoute(), routes[0]);

    pf::Value kitchen = routeNamed("kitchen");
    EXPECT_EQ(kitchen[pf::kAudioRouteTypeKey].stringValue(), pf::kAudioRouteTypeSpeaker);
    EXPECT_EQ(kitchen[pf::kAudioRouteNameKey].stringValue(), "Kitchen");
    EXPECT_EQ(kitchen[pf::kAudioRouteExtendedInfoKey][pf::kAudioRouteDeviceIDKey].stringValue(), "K1");
    EXPECT_EQ(kitchen[pf::kAudioRouteExtendedInfoKey][pf::kAudioRouteModelKey].stringValue(), "Vimmera2,1");
    EXPECT_TRUE(kitchen[pf::kAudioRouteSupportsVideoKey].boolValue());
    EXPECT_FALSE(kitchen[pf::kAudioRouteSupportsScreenKey].boolValue());
    EXPECT_FALSE(kitchen[pf::kAudioRoutePortHasPasswordKey].boolValue());

    pf::Value tv = routeNamed("tv");
    EXPECT_TRUE(tv[pf::kAudioRouteSupportsScreenKey].boolValue());
    EXPECT_TRUE(tv[pf::kAudioRoutePortHasPasswordKey].boolValue());
    EXPECT_TRUE(tv[pf::kAudioRouteExtendedInfoKey].isNull());
    EXPECT_TRUE(routeNamed("den")[pf::kAudioRouteRequiresPINKey].boolValue());
    // The secrets stay on the server.
    for (const pf::Value& route : routes.arrayValue())
        for (const std::string& key : route.allKeys()) EXPECT_EQ(route[key].stringValue().find("4711"), std::string::npos);
}

TEST_F(AudioRouteControllerPulse, PickingASpeakerMovesThePlayingStreamAndIsAnnouncedOnceConfirmed) {
    addSpeaker("kitchen", "device.description=Kitchen vimmera.route.device-id=K1");
    _daemon.pactl({"load-module", "module-sine", "frequency=440"});
    ASSERT_EQ(streamSink(), "vtest");

    ASSERT_TRUE(_routes->pickRouteWithPassword(routeNamed("kitchen"), ""));
    ASSERT_TRUE(waitFor(pf::kAudioRouteControllerActiveAudioRouteDidChangeNotification));
    EXPECT_EQ(last(pf::kAudioRouteControllerActiveAudioRouteDidChangeNotification)[pf::kAudioRouteUIDKey].stringValue(),
              "kitchen");
    EXPECT_EQ(_routes->pickedRoute()[pf::kAudioRouteUIDKey].stringValue(), "kitchen");
    EXPECT_EQ(streamSink(), "kitchen");

    ASSERT_TRUE(_routes->pickRouteWithPassword(routeNamed(pf::kAudioRouteBoxOutputUID), ""));
    ASSERT_TRUE(waitFor(pf::kAudioRouteControllerActiveAudioRouteDidChangeNotification, 2));
    EXPECT_EQ(_routes->pickedRoute()[pf::kAudioRouteUIDKey].stringValue(), pf::kAudioRouteBoxOutputUID);
    EXPECT_EQ(streamSink(), "vtest");

    // A route not on offer is refused.
    EXPECT_FALSE(_routes->pickRouteWithPassword(pf::Value::dictionary({{pf::kAudioRouteUIDKey, "attic"}}), ""));

    // Someone else moving the output is an active-route change too.
    _daemon.pactl({"set-default-sink", "kitchen"});
    ASSERT_TRUE(waitFor(pf::kAudioRouteControllerActiveAudioRouteDidChangeNotification, 3));
    EXPECT_EQ(last(pf::kAudioRouteControllerActiveAudioRouteDidChangeNotification)[pf::kAudioRouteUIDKey].stringValue(),
              "kitchen");
}

TEST_F(AudioRouteControllerPulse, AWrongPasswordOrCodeIsAPortStatusChangeAndPicksNothing) {
    addSpeaker("kitchen", "device.description=Kitchen vimmera.route.password=4711");
    addSpeaker("den", "device.description=Den vimmera.route.pin=1234");
    struct Case {
        const char* uid;
        const char* wrong;
        const char* right;
    };
    for (const Case& c : {Case{"kitchen", "0000", "4711"}, Case{"den", "", "1234"}}) {
        SCOPED_TRACE(c.uid);
        size_t statuses = count(pf::kAudioRouteControllerPortStatusDidChangeNotification);
        size_t changes = count(pf::kAudioRouteControllerActiveAudioRouteDidChangeNotification);
        pf::Value picked = _routes->pickedRoute();
        ASSERT_TRUE(_routes->pickRouteWithPassword(routeNamed(c.uid), c.wrong));
        ASSERT_TRUE(waitFor(pf::kAudioRouteControllerPortStatusDidChangeNotification, statuses + 1));
        pf::Value status = last(pf::kAudioRouteControllerPortStatusDidChangeNotification);
        EXPECT_EQ(status[pf::kAudioRoutePortStatusReasonKey].intValue(), 1886609766);
        EXPECT_EQ(status[pf::kAudioRouteUIDKey].stringValue(), c.uid);
        EXPECT_EQ(_routes->pickedRoute(), picked);
        EXPECT_EQ(count(pf::kAudioRouteControllerActiveAudioRouteDidChangeNotification), changes);

        ASSERT_TRUE(_routes->pickRouteWithPassword(routeNamed(c.uid), c.right));
        ASSERT_TRUE(waitFor(pf::kAudioRouteControllerActiveAudioRouteDidChangeNotification, changes + 1));
        EXPECT_EQ(_routes->pickedRoute()[pf::kAudioRouteUIDKey].stringValue(), c.uid);
    }
}

TEST_F(AudioRouteControllerPulse, SpeakersComingAndGoingAreToldOnlyWhileDiscoveryIsOn) {
    const char* name = pf::kAudioRouteControllerPickableRoutesDidChangeNotification;
    _routes->pickedRoute();
    addSpeaker("kitchen", "device.description=Kitchen");
    // The server tells of the new sink before it tells of the new default.
    _daemon.pactl({"set-default-sink", "kitchen"});
    ASSERT_TRUE(waitFor(pf::kAudioRouteControllerActiveAudioRouteDidChangeNotification));
    EXPECT_EQ(count(name), 0u);

    _routes->setDiscoveryEnabled(true);
    ASSERT_TRUE(waitFor(name));
    size_t before = count(name);
    std::string bedroom = addSpeaker("bedroom", "device.description=bedroom");
    ASSERT_TRUE(waitFor(name, before + 1));
    EXPECT_EQ(_routes->pickableRoutes().count(), 3u);

    _daemon.pactl({"unload-module", bedroom});
    ASSERT_TRUE(waitFor(name, count(name) + 1));
    EXPECT_EQ(_routes->pickableRoutes().count(), 2u);
}

TEST_F(AudioRouteControllerPulse, VolumeAndMuteAreTheSoundServers) {
    _routes->changeVolumeForCategoryBy(pf::kAudioCategoryMediaPlayback, -0.25f);
    EXPECT_FLOAT_EQ(_routes->volumeForCategory(pf::kAudioCategoryMediaPlayback), 0.75f);
    _sound->setActiveCategoryMuted(true);
    EXPECT_TRUE(_routes->isMuted());
}

}  // namespace
