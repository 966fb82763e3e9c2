/*
 * Checks how the message service turns one message object into a finished message, calling its
 * loading method directly and without a list or state machine around it. Pictures come from a
 * local art server that counts requests and can hold an answer back, so the tests see which
 * pictures were asked for as well as the result. The completion handler must answer once, with a
 * message on success and none on failure. The image managers are reset between rounds, since a
 * picture kept from an earlier round would change the counts.
 */
#include "platform/services/KRXImage.h"
#include "system/messages/KRXMessage.h"
#include "system/messages/KRXMessageService.h"

#include "platform/foundation/DispatchQueue.h"
#include "tests/support/JumpingClock.h"
#include "tests/system/messages/MessagesFixture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using messagestest::MessagesTest;
using V = pf::Value;

class KRXMessageBuildingTest : public MessagesTest {
protected:
    // The handler writes `success` and `message` before it raises `calls`, and build() waits on
    // `calls` before the test reads them. The atomic counter is what makes the two plain fields
    // visible to the reading thread, so it has to be raised last.
    struct Built {
        std::atomic<int> calls{0};
        bool success = false;
        pf::Ref<KRXMessage> message;
    };
    // Builds the message object and waits for its one answer.
    void build(const V& object, Built& built) {
        // The handler refers to `built`, which the caller has to keep alive until the answer has
        // come. The result is passed back this way because gtest's ASSERT macros need a function
        // returning void.
        service->_loadMessageWithCompletionHandler(object, [&built](bool success, pf::Ref<KRXMessage> message) {
            built.success = success;
            built.message = message;
            ++built.calls;
        });
        ASSERT_TRUE(spinMainUntil([&] { return built.calls.load() > 0; }));
        // Runs the main loop a little longer so that a second answer, if there were one, would be
        // counted before the check.
        pf::RunLoop::main()->runOnce(0.05);
        EXPECT_EQ(built.calls.load(), 1);
    }
    // Takes just the members a case names, so an entry can lack its title, body or image. Note
    // that setObjectForKey wants the value first and the key second.
    V entryWith(std::initializer_list<std::pair<std::string, V>> members) {
        V e = V::dictionary();
        for (const auto& [key, value] : members) e.setObjectForKey(value, key);
        return e;
    }
};

TEST_F(KRXMessageBuildingTest, BuildsOnlyCompleteMessagesAfterLoadingTheirPictures) {
    makeService();
    const V a = V(art.url("/a.png")), b = V(art.url("/b.png")), missing = V(art.url("/none.png"));
    // `loads` lists how many new requests each path must receive during the case. An empty list
    // means that requests are not checked.
    struct Case {
        const char* name;
        V entries;  // null: no "entries"
        bool success;
        std::vector<std::pair<const char*, size_t>> loads;
    };
    // All of these fail, but they differ in what was asked for. An entry with a picture has it
    // requested even when its title is missing or a neighbour is no object. One failing picture
    // among three does not keep the others from being requested.
    const Case cases[] = {
        {"no entries", V(), false, {{"/a.png", 0}}},
        {"empty entries", V::array(), false, {{"/a.png", 0}}},
        {"only entry without image", V::array({entryWith({{"title", "t"}, {"body", "b"}})}), false, {{"/a.png", 0}}},
        {"entry without title", V::array({entryWith({{"body", "b"}, {"image", a}})}), false, {{"/a.png", 1}}},
        {"an entry that is no object", V::array({entryWith({{"title", "t"}, {"body", "b"}, {"image", a}}), V("page")}),
         false, {{"/a.png", 1}}},
        {"one picture fails among three",
         V::array({entryWith({{"title", "1"}, {"body", "b"}, {"image", a}}),
                   entryWith({{"title", "2"}, {"body", "b"}, {"image", missing}}),
                   entryWith({{"title", "3"}, {"body", "b"}, {"image", b}})}),
         false, {{"/a.png", 1}, {"/none.png", 1}, {"/b.png", 1}}},
        {"a picture not on the web", V::array({entryWith({{"title", "t"}, {"body", "b"}, {"image", "ftp://127.0.0.1/a.png"}})}),
         false, {}},
        {"a picture in the box", V::array({entryWith({{"title", "t"}, {"body", "b"}, {"image", "file:///etc/passwd"}})}), false, {}},
    };
    for (const auto& c : cases) {
        // Without this, a picture loaded for an earlier case could be served from memory, and
        // /a.png would show 0 new requests where 1 is expected.
        GXImageManager::_resetSharedManagersForTesting();
        // The server's counts run on across cases, so the expected numbers are differences from
        // these. The order /a.png, /none.png, /b.png must match the index chosen further down.
        const size_t before[] = {art.requestsFor("/a.png"), art.requestsFor("/none.png"), art.requestsFor("/b.png")};
        V object = V::dictionary({{"id", c.name}, {"title", "T"}});
        // A null value leaves the key out altogether, which is a different case from an empty
        // array.
        if (!c.entries.isNull()) object.setObjectForKey(c.entries, "entries");
        Built built;
        build(object, built);
        EXPECT_EQ(built.success, c.success) << c.name;
        EXPECT_FALSE(built.message) << c.name;
        for (const auto& [path, count] : c.loads) {
            size_t index = std::string(path) == "/a.png" ? 0 : std::string(path) == "/none.png" ? 1 : 2;
            EXPECT_EQ(art.requestsFor(path) - before[index], count) << c.name << " " << path;
        }
    }
}

