#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXPushNotificationListener.h"
#include "platform/services/KRXPushNotificationServer.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class RecordingListener final : public pf::Object, public KRXPushNotificationListener {
public:
    void pushNotificationServerDidReceiveMessageForTopicUserInfo(KRXPushNotificationServer*, const std::string& topic,
                                                                const pf::Value& userInfo) override {
        onMainThread = onMainThread && pf::RunLoop::main()->isCurrent();
        messages.push_back(topic + ":" + userInfo["n"].stringValue());
    }
    std::vector<std::string> messages;
    bool onMainThread = true;
};

void drainMainQueue() {
    for (int i = 0; i < 20; ++i) {
        pf::RunLoop::main()->runOnce(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class KRXPushNotificationServerTest : public testing::Test {
protected:
    void SetUp() override {
        pf::RunLoop::main();
        server = pf::make<KRXPushNotificationServer>();
        server->start(false);
    }
    vtest::TestRoot root;
    pf::Ref<KRXPushNotificationServer> server;
};

TEST_F(KRXPushNotificationServerTest, MessagesReachOnlyTheTopicsListenersOnTheMainThread) {
    auto stream = pf::make<RecordingListener>();
    auto albums = pf::make<RecordingListener>();
    server->addListenerForTopic(pf::IWeak<KRXPushNotificationListener>(stream), "com.zelto.mediastream");
    server->addListenerForTopic(pf::IWeak<KRXPushNotificationListener>(albums), "com.zelto.sharedstreams");
    // Twice for the same topic still hears each message once.
    server->addListenerForTopic(pf::IWeak<KRXPushNotificationListener>(stream), "com.zelto.mediastream");

    std::thread([&] {
        EXPECT_TRUE(server->deliverMessageForTopicUserInfo("com.zelto.mediastream", pf::Value::dictionary({{"n", "1"}})));
    }).join();
    EXPECT_FALSE(server->deliverMessageForTopicUserInfo("com.zelto.other", {}));
    drainMainQueue();

    EXPECT_EQ(stream->messages, std::vector<std::string>{"com.zelto.mediastream:1"});
    EXPECT_TRUE(stream->onMainThread);
    EXPECT_TRUE(albums->messages.empty());
}

TEST_F(KRXPushNotificationServerTest, RemovedGoneAndStoppedListenersHearNothing) {
    auto removed = pf::make<RecordingListener>();
    server->addListenerForTopic(pf::IWeak<KRXPushNotificationListener>(removed), "t");
    // Queued before the removal: the removal still wins.
    EXPECT_TRUE(server->deliverMessageForTopicUserInfo("t", {}));
    server->removeListener(removed.get());
    drainMainQueue();
    EXPECT_TRUE(removed->messages.empty());

    {
        auto gone = pf::make<RecordingListener>();
        server->addListenerForTopic(pf::IWeak<KRXPushNotificationListener>(gone), "t");
    }
    EXPECT_TRUE(server->deliverMessageForTopicUserInfo("t", {}));
    drainMainQueue();

    auto later = pf::make<RecordingListener>();
    server->addListenerForTopic(pf::IWeak<KRXPushNotificationListener>(later), "t");
    server->stop();
    EXPECT_FALSE(server->deliverMessageForTopicUserInfo("t", {}));
    drainMainQueue();
    EXPECT_TRUE(later->messages.empty());
}

TEST_F(KRXPushNotificationServerTest, TokensAreRandomOncePerBoxAndKeptInTheKeychain) {
    std::string production = server->publicToken();
    std::string development = server->devToken();
    ASSERT_EQ(production.size(), 64u);
    EXPECT_EQ(production.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(production, development);
    // Another server object of the same box reads the same tokens back.
    auto again = pf::make<KRXPushNotificationServer>();
    EXPECT_EQ(again->publicToken(), production);
    EXPECT_EQ(again->devToken(), development);

    vtest::TestRoot otherBox;
    EXPECT_NE(again->publicToken(), production);
}

}  // namespace
