/*
 * Drives the shared request queue by hand: the tests hand it opens and closes, post the results
 * the facade would give, and move a clock to make requests time out. Requests are served one at a
 * time, so a result or a time-out both ends the current request and lets the next one start. The
 * facade double records the calls that reach it, and the handlers' outcomes gather in one list.
 */
#include "Duzuraz/DuzurazError.h"
#include "tests/Duzuraz/support/MediaAssetFixture.h"

namespace duzuraztest {
namespace {

class KRXCarrowMediaAPIHelperTest : public MediaAssetFixture {
protected:
    pf::Ref<KRXCarrowMediaAPIHelper> queue = KRXCarrowMediaAPIHelper::sharedInstance();
    // What each open request was handed: its error's domain and code, or the notification's name.
    std::vector<std::string> answers;

    // The error wins if both arguments are set, and "nothing" marks a call with neither. The URL
    // comes first so that answers to different opens can be told apart.
    void open(const std::string& url) {
        queue->mediaOpenURLParamsOpenFinishedHandler(url, pf::Value::dictionary(),
                                                     [this, url](pf::Ref<pf::Error> error, pf::Notification* n) {
                                                         answers.push_back(url + " " +
                                                                           (error ? error->domain() + " " +
                                                                                        std::to_string(error->code())
                                                                                  : n ? n->name() : "nothing"));
                                                     });
    }
    // Turns the main loop until the clock's due timers have run.
    void advance(double seconds) {
        clock.advance(seconds);
        drain();
    }
};

TEST_F(KRXCarrowMediaAPIHelperTest, AnOpenWaitsForTheOneBeforeAndIsRefusedWhileThatTitleIsOpen) {
    open("zide:///play?movieid=1");
    open("zide:///play?movieid=2");
    // take() also empties the record, so each expectation covers only the calls since the previous
    // one.
    EXPECT_EQ(facade->take(), std::vector<std::string>{"open zide:///play?movieid=1"});
    EXPECT_TRUE(answers.empty()) << "the first waits for its result, the second behind it";

    // One result settles both opens: the first gets its notification, the second then has its turn
    // and is refused with 145 because title 1 is now open.
    postOpenResult(opened());
    EXPECT_EQ(answers, (std::vector<std::string>{"zide:///play?movieid=1 DuzurazDidMediaOpenNotification",
                                                 "zide:///play?movieid=2 " + std::string(DuzurazErrorDomain) + " 145"}));
    EXPECT_TRUE(facade->take().empty()) << "the refused open never reaches the facade";
    EXPECT_EQ(queue->state(), 1);
    EXPECT_FALSE(queue->currentRequest());

    // A failed open counts as open too: the asset's end closes it.
    queue->mediaClose();
    EXPECT_EQ(facade->take(), std::vector<std::string>{"close"});
    postCloseResult(true);
    EXPECT_EQ(queue->state(), 0);
    queue->mediaClose();
    EXPECT_TRUE(facade->take().empty()) << "nothing open: the close is served at once";
    EXPECT_FALSE(queue->currentRequest());
}

TEST_F(KRXCarrowMediaAPIHelperTest, AnOpenAfterACloseRunsOnceTheCloseHasItsResult) {
    open("zide:///play?movieid=1");
    // The open fails here, yet the close below still reaches the facade, and the second open must
    // wait behind it.
    postOpenResult(pf::Value::dictionary(), true);
    answers.clear();
    facade->take();

    queue->mediaClose();
    open("zide:///play?movieid=2");
    EXPECT_EQ(facade->take(), std::vector<std::string>{"close"});
    postCloseResult();
    EXPECT_EQ(facade->take(), std::vector<std::string>{"open zide:///play?movieid=2"});
    postOpenResult(opened());
    EXPECT_EQ(answers, std::vector<std::string>{"zide:///play?movieid=2 DuzurazDidMediaOpenNotification"});
}

TEST_F(KRXCarrowMediaAPIHelperTest, RequestsWithoutAResultGiveWayToTheNext) {
    open("zide:///play?movieid=1");
    queue->mediaClose();
    open("zide:///play?movieid=2");
    facade->take();

    // One second short of the limit nothing may happen; the next second reaches it exactly.
    advance(KRXCarrowMediaAPIHelper::kOpenTimeout - 1);
    EXPECT_TRUE(answers.empty());
    advance(1);
    EXPECT_EQ(answers, std::vector<std::string>{"zide:///play?movieid=1 DuzurazMediaResolution -4"});
    EXPECT_EQ(queue->state(), 1) << "the facade may hold the title still";
    EXPECT_EQ(facade->take(), std::vector<std::string>{"close"}) << "so the close behind it goes out";

    // The close's own time-out brings the state back to 0, so the open behind it goes out instead
    // of being refused with 145.
    advance(KRXCarrowMediaAPIHelper::kCloseTimeout);
    EXPECT_EQ(queue->state(), 0);
    EXPECT_EQ(facade->take(), std::vector<std::string>{"open zide:///play?movieid=2"});

    // Late results move the state only: the open being served still waits for its own.
    postCloseResult();
    EXPECT_EQ(answers.size(), 1u);
    postOpenResult(opened());
    EXPECT_EQ(answers.back(), "zide:///play?movieid=2 DuzurazDidMediaOpenNotification");
    // A timer left over from the answered open would add a third answer here.
    advance(KRXCarrowMediaAPIHelper::kOpenTimeout);
    EXPECT_EQ(answers.size(), 2u) << "an answered open has no time-out left";
}

}  // namespace
}  // namespace duzuraztest
