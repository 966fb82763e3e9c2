#include "sharing/server/KRXTapdeckManager.h"

#include "mediacore/discovery/TapdeckServices.h"
#include "mediacore/library/AppContext.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "sharing/library/VQLumoraNotifications.h"
#include "tests/mediacore/support/UStr.h"
#include "tests/sharing/RunningBox.h"
#include "tests/sharing/server/DACPPlayerDouble.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/textentry/GXRemotePromptNotifications.h"

#include <gtest/gtest.h>

namespace {

class KRXTapdeckManagerTest : public testing::Test {
protected:
    KRXTapdeckManagerTest() { players.player = player; }

    // Runs what has become due on the main loop.
    static void drain() {
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
    }
    pf::Ref<KRXTapdeckManager> manager = KRXTapdeckManager::sharedInstance();
    pf::Ref<shtest::DACPPlayer> player = pf::make<shtest::DACPPlayer>();
    shtest::DACPPlayerManager players;
};

void announce(const char* name, const std::string& service, const std::string& display = "Phone") {
    auto object = pf::make<VQLumoraNotificationObject>(pf::Value::dictionary(
        {{GXTapdeckServiceNameKey, service}, {GXTapdeckDisplayNameKey, display}, {GXTapdeckDeviceTypeKey, "Pad"}}));
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, object.get());
}

std::vector<std::string> serviceNames(const pf::Value& list) {
    std::vector<std::string> names;
    for (const auto& entry : list.arrayValue()) names.push_back(entry[GXTapdeckServiceNameKey].stringValue());
    return names;
}

}  // namespace

TEST_F(KRXTapdeckManagerTest, FastForwardAndRewindClimbOneLevelEveryThreeSeconds) {
    ManualClockScope clock;
    struct Case {
        const char* what;
        bool trickSpeeds;
        int32_t from;
        bool forward;
        std::vector<int32_t> states;  // at once, after 3 s, after 6 s, after 9 s
    };
    const Case cases[] = {
        {"from paused, forward", true, 1, true, {10, 11, 12, 12}},
        {"while playing, forward", true, 3, true, {4, 5, 6, 6}},
        {"while playing, back", true, 3, false, {7, 8, 9, 9}},
        {"from paused, back", true, 1, false, {13, 14, 15, 15}},
        {"at the top forward level", true, 6, true, {4, 5, 6, 6}},
        {"at the top slow level", true, 12, true, {4, 5, 6, 6}},
        {"one speed only", false, 3, true, {4, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        player->trickSpeeds = c.trickSpeeds;
        player->state = c.from;
        if (c.forward) manager->beginFF(); else manager->beginRW();
        std::vector<int32_t> seen = {player->state};
        for (int tick = 0; tick < 3; ++tick) {
            clock.advance(3.0);
            drain();
            seen.push_back(player->state);
        }
        EXPECT_EQ(seen, c.states) << c.what;
        manager->stop();
        clock.advance(3.0);
        drain();
    }
    player->trickSpeeds = false;
    player->state = 3;
    manager->beginFF();
    EXPECT_EQ(player->peekState(), 3) << "one speed only: the state to come back to is kept";
}

TEST_F(KRXTapdeckManagerTest, ResumePlayPauseAndTheOtherCommands) {
    struct Resume {
        bool trickSpeeds;
        int32_t from, saved, to;
    };
    const Resume resumes[] = {
        {true, 8, 0, 3},   // rewinding at level 2 plays
        {true, 10, 0, 1},  // slow forward pauses
        {true, 11, 0, 1},
        {true, 14, 0, 1},  // slow rewind pauses
        {false, 4, 1, 1},  // back to the state before the trick play
        {false, 4, 0, 3},  // nothing saved: plays
        {false, 2, 1, 2},  // loading: left alone
    };
    for (const Resume& r : resumes) {
        player->trickSpeeds = r.trickSpeeds;
        player->clearStack();
        if (r.saved) player->pushState(r.saved);
        player->state = r.from;
        manager->playResume();
        EXPECT_EQ(player->state, r.to) << "from " << r.from;
    }

    // Back within the first 5 s goes to the previous song, later restarts it.
    player->elapsed = 4;
    manager->prevItem();
    EXPECT_EQ(player->previouses, 1);
    player->elapsed = 10;
    manager->prevItem();
    EXPECT_EQ(player->previouses, 1);
    EXPECT_EQ(player->elapsed, 0);

    const int32_t before = player->repeat;
    std::vector<int32_t> modes;
    for (int i = 0; i < 3; ++i) {
        manager->repeatAdvance();
        modes.push_back(player->repeat);
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{1, 2, 0})) << "none, all, one, none";
    EXPECT_EQ(player->repeat, before);

    shtest::NotificationLog log({GXUserActionNotification});
    manager->restartItem();
    EXPECT_EQ(player->restarts, 1);
    EXPECT_TRUE(log.names().empty()) << "a restart is no user action";
    manager->shuffleToggle();
    EXPECT_TRUE(player->shuffle);
    EXPECT_EQ(log.names().size(), 1u);

    players.player = nullptr;
    manager->play();  // without a player only the user action
    EXPECT_EQ(log.names().size(), 2u);
}

TEST(KRXTapdeckManagerPrompts, AnEmptyPromptUpdateClearsThePromptAndAnswersZero) {
    if (!shtest::inFreshProcess()) return;
    shtest::RunningBox box(1);
    auto manager = KRXTapdeckManager::sharedInstance();
    uint32_t revision = 0;
    pf::Value prompt;
    const uint32_t id = manager->sendGeneralPurposeMessage(pf::Value::dictionary({{"1667593064", "Search"}}));
    EXPECT_GT(id, 0u);
    ASSERT_EQ(LMServerGetControlPromptMessage(box.context, &revision, &prompt), 0);
    EXPECT_FALSE(prompt.isNull()) << "the remotes can read the prompt";

    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXRemotePromptUpdateNotification,
                                                                                nullptr, pf::Value());
    prompt = pf::Value();
    (void)LMServerGetControlPromptMessage(box.context, &revision, &prompt);
    EXPECT_TRUE(prompt.isNull() || prompt.count() == 0) << prompt.description();
    EXPECT_EQ(manager->sendGeneralPurposeMessage(pf::Value()), 0u);
}

