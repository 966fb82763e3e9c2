#include "platform/foundation/SystemNotifications.h"
#include "platform/media/MediaTime.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPowerManager.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/receiver/OlventAgentFixture.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/KRXAutoDismissable.h"
#include "ui/core/controls/GXControl.h"

using namespace olventagenttest;

namespace {

class GoesQuietly final : public GXControl, public KRXAutoDismissable {
public:
    void setAllowAutoDismissWithResult(bool, int64_t) override {}
    bool autoDismiss() override {
        GXDialog::dismissDialogWithIdentifier("quiet");
        return true;
    }
};

}  // namespace

using HNOlventAgentProperties = OlventAgentTest;

TEST_F(HNOlventAgentProperties, PlaybackInfoIsEmptyWithoutASessionAndCarriesMetricsOnInternalBuilds) {
    auto none = get("playbackInfo");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(olventtest::json(none.value), "{}");

    auto player = usePlayer();
    player->info = pf::Value::dictionary({{"rate", 1}});
    pf::Value metrics = pf::Value::dictionary({{"total", 4.0}, {"acquisition", 1.0}, {"cue", 2.0}, {"buffer", 1.0}});
    agent->setSessionStartupMetrics(metrics);

    KRXDevice::setInternalBuildOverrideForTesting(false);
    agent->setSessionStartupMetricsAvailable(true);
    EXPECT_TRUE(get("playbackInfo").value["HXV_StartupMetrics"].isNull()) << "customer builds never show them";

    KRXDevice::setInternalBuildOverrideForTesting(true);
    agent->setSessionStartupMetricsAvailable(false);
    EXPECT_TRUE(get("playbackInfo").value["HXV_StartupMetrics"].isNull()) << "incomplete metrics stay out";

    agent->setSessionStartupMetricsAvailable(true);
    auto info = get("playbackInfo").value;
    KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
    EXPECT_EQ(info["rate"].intValue(), 1);
    for (const char* key : {"total", "acquisition", "cue", "buffer"})
        EXPECT_TRUE(info["HXV_StartupMetrics"][key].isNumber()) << key;
    EXPECT_TRUE(player->info["HXV_StartupMetrics"].isNull()) << "the player's own dictionary is left alone";
}

TEST_F(HNOlventAgentProperties, ReadsAnswerTheirStatusCodes) {
    struct Case {
        const char* name;
        pf::Value qualifier;
        int player;  // 0 none, 1 a plain player, 2 one with the engine's logs
        int32_t status;
    };
    const Case cases[] = {
        {"enableTrack", pf::Value(1), 0, -6745},
        {"enableTrack", pf::Value("1"), 1, -6756},
        {"enableTrack", pf::Value(7), 1, 0},
        {"playbackAccessLog", {}, 0, -6745},
        {"playbackAccessLog", {}, 1, -6735},
        {"playbackAccessLog", {}, 2, 0},
        {"playbackErrorLog", {}, 2, -6727},
        {"timedMetadataArray", {}, 2, -6727},
        {"selectedMediaArray", {}, 0, -6745},
        {"selectedMediaArray", {}, 1, -6727},
        {"foo", {}, 1, -6735},
    };
    for (const auto& c : cases) {
        if (c.player == 0) agent->setVideoPlayer(nullptr);
        if (c.player == 1) usePlayer()->enabledTrack = 7;
        if (c.player == 2) usePlayer<LoggingPlayer>();
        auto reply = get(c.name, c.qualifier);
        EXPECT_EQ(reply.status, c.status) << c.name << " with player " << c.player;
        if (c.status != 0) {
            EXPECT_TRUE(reply.value.isNull()) << c.name;
        }
    }
    EXPECT_TRUE(logHolds("### Olvent get property 'foo' failed: -6735"));
    usePlayer()->enabledTrack = 7;
    EXPECT_TRUE(get("enableTrack", 7).value.boolValue());
    EXPECT_FALSE(get("enableTrack", 8).value.boolValue());
}

