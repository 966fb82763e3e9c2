#include "platform/store/KRXPFUserNotification.h"
#include "platform/store/KRXUserNotificationCenter.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"
#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

class AnsweringDelegate final : public pf::Object, public KRXUserNotificationDelegate {
public:
    void userNotificationCenterDidReceivePFNotification(const pf::Ref<KRXPFUserNotification>& notification) override {
        received.push_back(notification);
        notification->setTextFieldEnteredValues({"924871"});
        notification->didSelectButtonAtIndex(1);
        notification->cancel();  // a second answer is not sent
    }
    std::vector<pf::Ref<KRXPFUserNotification>> received;
};

TEST_F(FakeStoreTest, TheStoreServiceAsksAndHearsOneAnswer) {
    auto delegate = pf::make<AnsweringDelegate>();
    auto center = KRXUserNotificationCenter::sharedCenter();
    ASSERT_TRUE(center->initializeNotificationCenterWithDelegate(pf::IWeak<KRXUserNotificationDelegate>(delegate)));
    store.setScript(pf::Value::dictionary(
        {{"notifySocket", KRXUserNotificationCenter::socketPath()},
         {"notification", pf::Value::dictionary({{"type", 1}, {"token", 77}, {"header", "Two-step"},
                                                 {"fieldTitles", "Code"}, {"secureFields", pf::Value::array({0})},
                                                 {"defaultButton", "Cancel"}, {"alternateButton", "OK"}})}}));

    std::atomic<bool> done{false};
    pf::Value reply;
    auto properties = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(store.url("/notify")));
    pf::make<QVURLConnectionRequest>(properties)->startWithPropertyListResponseBlock([&](pf::Value plist, pf::Ref<pf::Error>) {
        reply = plist;
        done = true;
    });
    ASSERT_TRUE(spinMainUntil([&] { return done.load(); }));
    center->stop();

    ASSERT_EQ(delegate->received.size(), 1u);
    auto notification = delegate->received[0];
    EXPECT_EQ(notification->notificationSource(), KRXUserNotificationCenter::kStoreNotificationSource);
    EXPECT_EQ(notification->notificationType(), 1);
    EXPECT_EQ(notification->textFieldTitles(), (std::vector<std::string>{"Code"}));
    EXPECT_TRUE(notification->isSecureTextField(0));
    EXPECT_FALSE(notification->isAlive());
    EXPECT_EQ(notification->description().find("924871"), std::string::npos);
    EXPECT_EQ(reply["reply"]["token"].intValue(), 77);
    EXPECT_EQ(reply["reply"]["button"].intValue(), 1);
    EXPECT_EQ(reply["reply"]["values"][0].stringValue(), "924871");
    EXPECT_FALSE(reply["reply"].containsKey("cancelled"));
}

}  // namespace
