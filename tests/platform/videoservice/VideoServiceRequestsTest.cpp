#include "platform/videoservice/YTAuthenticatedAccountPost.h"
#include "platform/videoservice/YTSearchRequest.h"
#include "platform/videoservice/YTServiceCall.h"
#include "platform/videoservice/YTServiceConfiguration.h"
#include "platform/videoservice/YTSubscriptionsRequest.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/videoservice/VideoServiceStandIn.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Records what the layer reports, in order.
class Recorder final : public pf::Object,
                       public YTSearchRequestDelegate,
                       public YTSubscriptionsRequestDelegate,
                       public YTAuthenticatedAccountPostDelegate {
public:
    void searchRequestReceivedVideosStartIndexVideosRemaining(YTSearchRequest*, const std::vector<pf::Ref<YTVideo>>& v,
                                                              uint32_t, uint32_t remaining) override {
        videos = v;
        this->remaining = remaining;
        // Counted after the values are stored. A success and a failure both add exactly one, which
        // is what waitForAnswer relies on.
        ++answers;
    }
    void searchRequestDidFailWithError(YTSearchRequest*, const pf::Ref<pf::Error>& e) override { fail(e); }
    void subscriptionsRequestReceivedSubscriptionsStartIndexResultsRemaining(YTSubscriptionsRequest*,
                                                                             const pf::Value& s, uint32_t,
                                                                             uint32_t remaining) override {
        entries = s;
        this->remaining = remaining;
        ++answers;
    }
    void subscriptionsRequestDidFailWithError(YTSubscriptionsRequest*, const pf::Ref<pf::Error>& e) override { fail(e); }
    void YTAuthenticatedAccountPostDidFinishWithTypeError(YTAuthenticatedAccountPost*, int32_t type,
                                                           const pf::Ref<pf::Error>& e) override {
        // Stored before the error is looked at, so a refused post still shows which type it
        // reported.
        postType = type;
        // fail() counts the answer itself; counting here as well would make one post look like
        // two.
        if (e) fail(e);
        else ++answers;
    }
    void fail(const pf::Ref<pf::Error>& e) {
        error = e;
        ++answers;
    }
    // The count is a running total since the recorder was made and is never reset. A test that
    // reuses the recorder has to ask for 1, then 2, then 3; asking for 1 again would return at
    // once with the old values.
    bool waitForAnswer(int count = 1) {
        return vtest::runMainLoopUntil([&] { return answers >= count; });
    }

    std::vector<pf::Ref<YTVideo>> videos;
    pf::Value entries;
    uint32_t remaining = 0;
    int32_t postType = 0;
    // Stays set after a later success, so tests that reuse the recorder clear it before the next
    // request.
    pf::Ref<pf::Error> error;
    int answers = 0;
};

class VideoServiceRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.isRunning());
        // The lambda reads the member when it is called, so a token assigned in the middle of a
        // test is used by the next request.
        YTServiceConfiguration::setAccessTokenSource([this] { return token; });
    }
    // The source is static and its lambda holds this fixture's pointer, so it must be removed
    // before the fixture is destroyed.
    void TearDown() override { YTServiceConfiguration::setAccessTokenSource(nullptr); }
    // The path includes the query string, as the expected values in the tests show. With nothing
    // sent the answer is an empty string, which matches none of them.
    std::string lastPath() {
        auto sent = service.requests();
        return sent.empty() ? std::string() : sent.back().path;
    }

    vtest::VideoServiceStandIn service;
    pf::Ref<Recorder> recorder = pf::make<Recorder>();
    // Empty means signed out: the first account request is then expected to arrive without an
    // authorization value.
    std::string token;
};