TEST_F(HNOlventAgentProperties, WritesCheckTheValueBeforeThePlayer) {
    struct Case {
        const char* name;
        pf::Value value;
        pf::Value qualifier;
        bool player;
        int32_t status;
    };
    const Case cases[] = {
        {"rate", pf::Value("x"), {}, false, -6756},
        {"rate", pf::Value("x"), {}, true, -6756},
        {"rate", pf::Value(1), {}, false, -6745},
        {"position", pf::Value("10"), {}, true, -6756},
        {"muted", pf::Value(true), {}, false, -6745},
        {"volume", pf::Value("loud"), {}, true, -6756},
        {"enableTrack", pf::Value(true), pf::Value("2"), true, -6756},
        {"enableTrack", pf::Value("yes"), pf::Value(2), true, -6756},
        {"forwardEndTime", pf::Value(3), {}, true, -6756},
        {"textMarkupArray", pf::Value::dictionary(), {}, true, -6756},
        {"actionAtItemEnd", pf::Value(1), {}, false, 0},
        {"unknown", pf::Value(1), {}, true, -6735},
    };
    for (const auto& c : cases) {
        auto player = c.player ? usePlayer() : nullptr;
        if (!c.player) agent->setVideoPlayer(nullptr);
        EXPECT_EQ(set(c.name, c.value, c.qualifier), c.status) << c.name;
        if (player) {
            EXPECT_EQ(player->state, kGXMediaPlayerStateStopped) << c.name << " reached the player";
        }
    }
    EXPECT_TRUE(logHolds("### Olvent set property 'rate' failed: -6756"));
}

TEST_F(HNOlventAgentProperties, WritesReachThePlayer) {
    auto player = usePlayer();
    EXPECT_EQ(set("muted", true), 0);
    EXPECT_EQ(set("volume", 0.25), 0);
    EXPECT_EQ(set("enableTrack", true, 3), 0);
    EXPECT_EQ(set("textMarkupArray", pf::Value::array({pf::Value::dictionary({{"bold", true}})})), 0);
    EXPECT_TRUE(player->isMuted);
    EXPECT_FLOAT_EQ(player->playerVolume, 0.25f);
    EXPECT_EQ(player->enabledTrack, 3);
    EXPECT_EQ(player->textRules.count(), 1u);

    auto valid = pf::MediaTime::make(30000, 1000).dictionaryRepresentation();
    auto invalid = pf::Value::dictionary({{"value", 5000}, {"timescale", 1000}, {"flags", 0}, {"epoch", 0}});
    EXPECT_EQ(set("forwardEndTime", valid), 0);
    EXPECT_EQ(set("reverseEndTime", invalid), 0);
    EXPECT_DOUBLE_EQ(player->forwardEnd, 30);
    EXPECT_EQ(player->reverseEnd, -1) << "a time without its valid flag sets nothing";

    pf::Date when = pf::Date::dateWithTimeIntervalSince1970(1000000);
    EXPECT_EQ(agent->olventUISetPropertyQualifierValue("date", {}, pf::Value(when)), 0);
    ASSERT_TRUE(player->date.has_value());
    EXPECT_EQ(player->date->timeIntervalSince1970(), 1000000);
}

TEST_F(HNOlventAgentProperties, ActionAtItemEndKnowsThreeValuesAndAlwaysSucceeds) {
    auto player = usePlayer();
    EXPECT_EQ(set("actionAtItemEnd", 5), 0);
    EXPECT_EQ(player->endAction, -1);
    EXPECT_EQ(set("actionAtItemEnd", 2), 0);
    EXPECT_EQ(player->endAction, 1);
    EXPECT_TRUE(logHolds("Olvent set property 'actionAtItemEnd' value:  2"));
    EXPECT_EQ(set("actionAtItemEnd", 0), 0);
    EXPECT_EQ(player->endAction, 0);
    EXPECT_EQ(set("actionAtItemEnd", "1"), 0);
    EXPECT_EQ(player->endAction, 0);
}

TEST_F(HNOlventAgentProperties, RateBecomesThePlayerStateOfItsSpeedLevel) {
    struct Case {
        double rate;
        int32_t state;
    };
    const Case cases[] = {{0, 1},   {1, 3},     {0.25, 10}, {0.5, 11}, {0.75, 12}, {2, 4},   {3, 5},   {20, 6},
                          {-0.25, 13}, {-0.5, 14}, {-1, 15},  {-2, 7},   {-16, 8},   {-64, 9}, {-65, 9}};
    auto player = usePlayer();
    for (const auto& c : cases) {
        EXPECT_EQ(set("rate", c.rate), 0) << c.rate;
        EXPECT_EQ(player->state, c.state) << "rate " << c.rate;
    }
}

TEST_F(HNOlventAgentProperties, PositionStaysWithinAKnownDuration) {
    struct Case {
        double length, request, target;
    };
    const Case cases[] = {{100, 150, 100}, {100, -3, 0}, {100, 40, 40}, {0, 50, 50}};
    for (const auto& c : cases) {
        auto player = usePlayer();
        player->length = c.length;
        EXPECT_EQ(set("position", c.request), 0);
        EXPECT_DOUBLE_EQ(player->elapsed, c.target) << c.request << " of " << c.length;
    }
    EXPECT_TRUE(logHolds("Olvent set position to 100.000000 of 100.000000 (150.000000)"));
}

