#include "Duzuraz/DuzurazStorage.h"
#include "Duzuraz/URLEncode.h"
#include "tests/Duzuraz/support/BridgeObjectFixture.h"

#include <string>
#include <vector>

using duzuraztest::BridgeObjectFixture;

namespace {

class DuzurazStorageStores : public BridgeObjectFixture {
protected:
    // The query that sends these stores (the encoding has its own cases).
    static std::string sent(const pf::Value& stores) {
        return "object=vizo.storage&property=data&value=" + urlEncodeByReplacingPercentEscapesUsingEncoding(json(stores));
    }
    pf::Ref<DuzurazStorage> storage = DuzurazStorage::sharedInstance();
};

}  // namespace

TEST_F(DuzurazStorageStores, KeepsItemsPerKnownAccountAndSendsAllStores) {
    setAccounts({"acct1"}, "acct1");
    clearQueries();
    const std::optional<std::string> account("acct1");
    storage->setItemKeyValue(account, "k", "v");
    EXPECT_EQ(storage->getItemKey(account, "k"), pf::Value("v"));
    EXPECT_EQ(storage->length(account), 1u);
    const pf::Value stores = pf::Value::dictionary({{"acct1", pf::Value::dictionary({{"k", "v"}})}});
    EXPECT_EQ(onlyQuery(), sent(stores));

    for (const std::optional<std::string>& unknown :
         {std::optional<std::string>(DuzurazStorage::NO_DEVICE_ACCOUNT), std::optional<std::string>("acct2"),
          std::optional<std::string>()}) {
        storage->setItemKeyValue(unknown, "k", "x");
        EXPECT_EQ(onlyQuery(), sent(stores)) << "nothing stored, the stores still sent";
        EXPECT_FALSE(storage->getData(unknown));
        EXPECT_EQ(storage->length(unknown), 0u);
        EXPECT_TRUE(storage->getItemKey(unknown, "k").isNull());
    }

    storage->removeItemKey(account, "k");
    EXPECT_EQ(onlyQuery(), sent(pf::Value::dictionary({{"acct1", pf::Value::dictionary()}})));
    storage->setItemKeyValue(account, "n", 2);
    storage->clear(account);
    storage->clearAll();
    EXPECT_EQ(queries(), (std::vector<std::string>{sent(pf::Value::dictionary({{"acct1", pf::Value::dictionary({{"n", 2}})}})),
                                                   sent(pf::Value::dictionary({{"acct1", pf::Value::dictionary()}})),
                                                   sent(pf::Value::dictionary())}));
}

TEST_F(DuzurazStorageStores, TakesOnlyReadableUpdatesFromTheBridge) {
    setAccounts({"a"}, "a");
    const pf::Value stores = pf::Value::dictionary({{"a", pf::Value::dictionary({{"k", "v"}})}});
    feedProperties("vizo.storage", pf::Value::dictionary({{"data", json(stores)}}));
    EXPECT_EQ(storage->data(), stores);
    for (const pf::Value& unreadable : {pf::Value("not json"), pf::Value("[1]"), pf::Value(stores), pf::Value()}) {
        feedProperties("vizo.storage", pf::Value::dictionary({{"data", unreadable}}));
        EXPECT_EQ(storage->data(), stores) << unreadable.description();
    }
    feedProperties("vizo.storage", pf::Value::dictionary({{"other", "{}"}}));
    EXPECT_EQ(storage->data(), stores);
    EXPECT_FALSE(vizo->syncDataForObject("storage").containsKey("other")) << "the object keeps its own properties";
    feedProperties("vizo.storage", pf::Value::dictionary({{"data", "{}"}}));
    EXPECT_EQ(storage->data(), pf::Value::dictionary());
}
