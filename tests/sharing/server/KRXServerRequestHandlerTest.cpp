#include "sharing/server/KRXServerRequestHandler.h"

#include "mediacore/runtime/LMContextInterface.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "sharing/library/KRXContentCodesResponse.h"
#include "sharing/library/VQLumoraCoreMessageCallback.h"
#include "tests/mediacore/support/MediaCoreDoubles.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// Requests reach the dispatch as the media core hands them over: through its callback.
class KRXServerRequestDispatch : public testing::Test {
protected:
    KRXServerRequestDispatch() {
        KRXServerDAAPRequestHandler::setSharedInstance(daap);
        KRXServerDACPRequestHandler::setSharedInstance(dacp);
    }
    ~KRXServerRequestDispatch() override {
        KRXServerDAAPRequestHandler::setSharedInstance(nullptr);
        KRXServerDACPRequestHandler::setSharedInstance(nullptr);
    }
    std::shared_ptr<mctest::KRXServerRequestDouble> deliver(int32_t kind, const char* url = "/x") {
        auto request = std::make_shared<mctest::KRXServerRequestDouble>();
        request->setSelfReference(request);
        request->properties[2] = {kKRXPropertyRequestKind, kind};
        if (url) request->properties[1] = {kKRXPropertyString, 0, pf::Value(url)};
        LMServerRequestRetain(request.get());
        LMAppNotification n{};
        n.words[1] = kLMAppNotificationServerRequest;
        n.words[2] = reinterpret_cast<uintptr_t>(request.get());
        VQLumoraCoreMessageCallback(&n);
        EXPECT_EQ(request->keepAliveCount(), 0u) << "kind " << kind;
        return request;
    }

    vtest::TestRoot root;
    pf::Ref<shtest::RecordingDAAPHandler> daap = pf::make<shtest::RecordingDAAPHandler>();
    pf::Ref<shtest::RecordingDACPHandler> dacp = pf::make<shtest::RecordingDACPHandler>();
};

}  // namespace

TEST_F(KRXServerRequestDispatch, EveryKindGoesToItsHandlerAndPlaybackKindsAreAnnounced) {
    std::set<int32_t> daapKinds = {50, 151, 152, 153, 154, 155, 156, 250};
    std::set<int32_t> dacpKinds = {350, 351, 450, 452, 453, 454};
    for (int32_t k = 400; k <= 430; ++k) dacpKinds.insert(k);
    const std::set<int32_t> playback = {401, 405, 406, 409, 410, 411, 412, 413, 414, 415,
                                        416, 417, 419, 420, 421, 422, 425, 426, 452, 453};
    for (int32_t kind = 0; kind <= 500; ++kind) {
        SCOPED_TRACE(kind);
        daap->kinds.clear();
        dacp->kinds.clear();
        shtest::NotificationLog log({KRXServerPlaybackRequestReceived});
        auto request = deliver(kind);
        const bool toDAAP = daapKinds.count(kind) != 0, toDACP = dacpKinds.count(kind) != 0;
        EXPECT_EQ(daap->kinds, toDAAP ? std::vector<int32_t>{kind} : std::vector<int32_t>{});
        EXPECT_EQ(dacp->kinds, toDACP ? std::vector<int32_t>{kind} : std::vector<int32_t>{});
        // The handlers answer for themselves; only the kinds nobody serves are answered here.
        EXPECT_EQ(request->completions.size(), toDAAP || toDACP ? 0u : 1u);
        auto posted = log.entries();
        ASSERT_EQ(posted.size(), playback.count(kind) ? 1u : 0u);
        if (!posted.empty()) {
            EXPECT_EQ(posted[0].object.get(), KRXServerRequestHandler::sharedInstance().get());
            EXPECT_TRUE(posted[0].userInfo.isNull());
        }
    }
}

TEST_F(KRXServerRequestDispatch, ContentCodesAreAnsweredHereWithTheServersListing) {
    auto request = deliver(53, "/content-codes");
    ASSERT_EQ(request->completions.size(), 1u);
    const auto& answer = request->completions[0];
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType.stringValue(), "application/x-dmap-tagged");
    ASSERT_TRUE(answer.body.isData());
    EXPECT_EQ(answer.body.dataValue(), pf::make<KRXContentCodesResponse>()->responseBody());
    EXPECT_TRUE(daap->kinds.empty());
}

TEST_F(KRXServerRequestDispatch, AnUnservedKindIsAnswered404AndLogged) {
    shtest::LogCapture capture(5);
    auto request = deliver(431);
    ASSERT_EQ(request->completions.size(), 1u);
    const auto& answer = request->completions[0];
    EXPECT_EQ(answer.status, 404);
    EXPECT_TRUE(answer.headers.isNull());
    EXPECT_TRUE(answer.body.isNull());
    EXPECT_TRUE(answer.contentType.isNull());
    EXPECT_TRUE(answer.allowCompression);
    std::vector<std::string> server;
    for (const auto& line : capture.lines())
        if (line.component == "SERVER") server.push_back(line.message);
    EXPECT_EQ(server, (std::vector<std::string>{"Server received request [/x] of type [431]",
                                                "Server finished processing [/x] with HTTP code [404]."}));
}

TEST_F(KRXServerRequestDispatch, TheLogNamesThePathWithoutTheQuery) {
    shtest::LogCapture capture(5);
    (void)deliver(449, "/ctrl-int/1/x?session-id=1234567&prompt-id=9");
    EXPECT_TRUE(capture.contains("Server received request [/ctrl-int/1/x] of type [449]"));
    EXPECT_TRUE(capture.contains("Server finished processing [/ctrl-int/1/x] with HTTP code [404]."));
    EXPECT_FALSE(capture.contains("1234567"));
}

TEST_F(KRXServerRequestDispatch, BelowLevelFiveNothingIsLoggedAndARequestWithoutURLIsServed) {
    shtest::LogCapture capture(4);
    auto request = deliver(451, nullptr);
    ASSERT_EQ(request->completions.size(), 1u);
    EXPECT_EQ(request->completions[0].status, 404);
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(KRXServerRequestDispatch, WithoutInstalledHandlersTheSharedOnesAnswer) {
    KRXServerDAAPRequestHandler::setSharedInstance(nullptr);
    KRXServerDACPRequestHandler::setSharedInstance(nullptr);
    // Server info needs no library; artwork of no database is 404; the control interface is
    // fixed, and a DACP kind the box does not serve is 500.
    for (auto [kind, status] : std::vector<std::pair<int32_t, int32_t>>{{50, 200}, {250, 404}, {400, 200}, {418, 500}}) {
        SCOPED_TRACE(kind);
        auto request = deliver(kind);
        ASSERT_EQ(request->completions.size(), 1u);
        EXPECT_EQ(request->completions[0].status, status);
    }
    EXPECT_TRUE(daap->kinds.empty());
    EXPECT_TRUE(dacp->kinds.empty());
}