TEST_F(HNOlventAgentProperties, ActivityWakesTheBox) {
    KRXPowerManager::setDeviceAsleepForTesting(true);
    int dismissals = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        "kGXScreenSaverDismiss", nullptr, nullptr, [&](pf::Notification*) { ++dismissals; });
    usePlayer();
    EXPECT_EQ(set("rate", 1), 0);
    EXPECT_FALSE(KRXPowerManager::isDeviceAsleep());
    EXPECT_EQ(dismissals, 1);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

using HNOlventAgentPerform = OlventAgentTest;

TEST_F(HNOlventAgentPerform, AnUnknownRequestIsUnsupported) {
    EXPECT_EQ(perform("bogus"), -6735);
    EXPECT_TRUE(logHolds("### Unsupported error: bogus"));
    EXPECT_TRUE(logHolds("### Olvent perform action 'bogus' failed: -6735"));
}

TEST_F(HNOlventAgentPerform, ErrorsBecomeDictionaries) {
    EXPECT_TRUE(HNOlventAgent::_errorToDictionary(nullptr).isNull());
    auto error = pf::Error::errorWithDomainCodeUserInfo(
        "GexloErrors", 300, pf::Value::dictionary({{pf::PFLocalizedDescriptionKey, "No item"}, {"secret", "x"}}));
    auto dictionary = HNOlventAgent::_errorToDictionary(error);
    EXPECT_EQ(dictionary["domain"].stringValue(), "GexloErrors");
    EXPECT_EQ(dictionary["code"].intValue(), 300);
    EXPECT_EQ(dictionary[pf::PFLocalizedDescriptionKey].stringValue(), "No item");
    EXPECT_TRUE(dictionary["secret"].isNull()) << "only the standard keys go to the sender";
}

using HNOlventAgentInterruption = OlventAgentTest;

TEST_F(HNOlventAgentInterruption, APurchaseOnScreenOrADialogThatStaysDeniesIt) {
    EXPECT_EQ(agent->_allowInterruption(), 0);

    mainStack.stack()->pushController(pf::make<KRXMusicStoreAcquisitionController>());
    EXPECT_EQ(agent->_allowInterruption(), 200453);
    mainStack.stack()->_removeAllControllersForTesting();

    GXDialog::postDialogWithControlIdentifierStyleOpaque(pf::make<GoesQuietly>(), "quiet", 0, false);
    EXPECT_EQ(agent->_allowInterruption(), 0) << "a dialog that may go is dismissed";
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("quiet"));

    GXDialog::postDialogWithControlIdentifierStyleOpaque(GXControl::control(), "stays", 0, false);
    EXPECT_EQ(agent->_allowInterruption(), 200453);
    GXDialog::dismissDialogWithIdentifier("stays");
}

using HNOlventAgentConnectivity = OlventAgentTest;

TEST_F(HNOlventAgentConnectivity, PublishesInternetAndPreferenceTogether) {
    auto settings = KRXSettingsFacade::sharedInstance();
    settings->setOlventPreferCloudPlayback(true);
    EXPECT_EQ(pf::SystemNotifications::stateForName("com.zelto.olvent.cloudConnectivity"), 1u);
    EXPECT_TRUE(logHolds("Olvent set should use cloud:  YES  (internet:  YES, prefer:  YES)"));

    settings->setOlventPreferCloudPlayback(false);
    EXPECT_EQ(pf::SystemNotifications::stateForName("com.zelto.olvent.cloudConnectivity"), 0u);
    EXPECT_TRUE(olventtest::runUntil([&] { return heard("com.zelto.olvent.cloudConnectivity 0"); }));

    settings->setOlventPreferCloudPlayback(true);
    EXPECT_TRUE(olventtest::runUntil([&] { return heard("com.zelto.olvent.cloudConnectivity 1"); }));
    notices.clear();
    pf::NetworkUtilities::setAvailabilityForTesting(true, false);
    EXPECT_TRUE(olventtest::runUntil([&] { return heard("com.zelto.olvent.cloudConnectivity 0"); }))
        << "a reachability change republishes";
    EXPECT_TRUE(logHolds("Olvent set should use cloud:  NO  (internet:  NO, prefer:  YES)"));
}
