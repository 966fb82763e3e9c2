/*
 * Feeds raw infrared codes to one manager and checks what comes out in three places: the events
 * that reach the recording application, the calls on the recording light, and the remotes file on
 * disk. Time is a manual clock, so releases, blinks and the quiet period happen when a test waits
 * for them. A learning session goes from start through a quiet spell to a held button, and its
 * capture has to be applied to a slot before the session ends. The file carries sets from one
 * manager to the next, so loading is tested by building a second manager.
 */
#include "sharing/remotes/KRXRCManager.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "sharing/remotes/KRXRCCapture.h"
#include "sharing/remotes/KRXRCPatternMatcher.h"
#include "sharing/remotes/KRXRemoteSet.h"
#include "tests/sharing/remotes/RawInfraredTestSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/LogRecorder.h"
#include "tests/ui/doubles/RecordingApplication.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXScreenSaverNotifications.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <memory>
#include <thread>

namespace {

// Codes of the shipped profiles: the own remote (low byte: which remote) and the television
// remote of the known profiles.
constexpr uint64_t kZeltoKind = 0xA00000000;
// The low byte is zero so that a test can OR in the remote's number: kZeltoDown | 0x09 is
// 0x77EE0D09, Down on remote 9.
constexpr uint32_t kZeltoDown = 0x77EE0D00, kZeltoRepeat = 0x77EE2500;
constexpr uint64_t kTVKind = 0x300000000;
constexpr uint32_t kTVDown = 0x20DF8877, kTVRepeat = 0xFFFFFFFF;

// Installs itself as the shared light for its lifetime and clears the shared pointer when
// destroyed, so two of them must not overlap. States are appended in call order, so a comparison
// also catches an extra one in between.
class RecordingLight final : public KRXHIDSystemClientInterface {
public:
    RecordingLight() { setShared(this); }
    ~RecordingLight() override { setShared(nullptr); }
    std::string mcuVersion() override { return "01.02"; }
    void setSILState_Off() override { light.push_back("off"); }
    void setSILState_On() override { light.push_back("on"); }
    void setSILState_RejectedCommand() override { light.push_back("rejected"); }
    std::vector<std::string> light;
};

// A set whose slot learns a one-shot code.
pf::Ref<KRXRemoteSet> oneShotSet(int slot, uint32_t code, const std::string& name = "") {
    auto set = pf::make<KRXRemoteSet>();
    // No repeat codes and a zero interval make a button that goes down and up on the same code, so
    // tests need not wait for a release.
    set->getPatternMatcher(slot)->setPatternSet(rawir::patternSet({code}, {}, 0));
    if (!name.empty()) set->setName(name);
    return set;
}

// Members are destroyed in reverse order, so the manager goes first, while the light, the
// application and the clock still exist. Keep it the last member.
class KRXRCManagerTest : public testing::Test {
protected:
    // An announcement is sent to the main thread and arrives on its next turn: what an earlier
    // test left queued is let through before this one starts, and what this one leaves is
    // delivered before it ends, so no test sees another's.
    void SetUp() override {
        pf::RunLoop::current()->runOnce(0);
        // Cleared after the loop turn, because what that turn delivers is recorded as well.
        application.log.clear();
        application.events.clear();
        makeManager();
    }
    void TearDown() override {
        pf::RunLoop::current()->runOnce(0);
        // The preferences are shared between tests, so a switch left on here would still be on in
        // the next one.
        sharedDorvanePreferences()->setObjectForKey(false, "A39LegacyDispatch");
    }
    // Tests also call this midway to act out a restart: the new manager reads the file the old one
    // wrote. It is constructed before the assignment lets go of the old one, so both exist for a
    // moment.
    void makeManager() {
        manager = pf::make<KRXRCManager>(pf::Bundle::bundleWithPath(VIMMERA_TEST_SOURCE_RESOURCES));
        manager->setCustomPageWithUsage(kKRXRawInfraredPage, kKRXRawInfraredUsage);
    }
    void wait(double seconds) { rawir::wait(clock, seconds); }
    std::vector<std::string> posted() { return rawir::takePosted(application); }
    static std::string named(int32_t action, int value) { return rawir::named(action, value); }
    // A held button: the command, then the repeat every 100 ms for `seconds`, then released.
    void hold(uint32_t command, uint32_t repeat, uint64_t kind, double seconds) {
        manager->processEvent(rawir::raw(command, kind));
        for (double held = 0; held < seconds; held += 0.1) {
            wait(0.1);
            manager->processEvent(rawir::raw(repeat, kind));
        }
        wait(0.4);
    }
    // Leaves the session open with the capture in `slot`; the caller applies the learning set if
    // it wants to and calls endLearn() itself. 0.35 s is enough quiet: the quiet test shows that
    // 0.2 s is too little and 0.31 s suffices.
    void learn(int slot, uint32_t command, uint32_t repeat = kTVRepeat) {
        manager->startLearn();
        wait(0.35);
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(manager->state(), KRXRCManager::LearningCapturing);
        hold(command, repeat, kTVKind, 1.5);
        manager->applyCaptureToButton(slot);
    }
    // The file read back by an independent tool.
    static pf::Value storedRemotes() {
        std::string command = "plistutil -i '" + KRXRCManager::activeRemotesPath() + "' -f xml 2>/dev/null";
        // A null pipe skips both the loop and pclose, so a failed popen, like a missing file, ends
        // as empty text and an empty value instead of an error.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::string text;
        char buffer[4096];
        for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, n);
        return text.empty() ? pf::Value() : pf::propertyListWithData(text);
    }

