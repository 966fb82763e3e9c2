/*
 * Runs store commands through a context against a local fake store and checks what comes back by
 * two routes: the callbacks kept by the recorder, and the dialog action names that the performer
 * set in SetUp appends to `performed`. A command only starts when the call returns 0, so each test
 * then pumps with runUntil until the finishing callback, kind 8, is recorded, and only afterwards
 * looks at its words and values.
 */
#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/store/MusicStore.h"
#include "tests/mediacore/support/ContextFixture.h"
#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

// The context's store commands against the fake store on 127.0.0.1.
class LMContextStore : public mctest::ContextFixtureT<FakeStoreTest> {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        MusicStoreSetDialogActionPerformer([this](MusicStore*, MusicStoreRequest*, const pf::Value& action) {
            performed.push_back(action["name"].stringValue());
        });
    }
    // The performer captures `this`, so it must be gone before the fixture is destroyed.
    void TearDown() override { MusicStoreSetDialogActionPerformer(nullptr); }
    bool hasKind(uintptr_t kind) {
        for (uintptr_t k : recorder().kinds())
            if (k == kind) return true;
        return false;
    }
    std::vector<std::string> performed;
};

}  // namespace

TEST_F(LMContextStore, AReplyWithADialogAsksTheShellBeforeTheCommandFinishes) {
    create();
    recorder().dialogAnswer = 0;
    ASSERT_EQ(LMContextRunStoreCommand(context, store.url("/dialog").c_str(), "https://127.0.0.1/from"), 0);
    ASSERT_TRUE(runUntil([&] { return hasKind(8) && !performed.empty(); }, 30000));
    auto seen = recorder().seen();
    // Kind 9 carries the question and kind 8 the result, so this order proves the command waited
    // for the answer.
    ASSERT_EQ(recorder().kinds(), (std::vector<uintptr_t>{9, 8}));
    EXPECT_EQ(seen[0].values[2], pf::Value("Rent this movie?"));
    EXPECT_EQ(seen[0].values[4], pf::Value("Rent"));
    EXPECT_EQ(int32_t(seen[1].word(2)), 0);
    EXPECT_EQ(seen[1].values[0]["dialog"]["okButtonString"], pf::Value("Rent"));
    EXPECT_EQ(performed, (std::vector<std::string>{"ok"}));
}

TEST_F(LMContextStore, AFailedCommandReportsItsStatusWithoutAResult) {
    create();
    ASSERT_EQ(LMContextRunStoreCommand(context, store.url("/no-such-page").c_str(), ""), 0);
    ASSERT_TRUE(runUntil([&] { return hasKind(8); }, 30000));
    auto seen = recorder().seen();
    ASSERT_EQ(seen.size(), 1u);
    // The start still returned 0; the failure arrives only here.
    EXPECT_EQ(int32_t(seen[0].word(2)), kLMIOErr);
    EXPECT_TRUE(seen[0].values[0].isNull());
    EXPECT_TRUE(performed.empty());
}