// Keeps the URL format fixed down to the order of the parameters. Characters that would change the
// structure of the URL must be encoded inside their own part: the slash in "bob/x y" becomes %2F
// and so adds no path segment, and the ampersand in "a&b c" becomes %26 and so starts no new
// parameter.
TEST_F(VideoServiceRequestsTest, EachSearchSendsItsPathAndParametersEachEncodedOnItsOwn) {
    struct Case {
        std::function<void(YTSearchRequest&, YTSearchRequest::Delegate)> search;
        const char* path;
    };
    // The ID is the only field the related-videos path is built from, so the entry holds nothing
    // else.
    auto video = YTVideo::videoWithServiceEntry(pf::Value::dictionary({{"id", "manyViews"}}));
    // An absent time qualifier leaves the "time" parameter out, while a maximum of 0 is still sent
    // as "max=0". The list of IDs is joined first and encoded as one value, so its comma arrives
    // as %2C.
    const Case cases[] = {
        {[](auto& r, auto d) { r.searchForStandardFeedVideosOfTypeStartIndexMaxResultsTimeQualifierWithDelegate(kStandardFeedTypeMostViewed, 41, 20, "this_week", d); },
         "/v1/feeds/most-viewed?start=41&max=20&time=this_week"},
        {[](auto& r, auto d) { r.searchForStandardFeedVideosOfTypeStartIndexMaxResultsTimeQualifierWithDelegate(kStandardFeedTypeRecentlyFeatured, 1, 20, std::nullopt, d); },
         "/v1/feeds/featured?start=1&max=20"},
        {[](auto& r, auto d) { r.searchForRecentVideosStartingAtIndexMaxResultsWithDelegate(21, 20, d); },
         "/v1/feeds/recent?start=21&max=20"},
        {[](auto& r, auto d) { r.searchForVideosMatchingStringStartingAtIndexMaxResultsWithDelegate("a&b c", 1, 20, d); },
         "/v1/search/videos?q=a%26b%20c&start=1&max=20"},
        {[](auto& r, auto d) { r.searchForVideosByAuthorStartingAtIndexMaxResultsWithDelegate("bob/x y", 1, 0, d); },
         "/v1/users/bob%2Fx%20y/videos?start=1&max=0"},
        {[](auto& r, auto d) { r.searchForVideosWithFeedURLBaseStartingAtIndexMaxResultsWithTimeQualifierWithFormatFilterAuthenticationRequiredWithDelegate("P1", 1, 0, "today", 1, false, d); },
         "/v1/playlists/videos?feed=P1&start=1&max=0&time=today&format=1"},
        {[video](auto& r, auto d) { r.searchForVideosRelatedToVideoStartingAtIndexMaxResultsWithDelegate(video, 1, 0, d); },
         "/v1/videos/manyViews/related?start=1&max=0"},
        {[](auto& r, auto d) { r.searchForVideosWithIDsWithDelegate({"a1", "b2"}, d); }, "/v1/videos?ids=a1%2Cb2"},
    };
    int answers = 0;
    for (const auto& c : cases) {
        // The recorder is shared by the cases, so an error from an earlier one would otherwise be
        // blamed on this one.
        recorder->error = nullptr;
        auto request = pf::make<YTSearchRequest>();
        c.search(*request, recorder.get());
        // The expected total rises by one per case, matching the recorder's running count.
        ASSERT_TRUE(recorder->waitForAnswer(++answers)) << c.path;
        EXPECT_EQ(lastPath(), c.path);
        EXPECT_FALSE(recorder->error) << c.path;
    }
}

TEST_F(VideoServiceRequestsTest, AVideoPageCarriesTheVideosFieldsReferencesAndRemainder) {
    auto request = pf::make<YTSearchRequest>();
    request->searchForStandardFeedVideosOfTypeStartIndexMaxResultsTimeQualifierWithDelegate(
        kStandardFeedTypeRecentlyFeatured, 1, 5, std::nullopt, recorder.get());
    ASSERT_TRUE(recorder->waitForAnswer());
    ASSERT_FALSE(recorder->error);
    ASSERT_EQ(recorder->videos.size(), 5u);
    // Five videos from start 1 with 65 still to come add up to a feed of 70.
    EXPECT_EQ(recorder->remaining, 65u);
    const auto& restricted = recorder->videos[1];
    EXPECT_EQ(restricted->restrictedCountries(), "DE FR");
    // A video without restrictions has no value here, as opposed to an empty list of countries.
    EXPECT_FALSE(recorder->videos[2]->restrictedCountries());
    // References are looked up by profile and may be missing: this video has one for 3 but none
    // for 8, the next has none for 3. Callers must check the result before using it.
    EXPECT_FALSE(recorder->videos[2]->videoReferenceForProfile(8));
    ASSERT_TRUE(recorder->videos[2]->videoReferenceForProfile(3));
    EXPECT_EQ(recorder->videos[2]->videoReferenceForProfile(3)->duration(), 47u);
    EXPECT_FALSE(recorder->videos[3]->videoReferenceForProfile(3));
    const auto& many = recorder->videos[4];
    EXPECT_EQ(many->shortID(), "manyViews");
    EXPECT_EQ(many->title(), "Seen a lot");
    EXPECT_EQ(many->author(), "erin");
    EXPECT_EQ(many->numberOfViews(), 1234567u);
    EXPECT_EQ(many->numLikes(), 300);
    EXPECT_EQ(many->numDislikes(), 12);
    EXPECT_EQ(many->tagsString(), "popular seen");
    ASSERT_TRUE(many->dateAdded());
    // The first ten characters of an ISO 8601 string are the date, so the time of day plays no
    // part in the check.
    EXPECT_EQ(many->dateAdded()->iso8601String().substr(0, 10), "2012-03-08");
    EXPECT_EQ(many->videoReferenceForProfile(8)->contentURL().absoluteString(), service.url("/media/manyViews.mp4"));
    EXPECT_EQ(many->videoReferenceForProfile(8)->duration(), 125u);
}

