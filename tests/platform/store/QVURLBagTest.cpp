#include "platform/services/KRXStoreURLBag.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVStoreConfiguration.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"
#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

TEST_F(FakeStoreTest, AVerifiedBagAnswersItsValuesAndTheBoxServicesReadThem) {
    auto bag = QVURLBag::URLBagForContext();
    pf::Ref<pf::Error> error;
    pf::Value radio = bag->valueForKeyError("radio", &error);
    ASSERT_TRUE(radio.isDictionary()) << (error ? error->description() : "");
    EXPECT_TRUE(radio["enabled"].boolValue());
    EXPECT_EQ(verifier.calls, 1);

    auto shared = KRXStoreURLBag::sharedInstance();
    EXPECT_TRUE(shared->isValid());
    EXPECT_EQ(shared->valueForKeyPath("radio.enabled"), pf::Value(true));
    EXPECT_TRUE(shared->valueForKeyPath("radio.enabled.deeper").isNull());
    EXPECT_TRUE(shared->valueForKey("no-such-key").isNull());

    // A second read uses the held bag; invalidation makes the next read load it again.
    (void)bag->valueForKeyError("radio");
    EXPECT_EQ(store.requestsTo("/bag").size(), 1u);
    bag->invalidate();
    EXPECT_FALSE(shared->isValid());
    (void)bag->valueForKeyError("radio");
    EXPECT_EQ(store.requestsTo("/bag").size(), 2u);
}

TEST_F(FakeStoreTest, ABagTheVerifierRefusesIsNeverUsed) {
    struct Case {
        const char* what;
        pf::Value script;
        bool refusingVerifier;
    };
    const Case cases[] = {
        {"a refusing verifier", pf::Value::dictionary(), true},
        {"a signature that does not match", pf::Value::dictionary({{"corruptSignature", true}}), false},
    };
    vtest::RefusingBagVerifier refusing;
    for (const auto& c : cases) {
        QVURLBag::resetAllForTesting();
        store.setScript(c.script);
        QVURLBag::setVerifier(c.refusingVerifier ? static_cast<QVURLBagVerifier*>(&refusing) : &verifier);
        auto bag = QVURLBag::URLBagForContext();
        pf::Ref<pf::Error> error;
        EXPECT_TRUE(bag->valueForKeyError("radio", &error).isNull()) << c.what;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->code(), JWErrorCodeSecurityError) << c.what;
        EXPECT_FALSE(KRXStoreURLBag::sharedInstance()->isValid()) << c.what;
        EXPECT_TRUE(KRXStoreURLBag::sharedInstance()->valueForKey("radio").isNull()) << c.what;
        // Nor does a store request trust the hosts such a bag names.
        EXPECT_FALSE(bag->isTrustedStoreURL(pf::URL::URLWithString(store.url("/echo")))) << c.what;
    }
}

TEST_F(FakeStoreTest, WithoutAStoreBagRequestsFailAndOthersGoWithoutIdentity) {
    QVStoreConfiguration::setBagURL({});
    QVURLBag::resetAllForTesting();
    pf::Ref<pf::Error> error;
    EXPECT_FALSE(QVURLBag::URLBagForContext()->loadSynchronously(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), QVErrorCodeNotAvailable);

    auto run = [&](pf::Ref<QVMutableURLRequestProperties> properties) {
        std::atomic<bool> answered{false};
        pf::Ref<pf::Error> requestError;
        pf::make<QVURLConnectionRequest>(properties)->startWithConnectionResponseBlock(
            [&](pf::Bytes, pf::Ref<pf::HTTPURLResponse>, pf::Ref<pf::Error> e) {
                requestError = e;
                answered = true;
            });
        EXPECT_TRUE(spinMainUntil([&] { return answered.load(); }));
        return requestError;
    };
    auto byKey = pf::make<QVMutableURLRequestProperties>(pf::URL());
    byKey->setURLBagKey("storeSearch");
    auto keyError = run(byKey);
    ASSERT_TRUE(keyError);
    EXPECT_EQ(keyError->code(), QVErrorCodeNotAvailable);

    // An artwork or page URL still loads, and no store identity goes with it.
    auto direct = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(store.url("/echo")));
    direct->setValueForHTTPHeaderField("143441-1,29", QVHTTPHeaderStoreFront);
    EXPECT_FALSE(run(direct));
    auto sent = store.requestsTo("/echo");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header(QVHTTPHeaderStoreFront), "");
    EXPECT_EQ(sent[0].header("X-Guid"), "");
}

}  // namespace
