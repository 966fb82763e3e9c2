/*
 * Feeds raw infrared codes to remote sets on a hand-moved clock and compares the button events
 * that reach a recording application. A code goes in through processEvent, the matcher of a
 * learned slot recognises it, and the resulting events collect in the application until posted()
 * takes them. Releases and holds depend on time, so wait() must both advance the clock and run the
 * loop before such events can be read. Other tests cover the stored dictionary, the comparison and
 * copying of learned buttons, and codes that carry another remote's pairing.
 */
#include "sharing/remotes/KRXRCPatternMatcher.h"
#include "sharing/remotes/KRXRemoteSet.h"
#include "tests/sharing/remotes/RawInfraredTestSupport.h"
#include "tests/ui/doubles/RecordingApplication.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

namespace {

// Slot i learns command 0x100 + i and repeat 0x200 + i, 100 ms apart.
pf::Ref<KRXRemoteSet> learnedSet(std::initializer_list<int> slots) {
    // Slot 4, for example, learns command 0x104 and repeat 0x204. The 0.15 s limit leaves room for
    // repeats sent every 0.1 s and still lets a press end within the 0.2 s waits below.
    auto set = pf::make<KRXRemoteSet>();
    for (int slot : slots)
        set->getPatternMatcher(slot)->setPatternSet(
            rawir::patternSet({uint32_t(0x100 + slot)}, {uint32_t(0x200 + slot)}, 0.15));
    return set;
}

// Time stands still between calls to wait(), so a test decides exactly which repeats arrive before
// a press runs out. The clock is declared first and therefore outlives the application.
class KRXRemoteSetTest : public testing::Test {
protected:
    void wait(double seconds) { rawir::wait(clock, seconds); }
    // Taking the events also empties the record, so each comparison sees just what was posted
    // since the previous one.
    std::vector<std::string> posted() { return rawir::takePosted(application); }
    static std::string named(int32_t action, int value) { return rawir::named(action, value); }
    ManualClockScope clock;
    RecordingApplication application;
};

TEST_F(KRXRemoteSetTest, EachSlotPostsItsButtonsEvents) {
    struct Case {
        int slot;
        const char* key;
        std::vector<std::string> shortPress;  // a press released before the hold
        std::vector<std::string> held;        // what a press held past 1 s posts while held
    };
    // Three kinds of slot show up here: directions, rewind and fast forward post 1 on press and 0
    // on release; slots 4, 5 and 15 post a different action when held; the others post a single
    // event however long the press lasts.
    const Case cases[] = {
        {0, "Up", {named(kGXRemoteUpButton, 1), named(kGXRemoteUpButton, 0)}, {named(kGXRemoteUpButton, 1)}},
        {1, "Down", {named(kGXRemoteDownButton, 1), named(kGXRemoteDownButton, 0)}, {named(kGXRemoteDownButton, 1)}},
        {2, "Left", {named(kGXRemoteLeftButton, 1), named(kGXRemoteLeftButton, 0)}, {named(kGXRemoteLeftButton, 1)}},
        {3, "Right", {named(kGXRemoteRightButton, 1), named(kGXRemoteRightButton, 0)}, {named(kGXRemoteRightButton, 1)}},
        {4, "PlaySelect", {named(kGXRemotePlayPauseSelectButton, 1)}, {named(kGXRemoteContextMenu, 1)}},
        {5, "Menu", {named(kGXRemoteMenuButton, 1)}, {named(kGXRemoteTopMenuButton, 1)}},
        {6, "Play", {named(kGXRemotePlay, 1)}, {named(kGXRemotePlay, 1)}},
        {7, "Pause", {named(kGXRemotePause, 1)}, {named(kGXRemotePause, 1)}},
        {8, "Stop", {named(kGXRemoteStop, 1)}, {named(kGXRemoteStop, 1)}},
        {9, "FastRewind", {named(kGXRemoteRewind, 1), named(kGXRemoteRewind, 0)}, {named(kGXRemoteRewind, 1)}},
        {10, "FastForward", {named(kGXRemoteFastForward, 1), named(kGXRemoteFastForward, 0)}, {named(kGXRemoteFastForward, 1)}},
        {11, "PreviousChapter", {named(kGXRemoteChapterBack, 1)}, {named(kGXRemoteChapterBack, 1)}},
        {12, "NextChapter", {named(kGXRemoteChapterAhead, 1)}, {named(kGXRemoteChapterAhead, 1)}},
        {13, "SkipBack", {named(kGXRemoteSkipBack, 1)}, {named(kGXRemoteSkipBack, 1)}},
        {14, "SkipAhead", {named(kGXRemoteSkipAhead, 1)}, {named(kGXRemoteSkipAhead, 1)}},
        {15, "PlayPause", {named(kGXRemotePlayPauseButton, 1)}, {named(kGXRemoteNowPlaying, 1)}},
    };
    for (const auto& c : cases) {
        auto set = learnedSet({c.slot});
        EXPECT_STREQ(KRXRemoteSet::slotKey(c.slot), c.key);
        EXPECT_EQ(set->processEvent(*rawir::raw(uint32_t(0x100 + c.slot))), kKRXRemoteSetEventConsumed) << c.key;
        // No repeat comes within 0.15 s, so after 0.2 s the press is over. That is what brings the
        // 0 event of a direction, and the short action of a slot that also has a held one.
        wait(0.2);
        EXPECT_EQ(posted(), c.shortPress) << c.key;

        EXPECT_EQ(set->processEvent(*rawir::raw(uint32_t(0x100 + c.slot))), kKRXRemoteSetEventConsumed) << c.key;
        // Eleven repeats 0.1 s apart keep the press alive for 1.1 s, just past the 1 s hold. The
        // events are compared before any further wait, so the release is not among them.
        for (int i = 0; i < 11; ++i) {
            wait(0.1);
            EXPECT_EQ(set->processEvent(*rawir::raw(uint32_t(0x200 + c.slot))), kKRXRemoteSetEventConsumed) << c.key;
        }
        EXPECT_EQ(posted(), c.held) << c.key;
        // Lets the held press end and discards what it posts, because the application is shared by
        // all cases and the next one must start from an empty record.
        wait(0.2);
        posted();
    }
    // With nothing learned, no slot can claim the code.
    EXPECT_EQ(learnedSet({})->processEvent(*rawir::raw(0x101)), kKRXRemoteSetEventNotRecognized);
}

TEST_F(KRXRemoteSetTest, StoredForms) {
    auto full = learnedSet({0, 1, 5, 15});
    full->setName("Den");
    full->setCustom(true);
    auto stored = full->encodeToDictionary();
    EXPECT_DOUBLE_EQ(stored["Version"].doubleValue(), 1.0);
    EXPECT_EQ(stored["Custom"], pf::Value(true));
    EXPECT_EQ(stored["Name"], pf::Value("Den"));
    EXPECT_EQ(stored["CodePatterns"].count(), 16u);
    // Slots that were never learned are written too, as an empty pattern set, which is why the
    // count is 16 although four buttons were learned.
    EXPECT_EQ(stored["CodePatterns"]["Stop"], pf::make<KRXRCButtonPatternSet>()->encodeToDictionary());

    // Edits a copy, since the first case below still loads the untouched dictionary. The patterns
    // are likewise taken out, changed and put back under their key.
    auto withoutMenu = stored;
    withoutMenu.mutableDictionary().erase("Name");
    auto patterns = withoutMenu["CodePatterns"];
    patterns.removeObjectForKey("Menu");
    withoutMenu.setObjectForKey(patterns, "CodePatterns");

    struct Case {
        const char* name;
        pf::Value stored;
        std::string loadedName;
        bool custom;
        std::vector<int> learned;
    };
    // A missing or wrongly typed entry falls back by itself instead of failing the load: the name
    // becomes "Active Set", Custom becomes false, and a missing pattern leaves its slot unlearned.
    const Case cases[] = {
        {"as written", stored, "Den", true, {0, 1, 5, 15}},
        {"no name, no Menu", withoutMenu, "Active Set", true, {0, 1, 15}},
        {"wrong types", pf::Value::dictionary({{"Name", 5}, {"Custom", "yes"}, {"CodePatterns", "x"}}), "Active Set", false, {}},
    };
    for (const auto& c : cases) {
        auto set = KRXRemoteSet::initWithDictionary(c.stored);
        ASSERT_TRUE(set) << c.name;
        EXPECT_EQ(set->name(), c.loadedName) << c.name;
        EXPECT_EQ(set->custom(), c.custom) << c.name;
        std::vector<int> learned;
        for (int i = 0; i < KRXRemoteSet::kSlotCount; ++i)
            if (set->getPatternSet(i)->isValid()) learned.push_back(i);
        EXPECT_EQ(learned, c.learned) << c.name;
        // The fallback name is written out like a given one, whereas a newly made set that was
        // never named has no Name entry at all.
        EXPECT_EQ(set->encodeToDictionary()["Name"], pf::Value(c.loadedName)) << c.name;
    }
    EXPECT_TRUE(KRXRemoteSet::initWithDictionary(stored)->getPatternSet(15)->isEqual(*full->getPatternSet(15)));
    // Only a value that is no dictionary at all makes loading fail.
    EXPECT_FALSE(KRXRemoteSet::initWithDictionary(pf::Value("set")));
    EXPECT_FALSE(pf::make<KRXRemoteSet>()->encodeToDictionary().containsKey("Name"));
}

TEST_F(KRXRemoteSetTest, SetsAreEqualWhenTheyShareOneLearnedButton) {
    // The two sets have slot 8 in common and differ in slots 0 and 1, so one shared button is
    // enough for equality.
    auto a = learnedSet({0, 8});
    auto b = pf::make<KRXRemoteSet>();
    b->getPatternMatcher(8)->setPatternSet(a->getPatternSet(8));
    b->getPatternMatcher(1)->setPatternSet(rawir::patternSet({0x999}, {0x998}, 0.15));
    EXPECT_TRUE(a->isEqual(*b));
    // Two sets without learned buttons are not equal: matching empty slots do not count as a
    // shared button.
    EXPECT_FALSE(pf::make<KRXRemoteSet>()->isEqual(*pf::make<KRXRemoteSet>()));
    // The result is the slot index of the match, or -1 when no slot holds that pattern.
    EXPECT_EQ(b->findIdenticalButtonPattern(*a->getPatternSet(8)), 8);
    EXPECT_EQ(b->findIdenticalButtonPattern(*a->getPatternSet(0)), -1);
    EXPECT_FALSE(a->hasExtendedSet());
    EXPECT_TRUE(learnedSet({6})->hasExtendedSet());

    auto c = pf::make<KRXRemoteSet>();
    // Slot 0 of the source lies outside the requested range and stays unlearned in the target,
    // while slot 8 lies inside and is taken over.
    c->applyLearnedButtonsToSet(*a, 6, 10);
    EXPECT_FALSE(c->getPatternSet(0)->isValid());
    EXPECT_EQ(c->getPatternSet(8), a->getPatternSet(8));
}

TEST_F(KRXRemoteSetTest, APressOfOneButtonReleasesTheOtherFirst) {
    auto set = learnedSet({0, 1});
    set->processEvent(*rawir::raw(0x100));
    // After 50 ms the first press is still within its 150 ms limit, so the Up release can only
    // come from the arrival of the Down code, and it must precede the Down press.
    wait(0.05);
    set->processEvent(*rawir::raw(0x101));
    EXPECT_EQ(posted(), (std::vector<std::string>{named(kGXRemoteUpButton, 1), named(kGXRemoteUpButton, 0),
                                                  named(kGXRemoteDownButton, 1)}));
}

TEST_F(KRXRemoteSetTest, ACodeOfAnotherPairedRemoteEndsTheWalk) {
    auto set = pf::make<KRXRemoteSet>();
    set->getPatternMatcher(3)->setPatternSet(rawir::patternSet({0x1300}, {0x2300}, 0.15));
    // The low byte tells remotes apart: 0x2305 & 0xFF is 0x05, the paired value, and 0x2306 & 0xFF
    // is 0x06. Under 0xFFFF7F00 both codes reduce to 0x2300, the repeat code of slot 3; from the
    // paired remote it is not recognized here, as no command came before it.
    set->setPairingInfo(0x05, 0xFF, 0xFFFF7F00);
    EXPECT_EQ(set->processEvent(*rawir::raw(0x2305)), kKRXRemoteSetEventNotRecognized);
    EXPECT_EQ(set->processEvent(*rawir::raw(0x2306)), kKRXRemoteSetEventFromOtherRemote);
    // Slot 0, unfiltered, takes the very code first; slot 3 still reports the other remote.
    set->getPatternMatcher(0)->setPatternSet(rawir::patternSet({0x2306}, {}, 0));
    set->getPatternMatcher(0)->setPairingInfo(0, 0, 0);
    EXPECT_EQ(set->processEvent(*rawir::raw(0x2306)), kKRXRemoteSetEventFromOtherRemote);
    // The return value does not tell whether anything was posted: slot 0 acted on the code
    // although the call reported another remote. The clock has not moved, so both press and
    // release went out during the call.
    EXPECT_EQ(posted(), (std::vector<std::string>{named(kGXRemoteUpButton, 1), named(kGXRemoteUpButton, 0)}));
}

}  // namespace
