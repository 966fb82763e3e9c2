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

namespace {

// Stands in for the shell's card-code screen: enters a code and confirms.
class CardCodeOperation final : public pf::Object, public KRXUserNotificationOperation {
public:
    explicit CardCodeOperation(pf::Ref<KRXPFUserNotification> notification) : _notification(std::move(notification)) {}
    void start() override {
        _notification->setTextFieldEnteredValues({"123"});
        _notification->didSelectButtonAtIndex(1);
    }

private:
    pf::Ref<KRXPFUserNotification> _notification;
};

TEST_F(FakeStoreTest, ReportedFailuresRunTheOperationOfTheirTypeOrAreCancelled) {
    auto delegate = pf::make<AnsweringDelegate>();
    auto center = KRXUserNotificationCenter::sharedCenter();
    ASSERT_TRUE(center->initializeNotificationCenterWithDelegate(pf::IWeak<KRXUserNotificationDelegate>(delegate)));
    int made = 0;
    center->registerOperationClassForFailureType(
        [&made](const pf::Ref<KRXPFUserNotification>& notification) -> pf::IRef<KRXUserNotificationOperation> {
            ++made;
            return pf::make<CardCodeOperation>(notification);
        },
        KRXUserNotificationCenter::kFailureTypePaymentVerification);

    struct Case {
        int64_t failureType;
        bool answered;  // else cancelled: nothing resolves two-step failures here
    };
    for (const Case& c : {Case{KRXUserNotificationCenter::kFailureTypePaymentVerification, true},
                          Case{KRXUserNotificationCenter::kFailureTypeTwoStepVerification, false}}) {
        store.setScript(pf::Value::dictionary(
            {{"notifySocket", KRXUserNotificationCenter::socketPath()},
             {"notification", pf::Value::dictionary({{"type", 1}, {"token", 90 + c.failureType}, {"failureType", c.failureType}})}}));
        std::atomic<bool> done{false};
        pf::Value reply;
        auto properties = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(store.url("/notify")));
        pf::make<QVURLConnectionRequest>(properties)->startWithPropertyListResponseBlock([&](pf::Value plist, pf::Ref<pf::Error>) {
            reply = plist;
            done = true;
        });
        ASSERT_TRUE(spinMainUntil([&] { return done.load(); }));
        EXPECT_EQ(reply["reply"]["token"].intValue(), 90 + c.failureType);
        EXPECT_EQ(reply["reply"].containsKey("cancelled"), !c.answered) << c.failureType;
        if (c.answered) {
            EXPECT_EQ(reply["reply"]["values"][0].stringValue(), "123");
        }
    }
    center->registerOperationClassForFailureType(nullptr, KRXUserNotificationCenter::kFailureTypePaymentVerification);
    center->stop();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(delegate->received.empty());
}

}  // namespace