    vtest::TestRoot root;
    ManualClockScope clock;
    RecordingApplication application;
    RecordingLight light;
    pf::Ref<KRXRCManager> manager;
};

// Page 1 is not the raw infrared page set in makeManager(), so the manager returns false both
// times. The switch changes what is posted, not the return value.
TEST_F(KRXRCManagerTest, EventsOfAnotherPageAreNotTakenAndTheLegacySwitchPassesThemOn) {
    auto down = GXHIDEvent::eventWithPageUsageValue(1, 0x8D, 1);
    EXPECT_FALSE(manager->processEvent(down));
    wait(0.2);
    EXPECT_TRUE(application.events.empty());
    EXPECT_TRUE(light.light.empty());

    sharedDorvanePreferences()->setObjectForKey(true, "A39LegacyDispatch");
    makeManager();
    EXPECT_FALSE(manager->processEvent(down));
    EXPECT_EQ(posted(), (std::vector<std::string>{named(kGXRemoteDownButton, 1)}));
    EXPECT_TRUE(manager->zeltoRemoteInUse());
    // Pins the end of the blink between 0.15 and 0.17 s after the event.
    wait(0.15);
    EXPECT_EQ(light.light, (std::vector<std::string>{"off"}));
    wait(0.02);
    EXPECT_EQ(light.light, (std::vector<std::string>{"off", "on"}));
    EXPECT_EQ(application.log.front(), "post " + std::to_string(kGXRemoteDownButton));
    EXPECT_EQ(application.log.back(), "announce none");
}