TEST_F(VideoServiceRequestsTest, AccountRequestsSendTheTokenAndFailWithTheStatusWithoutOne) {
    auto request = pf::make<YTSearchRequest>();
    // No token is set yet. The request is still sent, and the refusal comes from the server as
    // status 401, which becomes the error code.
    request->searchForFavoriteVideosStartingAtIndexMaxResultsWithDelegate(1, 20, recorder.get());
    ASSERT_TRUE(recorder->waitForAnswer(1));
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->domain(), kYTServiceErrorDomain);
    EXPECT_EQ(recorder->error->code(), 401);
    EXPECT_EQ(service.requests().back().authorization, "");

    service.setScript(pf::Value::dictionary({{"tokens", pf::Value::dictionary({{"t-alice", "alice"}})}}));
    token = "t-alice";
    recorder->error = nullptr;
    // The same request object is started a second time after its failure, so a finished request
    // must be reusable.
    request->searchForFavoriteVideosStartingAtIndexMaxResultsWithDelegate(41, 20, recorder.get());
    ASSERT_TRUE(recorder->waitForAnswer(2));
    EXPECT_FALSE(recorder->error);
    EXPECT_EQ(recorder->videos.size(), 5u);
    EXPECT_EQ(service.requests().back().authorization, "Bearer t-alice");

    // This class takes its delegate when it is made, whereas the search request takes one with
    // each call.
    auto subscriptions = pf::make<YTSubscriptionsRequest>(recorder.get());
    subscriptions->requestUserSubscriptionsFromIndexMaxResults(1, 20);
    ASSERT_TRUE(recorder->waitForAnswer(3));
    ASSERT_EQ(recorder->entries.count(), 3u);
    EXPECT_EQ(recorder->entries[0][YTSubscriptionsCategoryLabelKey].stringValue(), "Bob");
    EXPECT_EQ(recorder->entries[0][YTSubscriptionsCategoryHrefKey].stringValue(), "bob");
    subscriptions->requestPlaylistsFromIndexMaxResultsSearchTerm(1, 20, "jazz & blues");
    ASSERT_TRUE(recorder->waitForAnswer(4));
    // The search term is encoded like that of a video search: "jazz & blues" must stay one
    // parameter.
    EXPECT_EQ(lastPath(), "/v1/search/playlists?q=jazz%20%26%20blues&start=1&max=20");
}