// A picture that never answers fails its message a minute of monotonic time after the build
// began: the wall date set forward ends the wait no sooner, set back no later.
TEST_F(KRXMessageBuildingTest, APictureThatNeverAnswersFailsItsMessageAfterAMinuteWhateverTheWallDate) {
    makeService();
    // A picture of its own for each round: the last round's download, given up on by its own
    // time-out a moment later, must not answer this round's.
    art.hold("/slow-forward.png");
    art.hold("/slow-back.png");
    SystemClockBack back;
    auto clock = JumpingClock::continuingCurrent();
    // Whatever the queues' timers had due by now has fired once a timer due now has.
    auto timersCaughtUp = [] {
        // A local can be captured by reference here because the function waits for the block
        // before it returns.
        std::atomic<bool> ran{false};
        pf::DispatchQueue::serial("probe")->after(0, [&ran] { ran = true; });
        return spinMainUntil([&ran] { return ran.load(); });
    };
    // An hour either way is far more than the minute being measured. A wait tied to the wall date
    // would end at once after the first jump and about an hour late after the second.
    for (double jump : {3600.0, -3600.0}) {
        SCOPED_TRACE(jump);
        GXImageManager::_resetSharedManagersForTesting();
        const std::string path = jump > 0 ? "/slow-forward.png" : "/slow-back.png";
        const size_t asked = art.requestsFor(path);
        std::atomic<int> calls{0};
        // Starts as true, so that reading false later shows the handler wrote it.
        std::atomic<bool> success{true};
        std::atomic<double> answeredAt{0};
        const double began = clock->uptime();
        V object = V::dictionary({{"id", "slow"}, {"title", "T"}, {"entries", V::array({entry("slow", path)})}});
        service->_loadMessageWithCompletionHandler(object, [&](bool ok, pf::Ref<KRXMessage>) {
            // Taken inside the handler, so the exact comparison with began + 60 does not depend on
            // when the main loop notices the answer.
            answeredAt = pf::Clock::currentUptime();
            success = ok;
            ++calls;
        });
        // The clock may move only once the picture has been requested. Before that the build might
        // not have started its wait.
        ASSERT_TRUE(spinMainUntil([&] { return art.requestsFor(path) == asked + 1; }));
        clock->jumpWallDate(jump);
        ASSERT_TRUE(timersCaughtUp());
        // The minute is split into 59 seconds and 1. An answer coming too early would carry the
        // time began + 59 and fail the exact comparison below.
        clock->advance(59);
        ASSERT_TRUE(timersCaughtUp());
        clock->advance(1);
        ASSERT_TRUE(spinMainUntil([&] { return calls.load() > 0; }));
        EXPECT_EQ(answeredAt.load(), began + 60);
        EXPECT_FALSE(success.load());
        // Gives timers that are due a last chance to fire, so a second answer would be counted.
        ASSERT_TRUE(timersCaughtUp());
        EXPECT_EQ(calls.load(), 1);
    }
}

TEST_F(KRXMessageBuildingTest, EntriesKeepTheirOrderAndShareARepeatedPicture) {
    makeService();
    const V a = V(art.url("/a.png"));
    // The object has no title, which does not stop the build: the message succeeds and its title
    // stays unset. A missing title in an entry, by contrast, fails the whole message.
    V object = V::dictionary({{"id", "m"},
                              {"entries", V::array({entryWith({{"title", "1"}, {"body", "one"}, {"image", a}}),
                                                    entryWith({{"title", "2"}, {"body", "two"}, {"image", a}})})}});
    Built built;
    build(object, built);
    ASSERT_TRUE(built.success);
    ASSERT_TRUE(built.message);
    EXPECT_EQ(built.message->identifier(), "m");
    EXPECT_FALSE(built.message->title());
    ASSERT_EQ(built.message->entries().size(), 2u);
    EXPECT_EQ(built.message->entries()[0]->title(), "1");
    EXPECT_EQ(built.message->entries()[1]->text(), "two");
    ASSERT_TRUE(built.message->entries()[0]->image());
    // Compares references, not pixels: both entries must hold the same image object.
    EXPECT_EQ(built.message->entries()[0]->image(), built.message->entries()[1]->image());
    EXPECT_EQ(built.message->entries()[0]->image()->pixelBounds().size.width, 40);
}

}  // namespace