TEST_F(KRXRCManagerTest, TheOwnRemoteIsRecognisedAndAnotherPairedOneRejected) {
    // Unpaired: any own remote's Down.
    EXPECT_TRUE(manager->processEvent(rawir::raw(kZeltoDown | 0x09, kZeltoKind)));
    EXPECT_EQ(posted(), (std::vector<std::string>{named(kGXRemoteDownButton, 1)}));
    EXPECT_TRUE(manager->zeltoRemoteInUse());
    wait(0.5);
    posted();
    light.light.clear();

    manager->pairZeltoRemote(0x05);
    // 0x77EE2506 comes from remote 6 while remote 5 is paired, and it is also learned as slot 3,
    // Right. One event therefore takes both paths: it is rejected as an own remote's code, then
    // matched in the learned set.
    manager->addRemoteSet(oneShotSet(3, kZeltoRepeat | 0x06));
    EXPECT_TRUE(manager->processEvent(rawir::raw(kZeltoRepeat | 0x06, kZeltoKind)));
    // Rejected, then taken by the learned remote, which does not restart the blink.
    EXPECT_EQ(posted(), (std::vector<std::string>{named(kGXRemoteRightButton, 1), named(kGXRemoteRightButton, 0)}));
    EXPECT_FALSE(manager->zeltoRemoteInUse());
    EXPECT_EQ(light.light, (std::vector<std::string>{"off", "rejected"}));
    wait(0.2);
    EXPECT_EQ(light.light, (std::vector<std::string>{"off", "rejected", "on"}));

    // The paired remote still works; a stream of codes keeps the light off until it stops.
    light.light.clear();
    EXPECT_TRUE(manager->processEvent(rawir::raw(kZeltoDown | 0x05, kZeltoKind)));
    // Five codes 0.1 s apart last 0.5 s, well beyond a single blink, yet the light shows one "off"
    // and no "on": each new code puts off the end of the blink.
    for (int i = 0; i < 5; ++i) {
        wait(0.1);
        EXPECT_TRUE(manager->processEvent(rawir::raw(kZeltoRepeat | 0x05, kZeltoKind)));
    }
    EXPECT_EQ(posted(), (std::vector<std::string>{named(kGXRemoteDownButton, 1)}));  // still held
    EXPECT_EQ(light.light, (std::vector<std::string>{"off"}));
    wait(0.3);
    EXPECT_EQ(light.light, (std::vector<std::string>{"off", "on"}));
    EXPECT_EQ(posted(), (std::vector<std::string>{named(kGXRemoteDownButton, 0)}));
}

TEST_F(KRXRCManagerTest, LearningWaitsForQuietThenCapturesAndDismissesTheScreenSaver) {
    rawir::NotificationRecorder notes{{kGXScreenSaverDismiss, GXTPRDownAndHoldCaptureBegin, GXTPRCaptureComplete}};
    manager->startLearn();
    EXPECT_EQ(manager->state(), KRXRCManager::LearningWaitingForQuiet);
    // The codes span 1.2 s, but quiet is measured from the last one, so gaps of 0.2 s keep the
    // session waiting. The codes are consumed all the same.
    for (int i = 0; i < 6; ++i) {
        wait(0.2);
        EXPECT_TRUE(manager->processEvent(rawir::raw(kTVRepeat, kTVKind)));
    }
    EXPECT_EQ(manager->state(), KRXRCManager::LearningWaitingForQuiet);
    wait(0.31);
    EXPECT_EQ(manager->state(), KRXRCManager::LearningCapturing);
    EXPECT_TRUE(notes.seen.empty());
    hold(kTVDown, kTVRepeat, kTVKind, 1.5);
    EXPECT_EQ(notes.seen, (std::vector<std::string>{kGXScreenSaverDismiss, GXTPRDownAndHoldCaptureBegin, GXTPRCaptureComplete}));
    EXPECT_EQ(manager->captureProgress(), 1);
    EXPECT_EQ(rawir::values(manager->capturedPatternSet()->commandPattern()), (std::vector<uint32_t>{kTVDown}));
    // Nothing reaches the screens while a button is learned.
    EXPECT_TRUE(application.events.empty());

    // The slot is part of the question: the captured Down code fits a profile at slot 1 and none
    // at slot 0.
    auto profile = manager->identifyCapture(1);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name(), "Zeltone TV");
    EXPECT_FALSE(manager->identifyCapture(0));

    manager->endLearn();
    EXPECT_EQ(manager->state(), KRXRCManager::Idle);
    manager->applyCaptureToButton(1);  // only while capturing
    EXPECT_FALSE(manager->learningSet()->getPatternSet(1)->isValid());
}

