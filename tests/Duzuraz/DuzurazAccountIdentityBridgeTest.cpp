#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazAccountBridge.h"
#include "Duzuraz/DuzurazIdentity.h"
#include "Duzuraz/DuzurazStorage.h"
#include "Duzuraz/HttpCookieManager.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "tests/Duzuraz/support/BridgeObjectFixture.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>

namespace {

// The identity over the real registration and storage objects, their queries taken in place of
// the bridge.
class DuzurazAccountIdentityBridge : public duzuraztest::BridgeObjectFixture {
protected:
    DuzurazAccountIdentityBridge() {
        DuzurazAccountBridge::setShared(nullptr);
        store->removeAllCookies();
        previousHost = facade->apiServerHostname();
        facade->setApiServerHostname(std::string("127.0.0.1:8443"));
        facade->purgeIdentity();
        setOnQuery([this](const std::string& query) {
            std::lock_guard guard(lock);
            if (query.find("method=getDeviceTokens") != std::string::npos) ++fetches;
            changed.notify_all();
        });
    }
    ~DuzurazAccountIdentityBridge() override {
        setOnQuery(nullptr);
        facade->purgeIdentity();
        store->removeAllCookies();
        facade->setApiServerHostname(previousHost);
    }
    // The limit only stops a broken test.
    bool waitForFetch() {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(30), [&] { return fetches > 0; });
    }

    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    pf::Ref<pf::HTTPCookieStorage> store = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    std::optional<std::string> previousHost;
    std::mutex lock;
    std::condition_variable changed;
    int fetches = 0;
};

TEST_F(DuzurazAccountIdentityBridge, DeviceTokensArriveThroughTheBindEvent) {
    setAccounts({"DAK1"}, "DAK1");
    facade->retrieveDeviceTokens();
    ASSERT_TRUE(waitForFetch());
    clearQueries();
    feedEvent("vizo.registration", "bindComplete",
              pf::Value::array({"DuzurazId=d; Path=/", "SecureDuzurazId=e; Path=/"}));

    EXPECT_FALSE(facade->gettingDeviceTokens());
    EXPECT_EQ(facade->duzurazIdValue(), std::optional<std::string>("d"));
    EXPECT_EQ(HttpCookieManager::sharedInstance()->valueForKey(kSecureDuzurazIdKey), std::optional<std::string>("e"));
    pf::Ref<DuzurazStorage> storage = DuzurazStorage::sharedInstance();
    EXPECT_EQ(storage->getItemKey(std::string("DAK1"), kDuzurazIdKeyKey).stringValue(), kDuzurazIdKey);
    const std::vector<std::string> sent = queries();
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        "object=vizo.registration&method=setActivationTokens&DuzurazId=d&SecureDuzurazId=e"),
              sent.end());

    // The listener went with the answer: a second bind changes nothing.
    feedEvent("vizo.registration", "bindComplete",
              pf::Value::array({"DuzurazId=x; Path=/", "SecureDuzurazId=y; Path=/"}));
    EXPECT_EQ(facade->duzurazIdValue(), std::optional<std::string>("d"));

    facade->purgeIdentity();
    EXPECT_TRUE(storage->getItemKey(std::string("DAK1"), kDuzurazIdKeyKey).isNull());
}

}  // namespace
