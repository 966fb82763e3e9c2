/*
 * Drives the selection handlers directly with one control named "row" and checks two things: what
 * they answer and what they call. Answering true means the event was handled, false that it goes
 * on to someone else. The doubles record calls, played items and resumed downloads, so each test
 * compares a record with the answer. The first three tests bind member functions of a target
 * object, and the last one runs the media object handler against a player manager, an appliance
 * manager and the harness's sound record.
 */
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMainMenuSelectionHandler.h"
#include "ui/lists/GXMediaObjectButtonSelectionHandler.h"

#include "media/model/GXDownload.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "ui/core/appliances/GXApplianceManagerInterface.h"
#include "ui/core/controls/GXControl.h"

#include <gtest/gtest.h>

namespace {

// A screen's operations of every shape a handler may be bound to; records the calls.
class Target final : public pf::Object {
public:
    void plain() { calls.push_back("plain"); }
    // Puts the control's name in the record, which proves that the right control arrived, and
    // returns an answer the test can change.
    bool withControl(GXControl& control) {
        calls.push_back("control " + control.name());
        return answer;
    }
    int32_t number() {
        calls.push_back("number");
        // Nonzero as a whole number but zero in its lowest byte, so the result tells whether the
        // handler looks at the whole value or only at that byte.
        return 0x100;  // the lowest byte is 0
    }
    int64_t wide() {
        calls.push_back("wide");
        // Zero in every byte, so an answer of true cannot have come from the value itself.
        return 0;
    }

    std::vector<std::string> calls;
    bool answer = false;
};

// Makes itself the shared appliance manager for as long as it lives and clears the shared pointer
// when destroyed. It claims each item offered by returning true and keeps it for comparison.
class RecordingAppliances final : public GXApplianceManagerInterface {
public:
    RecordingAppliances() { setShared(this); }
    ~RecordingAppliances() override { setShared(nullptr); }
    std::optional<std::string> localizedStringsFileNameForApplianceIdentifier(const std::string&) override {
        return std::nullopt;
    }
    bool handlePlayUserInfo(const pf::Value& item, const pf::Value&) override {
        played.push_back(item);
        return true;
    }
    std::vector<pf::Value> played;
};

class RecordingDownload final : public pf::Object, public GXDownload {
public:
    int32_t downloadState() const override { return 0; }
    int32_t qualifiedDownloadState() const override { return 1; }
    void resume() override { ++resumed; }
    int resumed = 0;
};

// Describes the player class registered below: it takes films and songs. YouTube videos are not in
// the list, and the test sees such an item reach the appliances instead.
struct VideoTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::movie(), GXMediaType::song()}; }
    static constexpr bool multiple = false, video = true;
};

class SelectionHandlerScreen : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        control->setName("row");
    }
    // Created with the fixture, before SetUp runs; SetUp then gives it the name that the recorded
    // calls show.
    pf::Ref<GXControl> control = GXControl::control();
};

}  // namespace

TEST_F(SelectionHandlerScreen, InvocationsPassTheControlAndAnswerByTheirRules) {
    auto target = pf::make<Target>();
    struct Case {
        const char* what;
        pf::Ref<GXInvocationSelectionHandler> handler;
        bool useReturnValue;
        bool answer;
        const char* call;
    };
    // A generic lambda, because each member function pointer has its own type. The handler gets a
    // raw pointer, so the test's own reference must keep the target alive through the loop.
    auto make = [&](auto member) { return GXInvocationSelectionHandler::handlerWithTargetSelector(target.get(), member); };
    // The target's answer stays false throughout. The second row therefore shows that a false
    // result is ignored while the flag is off, and the third that the same result counts once it
    // is on.
    const Case cases[] = {
        {"no parameter: the control is not passed", make(&Target::plain), false, true, "plain"},
        {"a parameter receives the control", make(&Target::withControl), false, true, "control row"},
        {"its NO leaves the event", make(&Target::withControl), true, false, "control row"},
        {"no result still counts as handled", make(&Target::plain), true, true, "plain"},
        {"only the lowest byte of a short result", make(&Target::number), true, false, "number"},
        {"a wider result counts as handled", make(&Target::wide), true, true, "wide"},
    };
    for (const auto& c : cases) {
        // All cases share one target, so the record is emptied to hold just this case's call.
        target->calls.clear();
        c.handler->setUseInvocationReturnValue(c.useReturnValue);
        EXPECT_EQ(c.handler->handleSelectionForControl(*control), c.answer) << c.what;
        EXPECT_EQ(target->calls, std::vector<std::string>{c.call}) << c.what;
    }
}