TEST_F(KRXRCManagerTest, ALearnedSetIsStoredNamedAndRecognised) {
    learn(1, kTVDown);
    auto set = manager->applyLearningSet();
    ASSERT_TRUE(set);
    manager->endLearn();
    EXPECT_EQ(set->name(), "Custom");
    EXPECT_TRUE(set->custom());

    auto stored = storedRemotes();
    ASSERT_TRUE(stored.isDictionary());
    const auto& first = stored["[0]"];
    EXPECT_DOUBLE_EQ(first["Version"].doubleValue(), 1.0);
    EXPECT_EQ(first["Custom"], pf::Value(true));
    EXPECT_EQ(first["Name"], pf::Value("Custom"));
    // One button was learned, yet 16 slots are written. The known keys and count() both giving 16
    // shows that no other key is in the dictionary.
    std::vector<std::string> keys;
    for (int i = 0; i < KRXRemoteSet::kSlotCount; ++i)
        if (first["CodePatterns"].containsKey(KRXRemoteSet::slotKey(i))) keys.push_back(KRXRemoteSet::slotKey(i));
    EXPECT_EQ(keys.size(), 16u);
    EXPECT_EQ(first["CodePatterns"].count(), 16u);
    EXPECT_EQ(first["CodePatterns"]["Down"]["CommandPattern"]["[0]"].intValue(), int32_t(kTVDown));

    // The same button again conflicts.
    manager->resetLearningSet();
    learn(1, kTVDown);
    EXPECT_FALSE(manager->applyLearningSet());
    manager->endLearn();

    // A new manager reads it back and the remote moves the focus.
    makeManager();
    ASSERT_EQ(manager->remoteSets().size(), 1u);
    EXPECT_EQ(manager->remoteSets()[0]->name(), "Custom");
    EXPECT_TRUE(manager->processEvent(rawir::raw(kTVDown, kTVKind)));
    wait(0.2);
    EXPECT_EQ(posted(), (std::vector<std::string>{named(kGXRemoteDownButton, 1), named(kGXRemoteDownButton, 0)}));

    manager->setNameRemoteSet("Den", manager->remoteSets()[0]);
    EXPECT_EQ(storedRemotes()["[0]"]["Name"], pf::Value("Den"));
    // Removing the last set deletes the file instead of leaving an empty one.
    manager->removeRemoteSet(manager->remoteSets()[0]);
    EXPECT_FALSE(pf::fileExists(KRXRCManager::activeRemotesPath()));
    EXPECT_TRUE(manager->remoteSets().empty());
}

TEST_F(KRXRCManagerTest, DefaultNamesTakeTheFirstFreeNumber) {
    manager->addRemoteSet(oneShotSet(0, 0x10, "Custom"));
    manager->addRemoteSet(oneShotSet(0, 0x11, "Custom 2"));
    // Filled without a learning session: applyLearningSet() does not need one. The three codes
    // differ, so no conflict interferes with the naming.
    manager->learningSet()->getPatternMatcher(0)->setPatternSet(rawir::patternSet({0x12}, {}, 0));
    auto third = manager->applyLearningSet();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->name(), "Custom 3");
    EXPECT_EQ(manager->remoteSets().size(), 3u);
}

