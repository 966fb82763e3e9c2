#include "platform/markupkit/LKAppDataStorage.h"

#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace {

// A store that keeps what it is given in memory, as the shell's would in its file.
class MemoryStore final : public pf::Object, public LKAppDataStore {
public:
    pf::Value appDataNamed(const std::string& identifier) override {
        std::lock_guard lock(_lock);
        return saved[identifier];
    }
    bool setAppDataNamed(const pf::Value::Dictionary& values, const std::string& identifier) override {
        std::lock_guard lock(_lock);
        saved.setObjectForKey(pf::Value(values), identifier);
        ++writes;
        return true;
    }
    pf::Value snapshot() {
        std::lock_guard lock(_lock);
        return saved;
    }
    int writeCount() {
        std::lock_guard lock(_lock);
        return writes;
    }

    pf::Value saved = pf::Value::dictionary();

private:
    std::mutex _lock;
    int writes = 0;
};

TEST(LKAppDataStorageTest, AStorageOfAStoreReadsAndWritesOnlyThroughIt) {
    vtest::TestRoot root;
    auto store = pf::make<MemoryStore>();
    store->saved.setObjectForKey(pf::Value::dictionary({{"kept", "1"}, {"number", 7}}), "app");
    store->saved.setObjectForKey(pf::Value::dictionary({{"other", "x"}}), "vendor");

    EXPECT_FALSE(LKAppDataStorage::initWithStoreIdentifier(nullptr, "app"));
    EXPECT_FALSE(LKAppDataStorage::initWithStoreIdentifier(pf::IRef<LKAppDataStore>(store), ""));

    auto storage = LKAppDataStorage::initWithStoreIdentifier(pf::IRef<LKAppDataStore>(store), "app");
    ASSERT_TRUE(storage);
    // Only strings are the storage's; a value of another kind is not read as one.
    EXPECT_EQ(storage->getItem("kept").value_or(""), "1");
    EXPECT_FALSE(storage->getItem("number"));
    EXPECT_FALSE(storage->getItem("other"));

    ASSERT_TRUE(storage->setItem("k", "5"));
    storage->removeItem("kept");
    EXPECT_FALSE(storage->setItem("big", std::string(kLKAppDataStorageQuota, 'x')));
    storage->synchronize();
    const pf::Value saved = store->snapshot();
    EXPECT_EQ(saved["app"], pf::Value::dictionary({{"k", "5"}}));
    EXPECT_EQ(saved["vendor"], pf::Value::dictionary({{"other", "x"}}));
    EXPECT_GE(store->writeCount(), 1);

    // Nothing of the storage's own lands in the box.
    EXPECT_TRUE(std::filesystem::is_empty(root.path()));

    // A new storage of the same store and identifier sees what the first one saved.
    auto reopened = LKAppDataStorage::initWithStoreIdentifier(pf::IRef<LKAppDataStore>(store), "app");
    EXPECT_EQ(reopened->getItem("k").value_or(""), "5");
    EXPECT_EQ(reopened->keys(), std::vector<std::string>{"k"});
}

}  // namespace