// Sends four kinds of post through one object and checks the reported type as well as the request.
// The complaint is scripted to fail with 500, which shows that a failure carries its type too.
TEST_F(VideoServiceRequestsTest, AccountPostsSayWhatTheyDidAndPassRefusals) {
    service.setScript(pf::Value::dictionary({{"tokens", pf::Value::dictionary({{"t-alice", "alice"}})},
                                             {"POST /v1/videos/manyViews/complaint", pf::Value::dictionary({{"status", 500}})}}));
    token = "t-alice";
    auto video = YTVideo::videoWithServiceEntry(pf::Value::dictionary({{"id", "manyViews"}}));
    auto post = pf::make<YTAuthenticatedAccountPost>(recorder.get());
    struct Case {
        std::function<void()> send;
        int32_t type;
        const char* method;
        const char* path;
        const char* body;
        // 0 stands for success, as the check below turns a missing error into 0.
        int64_t errorCode;
    };
    const Case cases[] = {
        {[&] { post->addVideoToFavorites("manyViews"); }, kYTAccountPostTypeFavoriteAdded, "POST", "/v1/me/favorites", "{\"id\":\"manyViews\"}", 0},
        {[&] { post->removeVideoFromFavorites(video); }, kYTAccountPostTypeFavoriteRemoved, "DELETE", "/v1/me/favorites/manyViews", "", 0},
        {[&] { post->setRatingForVideo(true, video); }, kYTAccountPostTypeRating, "POST", "/v1/videos/manyViews/rating", "{\"like\":true}", 0},
        {[&] { post->fileComplaintForVideo(video); }, kYTAccountPostTypeComplaint, "POST", "/v1/videos/manyViews/complaint", "{}", 500},
    };
    int answers = 0;
    for (const auto& c : cases) {
        recorder->error = nullptr;
        c.send();
        ASSERT_TRUE(recorder->waitForAnswer(++answers)) << c.path;
        EXPECT_EQ(recorder->postType, c.type) << c.path;
        EXPECT_EQ(recorder->error ? recorder->error->code() : 0, c.errorCode) << c.path;
        auto sent = service.requests().back();
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.path, c.path);
        // The body is compared as text, so the JSON must have no extra spaces. A removal sends
        // none, while a complaint sends an empty object.
        EXPECT_EQ(sent.body, c.body);
        EXPECT_EQ(sent.authorization, "Bearer t-alice");
    }
}

TEST_F(VideoServiceRequestsTest, AnUnansweredRequestFailsAfterThirtySecondsAndACancelledOneSaysNothing) {
    // Time moves only when the test advances it, so thirty seconds pass at once and the limit can
    // be hit exactly.
    ManualClockScope clock;
    service.setScript(pf::Value::dictionary({{"GET /v1/feeds/top-rated", pf::Value::dictionary({{"drop", true}})}}));
    auto request = pf::make<YTSearchRequest>();
    request->searchForStandardFeedVideosOfTypeStartIndexMaxResultsTimeQualifierWithDelegate(
        kStandardFeedTypeTopRated, 1, 20, std::nullopt, recorder.get());
    // Waits until the request has reached the server, so the clock is advanced with the request
    // really under way.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return service.requests().size() == 1; }));
    clock.advance(29.5);
    // One pass over the main loop without waiting gives a timer that is already due the chance to
    // fire; otherwise the check below would prove nothing.
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(recorder->answers, 0);
    // 29.5 and 0.5 make 30, the first moment at which the failure is due.
    clock.advance(0.5);
    ASSERT_TRUE(recorder->waitForAnswer());
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->code(), kYTServiceErrorTimedOut);

    auto other = pf::make<YTSearchRequest>();
    other->searchForStandardFeedVideosOfTypeStartIndexMaxResultsTimeQualifierWithDelegate(
        kStandardFeedTypeTopRated, 1, 20, std::nullopt, recorder.get());
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return service.requests().size() == 2; }));
    other->cancel();
    // Twice the limit, so a timer that survived the cancel would have fired by now.
    clock.advance(60);
    pf::RunLoop::main()->runOnce(0);
    // The one answer is the timeout of the first request; the cancelled one reported neither
    // success nor failure.
    EXPECT_EQ(recorder->answers, 1);
}

TEST_F(VideoServiceRequestsTest, WithoutAnHttpsDeploymentEveryRequestFailsAtOnceUnsent) {
    for (const char* url : {"", "http://127.0.0.1:1/"}) {
        YTServiceConfiguration::installDeployment(pf::Value::dictionary({{"serviceURL", url}}));
        EXPECT_TRUE(YTServiceConfiguration::serviceURL().isNull()) << url;
        // A new recorder per round starts its count at 0, so the wait below cannot be satisfied by
        // the round before.
        auto fresh = pf::make<Recorder>();
        auto request = pf::make<YTSearchRequest>();
        request->searchForRecentVideosStartingAtIndexMaxResultsWithDelegate(1, 20, fresh.get());
        // The failure arrives through the delegate like any other, so callers need no separate
        // path for a missing configuration.
        ASSERT_TRUE(fresh->waitForAnswer()) << url;
        ASSERT_TRUE(fresh->error);
        EXPECT_EQ(fresh->error->code(), kYTServiceErrorNotConfigured);
    }
    EXPECT_TRUE(service.requests().empty());
}

}  // namespace