// Slots 8 and 9 lie in the range that starts at 6; slot 2 does not. A match is skipped when both
// its set and its slot are excluded: 0x21 in slot 8 of `a` gives -1 with `a` excluded, but 8 with
// `b` excluded. The result is the slot, or -1 for no match.
TEST_F(KRXRCManagerTest, AConflictSearchSkipsOnlyTheExcludedSlotsOfTheExcludedSet) {
    auto a = pf::make<KRXRemoteSet>(), b = pf::make<KRXRemoteSet>();
    auto low = rawir::patternSet({0x20}, {}, 0), high = rawir::patternSet({0x21}, {}, 0),
         elsewhere = rawir::patternSet({0x22}, {}, 0);
    a->getPatternMatcher(2)->setPatternSet(low);
    a->getPatternMatcher(8)->setPatternSet(high);
    b->getPatternMatcher(9)->setPatternSet(elsewhere);
    manager->addRemoteSet(a);
    manager->addRemoteSet(b);
    manager->learningSet()->getPatternMatcher(12)->setPatternSet(rawir::patternSet({0x23}, {}, 0));
    auto search = [&](const pf::Ref<KRXRCButtonPatternSet>& p, bool learning, const KRXRemoteSet* excluded) {
        return manager->findPatternInActiveSetsIncludeLearningSetExcludeExtendedRemoteSetExcludeRange(*p, learning, excluded, 6, 10);
    };
    EXPECT_EQ(search(high, false, a.get()), -1);
    EXPECT_EQ(search(high, false, b.get()), 8);
    EXPECT_EQ(search(low, false, a.get()), 2);
    EXPECT_EQ(search(elsewhere, false, a.get()), 9);
    // 0x23 sits in slot 12 of the learning set and is found only when the flag includes that set.
    EXPECT_EQ(search(manager->learningSet()->getPatternSet(12), true, a.get()), 12);
    EXPECT_EQ(search(manager->learningSet()->getPatternSet(12), false, a.get()), -1);
    EXPECT_EQ(manager->findPatternInActiveSets(*high), 8);
    EXPECT_EQ(manager->findIdenticalActiveRemoteSet(*oneShotSet(9, 0x22)), b);
}

// Kind 7 ignores bit 0x800, so 0x1800 counts as 0x1000; kind 8 ignores bit 0x40000, so 0x41000
// does too. With the values swapped between the kinds, or 0x1800 under kind 9, the bit stays and
// nothing matches.
TEST_F(KRXRCManagerTest, ToggleBitsAreMaskedByTheRemotesKind) {
    manager->addRemoteSet(oneShotSet(1, 0x1000));
    struct Case {
        uint32_t value;
        uint64_t kind;
        bool recognised;
    };
    const Case cases[] = {
        {0x1000, 0, true}, {0x1800, 7ull << 32, true}, {0x41000, 8ull << 32, true},
        {0x1800, 8ull << 32, false}, {0x41000, 7ull << 32, false}, {0x1800, 9ull << 32, false},
    };
    for (const auto& c : cases) {
        // A raw code is consumed whether or not a remote knows it, so recognition shows in the
        // posted events. Reading them also empties the record for the next row.
        EXPECT_TRUE(manager->processEvent(rawir::raw(c.value, c.kind)));
        EXPECT_EQ(!posted().empty(), c.recognised) << std::hex << c.value << " " << c.kind;
    }
}

TEST_F(KRXRCManagerTest, StoredRemotesAreReadDefensively) {
    auto good = oneShotSet(0, 0x30, "Den")->encodeToDictionary();
    // One entry that is no dictionary and two copies of the same set must come out as a single
    // remote.
    auto stored = pf::Value::dictionary({{"[0]", "not a set"}, {"[1]", good}, {"[7]", good}});
    ASSERT_TRUE(pf::createDirectory(KRXRCManager::activeRemotesPath().substr(0, KRXRCManager::activeRemotesPath().rfind('/')), true));
    ASSERT_TRUE(pf::writePropertyListToFile(stored, KRXRCManager::activeRemotesPath(), pf::PropertyListFormat::Binary));
    makeManager();
    ASSERT_EQ(manager->remoteSets().size(), 1u);
    EXPECT_EQ(manager->remoteSets()[0]->name(), "Den");
    // Rewritten as what was read.
    EXPECT_EQ(storedRemotes().count(), 1u);

    // The top level has to be a dictionary; the same good set inside an array is not loaded.
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::array({good}), KRXRCManager::activeRemotesPath(),
                                            pf::PropertyListFormat::XML));
    makeManager();
    EXPECT_TRUE(manager->remoteSets().empty());
}

