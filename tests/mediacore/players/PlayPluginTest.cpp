/*
 * Drives the plug-in registry and the choice of a plug-in through a fake plug-in that logs the
 * messages sent to it. A test adds rows, which become records in one linked list, then calls the
 * register, find or send functions and compares their status with the codes and parameter blocks
 * in the log. The list is reached without a context, so records left by one test would show up in
 * the next; the fixture therefore empties it after each test. Tests clear the log before the call
 * they examine, so that earlier messages are not counted.
 */
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/players/LMPlayPluginMessages.h"
#include "mediacore/players/LMPlayRequest.h"
#include "mediacore/players/LMPlayerPlugins.h"
#include "mediacore/players/PlayerHandler.h"
#include "mediacore/runtime/LMPluginHost.h"

#include "tests/mediacore/support/ContextFixture.h"
#include "tests/mediacore/support/FakePlayPlugin.h"

#include <gtest/gtest.h>

#include <thread>

using mctest::FakePlayPlugin;
using mctest::FakePlayRow;

namespace {

// Builds the fake on the fixture's context, so create() has to run first. A test that stops in
// SetUp still goes through TearDown.
class PlayPluginTest : public mctest::ContextFixture {
protected:
    void SetUp() override {
        create();
        fake = std::make_unique<FakePlayPlugin>(context);
        ASSERT_NE(fake->hostEntry, nullptr);
    }
    // The fake is destroyed last because unregistering a record sends it 'clr ', so it must still
    // be there while the plug-ins close.
    void TearDown() override {
        cleanup();  // closes the plug-ins, so the registry is empty for the next test
        fake.reset();
    }
    // Walks the whole list, whoever owns the records, so a refused registration of another owner
    // would be noticed too.
    static int countRecords() {
        int n = 0;
        for (LMPlayPluginRecord* r = LMPlayerPluginGetFirst(); r; r = r->next) ++n;
        return n;
    }
    std::unique_ptr<FakePlayPlugin> fake;
};

TEST_F(PlayPluginTest, RegistrationChecksTheBlockAndTheNamesOfOtherOwners) {
    ASSERT_EQ(fake->add({"Seven", 7}), 0);
    EXPECT_EQ(fake->plugin->playerCount, 1);
    EXPECT_EQ(fake->heard("init").size(), 1u);
    EXPECT_EQ(fake->heard("init")[0]->params.init.version, 10u);
    EXPECT_EQ(fake->heard("init")[0]->params.init.subVersion, 9u);
    EXPECT_EQ(fake->add({"", 8}), kLMParamErr);  // no name
    EXPECT_EQ(fake->add({"Zero", 0}), kLMParamErr);
    EXPECT_EQ(fake->add({"Seven", 9}), 0);  // the same owner may reuse a name
    EXPECT_EQ(fake->plugin->playerCount, 2);

    // Another owner may reuse neither the name nor the index.
    LMPlugin* other = nullptr;
    ASSERT_EQ(LMPluginRegisterBuiltIn(context, [](LMFourCharCode, void*, void*) { return OSStatus(0); }, &other, false), 0);
    LMPluginRequestBlock block{};
    // The name is a counted string: byte 0 holds the length and the letters follow without a
    // terminator.
    block.name[0] = 5;
    std::memcpy(block.name + 1, "Seven", 5);
    block.player.pluginIndex = 12;
    block.player.entry = [](LMFourCharCode, void*, void*) { return OSStatus(0); };
    // Index 12 is free, so the name "Seven" alone causes this refusal.
    EXPECT_EQ(LMPlayerPluginRegister(other, &block), kLMParamErr);
    // "Other" also has five letters, so the length byte stays valid. The name is now free and
    // index 7 is the one conflict left.
    std::memcpy(block.name + 1, "Other", 5);
    block.player.pluginIndex = 7;
    EXPECT_EQ(LMPlayerPluginRegister(other, &block), kLMParamErr);
    EXPECT_EQ(LMPlayerPluginRegister(nullptr, &block), kLMParamErr);  // no owner: every match refuses

    // The wrong version.
    block.player.pluginIndex = 12;
    // Name and index are both free at this point, which leaves the version as the reason for the
    // refusal.
    block.header.version = 9;
    EXPECT_EQ(LMPlayerPluginRegister(other, &block), kLMParamErr);
    // Both records belong to the fake: none of the refused registrations left one behind.
    EXPECT_EQ(countRecords(), 2);
}

TEST_F(PlayPluginTest, AFailedInitLeavesNoRecordAndUnregisteringClearsInListOrder) {
    FakePlayRow failing{"Fails", 5};
    // The row answers 'init' with -36. Registration must hand that status back and undo itself, so
    // neither the list nor the owner's count may show index 5.
    failing.statuses["init"] = -36;
    EXPECT_EQ(fake->add(failing), -36);
    EXPECT_EQ(countRecords(), 0);
    EXPECT_EQ(fake->plugin->playerCount, 0);
    EXPECT_EQ(LMPlayerPluginFindByIndex(5, nullptr), nullptr);

    ASSERT_EQ(fake->add({"A", 7}), 0);
    ASSERT_EQ(fake->add({"B", 3}), 0);
    EXPECT_EQ(LMPlayerPluginFindByIndex(3, nullptr)->name[1], 'B');
    EXPECT_EQ(LMPlayerPluginFindByIndex(3, fake->plugin), nullptr);  // its owner excluded
    // Drops the 'init' messages, so the codes compared below come from unregistering alone.
    fake->log.clear();
    LMPlayerPluginsUnregisterOwner(fake->plugin);
    ASSERT_EQ(fake->codes(), (std::vector<std::string>{"clr ", "clr "}));
    // 7 comes before 3 because the list keeps the order of registration and is not sorted by
    // index.
    EXPECT_EQ(fake->log[0].index, 7);
    EXPECT_EQ(fake->log[1].index, 3);
    EXPECT_EQ(fake->plugin->playerCount, 0);
    EXPECT_EQ(countRecords(), 0);
}

TEST_F(PlayPluginTest, SendChecksTheTagAndZeroFillsAMissingBlock) {
    ASSERT_EQ(fake->add({"A", 7}), 0);
    LMPlayPluginRecord* record = LMPlayerPluginFindByIndex(7, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(LMPlayerPluginSend(record, LMFourCC("paus"), nullptr), 0);
    const LMPlayPluginParams& sent = fake->log.back().params;
    EXPECT_TRUE(std::all_of(sent.bytes, sent.bytes + sizeof sent.bytes, [](uint8_t b) { return b == 0; }));
    // The tag is spoiled in a copy, so the registered record stays intact for the clean-up.
    LMPlayPluginRecord stranger = *record;
    stranger.tag = LMFourCC("plug");
    EXPECT_EQ(LMPlayerPluginSend(&stranger, LMFourCC("paus"), nullptr), kLMParamErr);
    EXPECT_EQ(LMPlayerPluginSend(nullptr, LMFourCC("paus"), nullptr), kLMParamErr);
}

TEST_F(PlayPluginTest, ChoiceAsksEachPassBitOfTheMaskInOrder) {
    ASSERT_EQ(fake->add({"Declines", 7}), 0);
    struct Case {
        uint32_t mask;
        std::vector<uint32_t> bits;
    };
    // Mask 0xA is 8 + 2, yet bit 1 is asked as well and first, giving 1, 2, 8. Mask 5 is 4 + 1 and
    // gives 1, 4, so bit 1 is not asked twice; mask 0 still asks it once.
    for (const Case& c : {Case{0xA, {1, 2, 8}}, Case{5, {1, 4}}, Case{0, {1}}, Case{1, {1}}}) {
        SCOPED_TRACE(c.mask);
        fake->log.clear();
        // A non-null start value shows that a failed search clears the output and does not merely
        // leave it alone.
        LMPlayPluginRecord* found = reinterpret_cast<LMPlayPluginRecord*>(1);
        EXPECT_EQ(LMPlayerPluginFind(c.mask, kLMLocationFILE, nullptr, 0, nullptr, 0, 0, &found), kLMParamErr);
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(fake->passBits(), c.bits);
    }
    // The block carries what the question is about.
    LMPlaySpec spec{};
    LMPlayPluginRecord* found = nullptr;
    fake->log.clear();
    (void)LMPlayerPluginFind(1, kLMLocationHTTP, &spec, 0, nullptr, 0x1FF, LMFourCC("MP3 "), &found);
    const LMPlayPluginCanParams& can = fake->heard("can ")[0]->params.can;
    EXPECT_EQ(can.kind, kLMLocationHTTP);
    EXPECT_EQ(can.spec, &spec);
    // 0x1FF went in and 0xFF arrives: the block carries the low eight bits of the options.
    EXPECT_EQ(can.openOptions, 0xFF);
    EXPECT_EQ(can.extensionCode, LMFourCC("MP3 "));
}

TEST_F(PlayPluginTest, ChoiceTakesTheFirstPluginThatReportsTheRequiredCapabilities) {
    FakePlayRow partial{"Partial", 7};
    partial.passBits = 1;
    partial.capabilities = 0x2;
    FakePlayRow full{"Full", 8};
    full.passBits = 1;
    full.capabilities = 0x6;
    ASSERT_EQ(fake->add(partial), 0);
    ASSERT_EQ(fake->add(full), 0);
    LMPlaySpec spec{}, required{};
    LMPlayPluginRecord* found = nullptr;
    // Both rows take pass 1, but 0x2 & 0x4 is 0 while 0x6 & 0x4 is 4. The search therefore goes on
    // past plug-in 7 and ends at 8, after one 'gtin' to each.
    ASSERT_EQ(LMPlayerPluginFind(1, kLMLocationFILE, &spec, 0x4, &required, 0, LMFourCC("MP3 "), &found), 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->pluginIndex, 8);
    ASSERT_EQ(fake->heard("gtin").size(), 2u);
    EXPECT_EQ(fake->heard("gtin")[1]->params.trackInfo.data, &required);
    EXPECT_EQ(fake->heard("gtin")[1]->params.trackInfo.valueB, LMFourCC("MP3 "));

    // Without required capabilities the first taker wins, with no 'gtin'.
    fake->log.clear();
    ASSERT_EQ(LMPlayerPluginFind(1, kLMLocationFILE, &spec, 0, nullptr, 0, 0, &found), 0);
    EXPECT_EQ(found->pluginIndex, 7);
    EXPECT_TRUE(fake->heard("gtin").empty());
    // Exactly one of the two: refused before anyone is asked.
    fake->log.clear();
    EXPECT_EQ(LMPlayerPluginFind(1, kLMLocationFILE, &spec, 0x4, nullptr, 0, 0, &found), kLMParamErr);
    EXPECT_EQ(LMPlayerPluginFind(1, kLMLocationFILE, &spec, 0, &required, 0, 0, &found), kLMParamErr);
    EXPECT_TRUE(fake->log.empty());
}

// Off the main thread the question goes out as 'pcan' and no 'gtin' follows. Capabilities then
// stay unknown, so a search that requires some fails even though this row's 0xF includes 0x4.
TEST_F(PlayPluginTest, APreemptiveThreadAsksPcanAndFindsNothingThatMustReportCapabilities) {
    FakePlayRow taker{"Takes", 7};
    taker.passBits = 1;
    taker.capabilities = 0xF;
    ASSERT_EQ(fake->add(taker), 0);
    LMPlaySpec spec{};
    // Starting at 1 proves that the thread really stored its results. The join comes before they
    // are read, so the captured references need no lock.
    OSStatus plain = 1, required = 1;
    int32_t plainIndex = 0;
    std::thread([&] {
        LMPlayPluginRecord* found = nullptr;
        plain = LMPlayerPluginFind(1, kLMLocationFILE, &spec, 0, nullptr, 0, 0, &found);
        plainIndex = found ? found->pluginIndex : 0;
        required = LMPlayerPluginFind(1, kLMLocationFILE, &spec, 0x4, &spec, 0, 0, &found);
    }).join();
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(plainIndex, 7);
    EXPECT_EQ(required, kLMParamErr);
    EXPECT_TRUE(fake->heard("can ").empty());
    // One 'pcan' for each search: the second one did ask the plug-in before it failed.
    EXPECT_EQ(fake->heard("pcan").size(), 2u);
    EXPECT_TRUE(fake->heard("gtin").empty());
}

}  // namespace