TEST_F(SelectionHandlerScreen, AGoneTargetIsNotCalledAndAnswersNo) {
    auto target = pf::make<Target>();
    auto handler = GXInvocationSelectionHandler::handlerWithTargetSelector(target.get(), &Target::plain);
    auto both = GXInvocationSelectionAndPlayHandler::handlerWithTargetSelectionSelectorPlaySelector(
        target.get(), &Target::plain, &Target::withControl);
    ASSERT_TRUE(both);
    // With the result in use and the target answering true, Play is handled. The false answers
    // further down can then only come from the target being gone.
    target->answer = true;
    both->setUseInvocationReturnValue(true);
    EXPECT_TRUE(both->handlePlayForControl(*control));
    // Drops the only owning reference, which destroys the target. The handlers do not keep it
    // alive, and they must notice its absence instead of calling through a dangling pointer.
    target = nullptr;
    EXPECT_FALSE(handler->handleSelectionForControl(*control));
    EXPECT_FALSE(both->handleSelectionForControl(*control));
    EXPECT_FALSE(both->handlePlayForControl(*control));

    // A missing invocation yields no handler at all. For the two-way handler a valid selection
    // invocation is not enough: without the play one, creation fails too.
    EXPECT_FALSE(GXInvocationSelectionHandler::initWithInvocation(nullptr));
    auto alone = pf::make<Target>();
    EXPECT_FALSE(GXInvocationSelectionAndPlayHandler::initWithSelectionInvocationPlayInvocation(
        GXInvocation::invocationWithTargetSelector(alone.get(), &Target::plain), nullptr));
}

TEST_F(SelectionHandlerScreen, TheMainMenuWrapperPlaysOnlyThroughAHandlerThatPlays) {
    auto target = pf::make<Target>();
    auto plain = GXMainMenuSelectionHandler::handlerWithHandler(pf::IRef<GXSelectionHandler>(
        GXInvocationSelectionHandler::handlerWithTargetSelector(target.get(), &Target::plain)));
    EXPECT_TRUE(plain->handleSelectionForControl(*control));
    // The wrapped handler has no play operation, so the wrapper declines Play although it handled
    // the selection just before.
    EXPECT_FALSE(plain->handlePlayForControl(*control)) << "falls through to the shell";
    auto both = GXMainMenuSelectionHandler::handlerWithHandler(
        pf::IRef<GXSelectionHandler>(GXInvocationSelectionAndPlayHandler::handlerWithTargetSelectionSelectorPlaySelector(
            target.get(), &Target::plain, &Target::withControl)));
    // Removes the call left by the selection above, so that the comparison sees only Play.
    target->calls.clear();
    // The target answers false here, yet Play counts as handled, since use of the return value was
    // not switched on.
    EXPECT_TRUE(both->handlePlayForControl(*control));
    EXPECT_EQ(target->calls, std::vector<std::string>{"control row"});
    // A wrapper around no handler can still be made and called; it declines the selection.
    EXPECT_FALSE(GXMainMenuSelectionHandler::handlerWithHandler(nullptr)->handleSelectionForControl(*control));
}

TEST_F(SelectionHandlerScreen, MediaObjectsArePlayedOrTheirDownloadsResumed) {
    MainStackScope mainStack;
    MusicSettings settings;
    ManagerScope scope;
    scope.manager->registerPlayerClass<TaggedPlayer<VideoTag>>();
    RecordingAppliances appliances;
    auto handler = pf::make<GXMediaObjectButtonSelectionHandler>();

    control->setObject(pf::Value(pf::Ref<pf::Object>(pf::make<PlayableAsset>(GXMediaType::movie()))));
    ui().clearRecords();
    EXPECT_TRUE(handler->handleSelectionForControl(*control));
    // The sound and the presentation are looked at only after the queued work has run.
    ui().runUntilIdle();
    EXPECT_EQ(ui().soundsPlayed(), std::vector<int32_t>{1});
    ASSERT_EQ(scope.controllers.size(), 1u) << "the movie is presented";
    // The playback screen keeps interface sounds off while it is up: back from it for the rest.
    scope.takeScreensDown();
    ui().runUntilIdle();

    auto video = pf::make<PlayableAsset>(GXMediaType::ytVideo());
    control->setObject(pf::Value(pf::Ref<pf::Object>(video)));
    EXPECT_TRUE(handler->handlePlayForControl(*control));
    ASSERT_EQ(appliances.played.size(), 1u) << "a YouTube video goes to the appliances";
    // Compares identity, not equality: the appliances receive the same object that was set on the
    // control.
    EXPECT_EQ(appliances.played[0].objectValue().get(), video.get());

    control->setObject(pf::Value("neither"));
    ui().clearRecords();
    EXPECT_FALSE(handler->handlePlayForControl(*control));
    ui().runUntilIdle();
    EXPECT_EQ(ui().soundsPlayed(), std::vector<int32_t>{1}) << "the click plays all the same";

    // From here the handler resumes downloads instead of playing. An object that is no download is
    // declined without a click, unlike in the playing mode above.
    handler->setSelectionHandlerType(1);
    ui().clearRecords();
    EXPECT_FALSE(handler->handleSelectionForControl(*control)) << "not a download";
    ui().runUntilIdle();
    EXPECT_TRUE(ui().soundsPlayed().empty());
    auto download = pf::make<RecordingDownload>();
    control->setObject(pf::Value(pf::Ref<pf::Object>(download)));
    EXPECT_TRUE(handler->handleSelectionForControl(*control));
    ui().runUntilIdle();
    EXPECT_EQ(download->resumed, 1);
    // The record was cleared before the declined attempt, so the single click belongs to the
    // resumed download.
    EXPECT_EQ(ui().soundsPlayed(), std::vector<int32_t>{1});
    // The control still holds a valid download, so it is the unknown type alone that makes the
    // handler decline.
    handler->setSelectionHandlerType(7);
    EXPECT_FALSE(handler->handleSelectionForControl(*control));
}
