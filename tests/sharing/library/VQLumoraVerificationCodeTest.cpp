#include "sharing/library/VQLumoraContext.h"
#include "sharing/library/VQLumoraCoreMessageCallback.h"

#include "mediacore/runtime/LMContextInterface.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/store/QVURLBag.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A card verification against the fake store: its bag names 127.0.0.1 (https) as the store's host.
class VQLumoraVerificationCode : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        std::string bundle = root.pathFor("bundle");
        ASSERT_TRUE(pf::createDirectory(bundle, true));
        std::ofstream(bundle + "/Info.plist")
            << "<plist version=\"1.0\"><dict><key>PFBundleVersion</key><string>7.1.0</string></dict></plist>";
        pf::Bundle::setMainBundlePath(bundle);
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    }
    void TearDown() override { pf::Bundle::setMainBundlePath(""); }

    // Kind 9 as the media core posts it for a failed card check.
    int32_t verify(const std::string& nextActionURL) {
        pf::Value protocol = pf::Value::dictionary(
            {{"failureType", "machineVerificationFailed"}, {"nextActionUrl", nextActionURL}});
        pf::Value title = "Title", message = "Message", ok = "OK";
        int32_t answer = -1;
        LMAppNotification n{};
        n.words[1] = kLMAppNotificationStoreDialog;
        n.words[2] = reinterpret_cast<uintptr_t>(&protocol);
        n.words[3] = reinterpret_cast<uintptr_t>(&title);
        n.words[4] = reinterpret_cast<uintptr_t>(&message);
        n.words[6] = reinterpret_cast<uintptr_t>(&ok);
        n.words[10] = reinterpret_cast<uintptr_t>(&answer);
        VQLumoraCoreMessageCallback(&n);
        return answer;
    }

    shtest::DialogDoubles dialogs;
};

}  // namespace

TEST_F(VQLumoraVerificationCode, TheCodeGoesOnlyToTheStoresOwnHostsOverHTTPS) {
    if (!shtest::inFreshProcess()) return;
    ASSERT_NE(VQLumoraContext::lumoraContext(), nullptr);
    shtest::LogCapture capture(6);
    std::string port = store.url("").substr(std::string("https://127.0.0.1:").size());
    struct Case {
        std::string url;
        std::string typed;
    };
    const Case refused[] = {
        {store.plainURL("/verify"), "123"},                     // not https
        {"https://localhost:" + port + "/verify", "123"},       // not a host of the bag
        {store.url("/verify"), "12"},                           // too short
        {store.url("/verify"), "12345"},                        // too long
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.url + " " + c.typed);
        dialogs.typed = c.typed;
        EXPECT_EQ(verify(c.url), -1);
    }
    dialogs.typed = "123";
    EXPECT_EQ(verify(store.url("/verify")), -1);  // the media core takes -1 as the cancel button
    ASSERT_TRUE(spinMainUntil([&] { return !store.requestsTo("/verify").empty(); }));
    // The one accepted code is the only one that went out.
    auto sent = store.requestsTo("/verify");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].path.find("code=123"), std::string::npos) << sent[0].path;
    EXPECT_EQ(dialogs.calls.size(), 5u);
    for (const auto& line : capture.lines()) EXPECT_EQ(line.message.find("=123"), std::string::npos) << line.message;
}

TEST(VQLumoraVerificationCodeSubmission, RefusesMissingPartsAndContextsItDidNotMake) {
    int notAContext = 0;
    auto* bogus = reinterpret_cast<AppContext*>(&notAContext);
    EXPECT_EQ(LMContextSubmitVerificationCode(nullptr, "https://127.0.0.1/v", "123"), -50);
    EXPECT_EQ(LMContextSubmitVerificationCode(bogus, "https://127.0.0.1/v", "123"), -50);
    EXPECT_EQ(LMContextSubmitVerificationCode(bogus, nullptr, "123"), -50);
    EXPECT_EQ(LMContextSubmitVerificationCode(bogus, "https://127.0.0.1/v", ""), -50);
}
