#include "mediacore/store/MusicStore.h"
#include "mediacore/store/MusicStoreServices.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVLockdown.h"
#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

class MusicStoreTest : public FakeStoreTest {
protected:
    ~MusicStoreTest() override { MusicStoreDestroy(); }
};

TEST_F(MusicStoreTest, OneStoreClientAnswersTheStoreServices) {
    MusicStore* client = MusicStoreCreate(nullptr);
    ASSERT_TRUE(client);
    EXPECT_EQ(MusicStoreCreate(nullptr), client);
    EXPECT_EQ(MusicStore::sharedStore(), client);
    EXPECT_EQ(MusicStoreGetSiteMode(nullptr), kMusicStoreSiteModeNormal);
    EXPECT_EQ(MusicStoreCopyUniqueDeviceID(), pf::Value(QVLockdown::sharedInstance()->copyDeviceGUID()));

    QVURLBagVerifier* installed = nullptr;
    EXPECT_EQ(SecurityFrameworkMusicStoreSecurityCreate(nullptr), kLMParamErr);
    EXPECT_EQ(LMStoreSecurityCreate(&installed), kLMNoErr);
    EXPECT_EQ(installed, &verifier);

    EXPECT_TRUE(MusicStore::createURLRequest(client, "no-such-key").isNull());
    EXPECT_EQ(MusicStore::createURLRequest(client, "lookup").stringValue(), store.url("/lookup"));

    MusicStoreDestroy();
    EXPECT_FALSE(MusicStore::sharedStore());
    // The built-in services answer again.
    EXPECT_NE(MusicStoreCopyUniqueDeviceID(), pf::Value(QVLockdown::sharedInstance()->copyDeviceGUID()));
}

TEST_F(MusicStoreTest, QueuedRequestsCompleteOnceAndMissingArgumentsAreRefused) {
    MusicStore* client = MusicStoreCreate(nullptr);
    MusicStoreRequest request;
    ASSERT_EQ(MusicStoreRequestInit(&request), kLMNoErr);
    EXPECT_EQ(MusicStore::enqueueURLRequest(client, nullptr, nullptr, &request), kLMParamErr);
    EXPECT_EQ(MusicStore::enqueueURLRequest(client, "", nullptr, &request), kLMParamErr);
    EXPECT_EQ(MusicStore::enqueueURLRequest(nullptr, store.url("/echo").c_str(), nullptr, &request), kLMParamErr);
    EXPECT_EQ(MusicStore::enqueueURLRequest(client, store.url("/echo").c_str(), nullptr, nullptr), kLMParamErr);

    static int completions;
    completions = 0;
    request.completion = [](MusicStoreRequest*) { ++completions; };
    ASSERT_EQ(MusicStore::enqueueURLRequest(client, store.url("/echo").c_str(), "https://referrer.example/", &request), kLMNoErr);
    ASSERT_TRUE(spinMainUntil([] { return completions > 0; }));
    pf::RunLoop::main()->runOnce(0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(request.status, kLMNoErr);
    EXPECT_EQ(request.result["path"].stringValue(), "/echo");
    EXPECT_EQ(request.referenceCount.load(), 1);
    MusicStoreRequestRelease(&request);
}

TEST_F(MusicStoreTest, AStoreFrontChangeIsBroadcast) {
    MusicStore* client = MusicStoreCreate(nullptr);
    std::vector<LMFourCharCode> heard;
    LMMessageReceiverRecord receiver;
    ASSERT_EQ(LMMessageReceiverInitWithFunction(&receiver, [&](LMFourCharCode code, uintptr_t, uintptr_t, uintptr_t) { heard.push_back(code); }), kLMNoErr);
    ASSERT_EQ(LMMessageSenderAddReceiver(client->broadcaster(), &receiver), kLMNoErr);
    QVDevice::currentDevice()->setStoreFrontIdentifier("143443-4,29");
    ASSERT_TRUE(spinMainUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard.front(), kMusicStoreStoreFrontChanged);
    QVDevice::currentDevice()->setStoreFrontIdentifier(std::nullopt);
    LMMessageReceiverDispose(&receiver);
}

}  // namespace