TEST(KRXTapdeckManagerPairing, RemotesMoveBetweenPairableAndPaired) {
    if (!shtest::inFreshProcess()) return;
    shtest::RunningBox box(1);
    auto manager = KRXTapdeckManager::sharedInstance();
    announce(GXRemoteReadyForPairingNotification, "living-room");
    announce(GXRemoteReadyForPairingNotification, "living-room", "again");
    announce(GXRemoteReadyForPairingNotification, "kitchen");
    EXPECT_EQ(serviceNames(manager->pairableTapdecks()), (std::vector<std::string>{"living-room", "kitchen"}))
        << "one entry per service name";
    EXPECT_EQ(manager->pairableTapdecks()[0][GXTapdeckDisplayNameKey], pf::Value("Phone"));

    // The pairing succeeded: the media core holds the remote in a slot.
    uint8_t* record = box.context->tapdeckPreferences + kTapdeckSlotsOffset;
    LMPrefBlockSet64(record, 0, 0x1234);
    LMPrefBlockSetUStr(record, kTapdeckServiceNameOffset, mctest::UStr(u"living-room"));
    LMPrefBlockSetUStr(record, kTapdeckDisplayNameOffset, mctest::UStr(u"Phone"));
    LMPrefBlockSetUStr(record, kTapdeckDeviceTypeOffset, mctest::UStr(u"Pad"));
    uint8_t* lacking = record + kTapdeckSlotSize;  // a used slot without a display name is not listed
    LMPrefBlockSet64(lacking, 0, 0x5678);
    LMPrefBlockSetUStr(lacking, kTapdeckServiceNameOffset, mctest::UStr(u"den"));
    manager->removePairableTapdeck("living-room");
    EXPECT_EQ(serviceNames(manager->pairableTapdecks()), (std::vector<std::string>{"kitchen"}));
    EXPECT_EQ(serviceNames(manager->pairedTapdecks()), (std::vector<std::string>{"living-room"}));

    EXPECT_FALSE(manager->removePairedTapdeck("unknown"));
    EXPECT_TRUE(manager->removePairedTapdeck("living-room"));
    EXPECT_EQ(serviceNames(manager->pairableTapdecks()), (std::vector<std::string>{"kitchen", "living-room"}))
        << "offered again, last";

    // A remote that goes away after pairing leaves both lists.
    manager->removePairableTapdeck("kitchen");
    announce(GXRemotePairingRemovedNotification, "kitchen");
    LMPrefBlockSet64(record, 0, 0x1234);
    LMPrefBlockSetUStr(record, kTapdeckServiceNameOffset, mctest::UStr(u"kitchen"));
    EXPECT_TRUE(manager->removePairedTapdeck("kitchen"));
    EXPECT_EQ(serviceNames(manager->pairableTapdecks()), (std::vector<std::string>{"living-room"}));
}