TEST_F(KRXRCManagerTest, AFailedWriteKeepsTheStoredRemotesAndIsLogged) {
    manager->addRemoteSet(oneShotSet(0, 0x40, "Den"));
    LogRecorder log(kKRXSystemLog);
    for (auto operation : {pf::FileOperation::Write, pf::FileOperation::Sync, pf::FileOperation::Rename}) {
        pf::setFileFaultForTesting(operation, 1);
        // A failed save does not undo the addition: Attic stays in memory until the end of the
        // round.
        manager->addRemoteSet(oneShotSet(0, 0x41, "Attic"));
        pf::clearFileFaultsForTesting();
        auto stored = storedRemotes();
        EXPECT_EQ(stored.count(), 1u) << int(operation);
        EXPECT_EQ(stored["[0]"]["Name"], pf::Value("Den")) << int(operation);
        // The fault is cleared by now, so this save succeeds and the next round starts with Den
        // alone, in memory and on disk.
        manager->removeRemoteSet(manager->remoteSets().back());
    }
    EXPECT_EQ(log.messagesStartingWith("Could not write").size(), 3u);
}

TEST_F(KRXRCManagerTest, LearnedButtonsGoIntoAnotherSetAndThePlayButtonAlone) {
    auto den = oneShotSet(0, 0x50, "Den");
    manager->addRemoteSet(den);
    learn(8, kTVDown);
    manager->applyCaptureToPlayButtonOnly();
    auto learning = manager->learningSet();
    EXPECT_EQ(learning->getPatternSet(6), manager->capturedPatternSet());
    manager->endLearn();
    // Works after endLearn(), which keeps the learned buttons. The range 6, 3 covers Play in slot
    // 6 and Stop in slot 8 but not slot 0, so Up keeps 0x50.
    manager->applyLearnedButtonsToSetButtons(den, 6, 3);
    EXPECT_TRUE(den->custom());
    auto stored = storedRemotes()["[0]"]["CodePatterns"];
    EXPECT_EQ(stored["Play"]["CommandPattern"]["[0]"].intValue(), int32_t(kTVDown));
    EXPECT_EQ(stored["Stop"]["CommandPattern"]["[0]"].intValue(), int32_t(kTVDown));
    EXPECT_EQ(stored["Up"]["CommandPattern"]["[0]"].intValue(), 0x50);

    // A temporary set is recognised without being stored.
    auto temporary = oneShotSet(2, 0x60);
    manager->setTemporaryActiveSet(temporary);
    EXPECT_EQ(manager->temporaryActiveSet(), temporary);
    EXPECT_TRUE(manager->processEvent(rawir::raw(0x60)));
    EXPECT_EQ(posted(), (std::vector<std::string>{named(kGXRemoteLeftButton, 1), named(kGXRemoteLeftButton, 0)}));
    EXPECT_EQ(storedRemotes().count(), 1u);
}

// The capture is used after the lock is let go; an endLearn from another thread then must not
// free it under the event being added.
TEST_F(KRXRCManagerTest, ACaptureOutlivesAnEndLearnFromAnotherThread) {
    manager->startLearn();
    wait(0.35);
    ASSERT_EQ(manager->state(), KRXRCManager::LearningCapturing);
    for (int i = 0; i < 200; ++i) {
        // The async policy forces a second thread. With the default policy the call could be
        // deferred to get() and run on this thread, leaving no race to test.
        auto ended = std::async(std::launch::async, [&] { manager->endLearn(); });
        manager->processEvent(rawir::raw(kTVDown, kTVKind));
        // Waits for the other thread before starting again; otherwise a late endLearn() could
        // cancel the next session.
        ended.get();
        manager->startLearn();
        wait(0.31);
    }
    EXPECT_EQ(manager->state(), KRXRCManager::LearningCapturing);
}

}  // namespace
