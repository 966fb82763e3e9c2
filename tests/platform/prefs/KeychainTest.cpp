/*
 * Exercises the keychain through real files under a test root: an items file, encrypted as a
 * whole, and a separate key file. Tests often open the same two files again with a fresh keychain,
 * so that what they read comes from disk and not from the memory of the first. Damage, a wrong or
 * lost key and failed writes are then brought about from outside, and each must end in an error
 * code with the stored items left as they were.
 */
#include "platform/prefs/Keychain.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using pf::Bytes;
using pf::Keychain;
using pf::KeychainItem;
using pf::KeychainQuery;
using pf::Value;

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

KeychainItem item(std::string service, std::string account, std::string secret,
                  Value attributes = Value::dictionary()) {
    KeychainItem result;
    result.service = std::move(service);
    result.account = std::move(account);
    result.secret = bytes(secret);
    result.attributes = std::move(attributes);
    return result;
}

struct KeychainFiles {
    // Declared first because members are initialised in order: boxPath is asked once the test root
    // exists, and the two file paths are built from the folder.
    vtest::TestRoot root;
    std::string folder = pf::boxPath("/var/db/keychain");
    std::string items = folder + "/keychain.vkc";
    std::string key = folder + "/box.key";
    // Each call makes a separate keychain on the same files, as another opener would.
    pf::Ref<Keychain> open() const { return pf::make<Keychain>(items, key); }
};

// A null error gives 0, so a call that failed without filling in its error does not pass for one
// of the expected codes.
int64_t errorCode(const pf::Ref<pf::Error>& error) { return error ? error->code() : 0; }

TEST(Keychain, AddFindUpdateAndDeleteItems) {
    KeychainFiles files;
    auto keychain = files.open();
    // The length is given because the data contains zero bytes, which would end a plain C string.
    // It also starts with 0xff, which is not valid text in UTF-8, so it has to survive as raw
    // bytes.
    const Value generic = Value::data("\xff\xfeG\0U\0", 6);
    ASSERT_TRUE(keychain->addItem(item("ZeltoConnect", "someone", "s3cret",
                                       Value::dictionary({{pf::kPFKeychainGenericAttribute, generic}}))));
    ASSERT_TRUE(keychain->addItem(item("lanshare", "someone_GUID", "other")));

    pf::Ref<pf::Error> error;
    // Service and account are those of the first item, and neither has an access group, so the
    // different secret and the missing generic attribute do not make it a new item.
    EXPECT_FALSE(keychain->addItem(item("ZeltoConnect", "someone", "again"), &error));
    EXPECT_EQ(errorCode(error), pf::kPFKeychainDuplicateItemError);
    EXPECT_TRUE(keychain->addItem(item("ZeltoConnect", "someone", "grouped",
                                       Value::dictionary({{pf::kPFKeychainAccessGroupAttribute, "g"}}))))
        << "another access group is another item";

    // Matches the first item only: the grouped one has the same service and account but no generic
    // attribute.
    KeychainQuery byGeneric;
    byGeneric.attributes.setObjectForKey(generic, pf::kPFKeychainGenericAttribute);
    auto found = keychain->findItem(byGeneric);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->account, "someone");
    EXPECT_EQ(found->secret, bytes("s3cret"));
    // The test never set a date, so the keychain must have. 1.5e9 seconds after 1970 falls in
    // 2017, which rules out a zero or unset date.
    EXPECT_GT(found->creationDate.timeIntervalSince1970(), 1.5e9);
    // A query without conditions matches everything: the first item, the lanshare one and the
    // grouped one.
    EXPECT_EQ(keychain->findItems(KeychainQuery{})->size(), 3u);

    // The secret is replaced, but the attributes are merged: the label is added and the generic
    // attribute stays, so the same query still finds the item.
    ASSERT_TRUE(keychain->updateItems(byGeneric, bytes("new"), Value::dictionary({{"label", "L"}})));
    found = keychain->findItem(byGeneric);
    EXPECT_EQ(found->secret, bytes("new"));
    EXPECT_EQ(found->attributes["label"], Value("L"));
    EXPECT_EQ(found->attributes[pf::kPFKeychainGenericAttribute], generic);

    KeychainQuery lanshare;
    lanshare.service = "lanshare";
    ASSERT_TRUE(keychain->deleteItems(lanshare));
    for (auto failed : {!keychain->findItem(lanshare, &error).has_value(),
                        !keychain->deleteItems(lanshare, &error),
                        !keychain->updateItems(lanshare, bytes("x"), Value(), &error)}) {
        EXPECT_TRUE(failed);
        EXPECT_EQ(errorCode(error), pf::kPFKeychainItemNotFoundError);
    }
    // Three items less the deleted one. The new keychain can only know this from the file.
    EXPECT_EQ(files.open()->findItems(KeychainQuery{})->size(), 2u) << "a second opener sees them";
}

TEST(Keychain, TheSharedKeychainLivesUnderTheBoxRoot) {
    KeychainFiles files;
    // The shared instance must resolve to the same file as this test's own paths; otherwise tests
    // would write to a keychain outside their root.
    EXPECT_EQ(Keychain::sharedInstance()->path(), files.items);
    EXPECT_EQ(Keychain::sharedInstance(), Keychain::sharedInstance());
    ASSERT_TRUE(Keychain::sharedInstance()->addItem(item("svc", "acct", "pw")));
    // Reading through a second opener shows that the shared instance had written the item out by
    // the time addItem returned.
    EXPECT_EQ(files.open()->findItem(KeychainQuery{})->secret, bytes("pw"));
}

TEST(Keychain, SecretsAreEncryptedAtRestUnderAnOwnerOnlyKey) {
    KeychainFiles files;
    EXPECT_FALSE(pf::fileExists(files.key)) << "no key before first use";
    ASSERT_TRUE(files.open()->addItem(item("receiver", "melvira-account", "hunter2-password")));

    auto key = pf::attributesOfItem(files.key);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->permissions, 0600u);
    EXPECT_EQ(key->size, 32u);
    EXPECT_EQ(pf::attributesOfItem(files.items)->permissions, 0600u);
    std::string onDisk = pf::readTextFile(files.items).value();
    // Service and account names are searched for as well as the secret, since they too must not be
    // readable in the file.
    for (const char* clear : {"hunter2-password", "melvira-account", "receiver"})
        EXPECT_EQ(onDisk.find(clear), std::string::npos) << clear << " is stored in clear";
    EXPECT_EQ(files.open()->description().find("hunter2"), std::string::npos);
}

TEST(Keychain, ATamperedOrUnreadableFileIsAnErrorAndIsLeftAlone) {
    KeychainFiles files;
    ASSERT_TRUE(files.open()->addItem(item("svc", "acct", "secret")));
    const std::string good = pf::readTextFile(files.items).value();
    const std::string goodKey = pf::readTextFile(files.key).value();

    std::vector<std::pair<std::string, std::string>> damaged;  // name, file contents
    // Damages the start, two places further in and the very last byte, one at a time. Flipping a
    // single bit is the smallest change, and each must be noticed.
    for (size_t at : {size_t(0), size_t(5), size_t(20), good.size() - 1}) {
        std::string flipped = good;
        flipped[at] = char(flipped[at] ^ 0x01);
        damaged.emplace_back("byte " + std::to_string(at) + " flipped", flipped);
    }
    damaged.emplace_back("truncated", good.substr(0, good.size() - 3));
    // An empty file that exists is damage, not a new keychain; taking it for new would let the
    // next add replace it.
    damaged.emplace_back("empty", "");
    for (const auto& [name, contents] : damaged) {
        ASSERT_TRUE(pf::writeFileAtomically(files.items, contents, nullptr, 0600));
        auto keychain = files.open();
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(keychain->findItems(KeychainQuery{}, &error)) << name;
        EXPECT_EQ(errorCode(error), pf::kPFKeychainCorruptError) << name;
        // Adding means writing the file anew. If it went ahead without having read the old items,
        // they would be lost, so it has to fail before it writes.
        EXPECT_FALSE(keychain->addItem(item("svc2", "acct", "x"), &error)) << name;
        EXPECT_EQ(pf::readTextFile(files.items).value(), contents) << name << ": was overwritten";
    }

    ASSERT_TRUE(pf::writeFileAtomically(files.items, good, nullptr, 0600));
    // The items file is intact again and the key has the right length of 32 bytes, so only the
    // failed decryption can give the error away.
    ASSERT_TRUE(pf::writeFileAtomically(files.key, std::string(32, 'k'), nullptr, 0600));
    pf::Ref<pf::Error> error;
    EXPECT_FALSE(files.open()->findItems(KeychainQuery{}, &error)) << "another box's key";
    EXPECT_EQ(errorCode(error), pf::kPFKeychainCorruptError);

    // A missing key is normal only while there are no items. Once they exist, a newly made key
    // could not open them, so the add has to fail.
    ASSERT_TRUE(pf::removeItem(files.key));
    EXPECT_FALSE(files.open()->addItem(item("svc2", "acct", "x"), &error)) << "key lost";
    EXPECT_EQ(errorCode(error), pf::kPFKeychainCorruptError);
    EXPECT_FALSE(pf::fileExists(files.key)) << "a lost key is not silently replaced";

    // The original key comes back with wider permissions. It must still open the items, and using
    // it sets the mode back to 0600, so the read comes before the check.
    ASSERT_TRUE(pf::writeFileAtomically(files.key, goodKey, nullptr, 0644));
    EXPECT_EQ(files.open()->findItems(KeychainQuery{}).value().size(), 1u);
    EXPECT_EQ(pf::attributesOfItem(files.key)->permissions, 0600u) << "a widened key is narrowed";
}

TEST(Keychain, AFailedWriteLeavesThePreviousItems) {
    KeychainFiles files;
    auto keychain = files.open();
    ASSERT_TRUE(keychain->addItem(item("svc", "first", "1")));
    // An atomic write goes through these steps in turn. Until the rename succeeds the old file is
    // still in place, so a failure at any of them must lose nothing.
    for (auto operation : {pf::FileOperation::Write, pf::FileOperation::Sync,
                           pf::FileOperation::Rename}) {
        pf::setFileFaultForTesting(operation, 1);
        EXPECT_FALSE(keychain->addItem(item("svc", "second", "2")));
        pf::clearFileFaultsForTesting();
        // Asks the same keychain object that failed, so its view in memory must not have kept the
        // second item either.
        auto all = keychain->findItems(KeychainQuery{});
        ASSERT_TRUE(all);
        ASSERT_EQ(all->size(), 1u);
        EXPECT_EQ(all->front().account, "first");
    }
}

TEST(Keychain, DictionaryFormCarriesAttributesDataAndDates) {
    KeychainItem original = item("svc", "acct", "pw", Value::dictionary({{"label", "L"}}));
    original.creationDate = pf::Date(100);
    original.modificationDate = pf::Date(200);
    Value dictionary = Keychain::dictionaryFromItem(original);
    // The dictionary is flat: the secret stands under "data", beside the item's own attributes
    // such as the label.
    EXPECT_EQ(dictionary["data"], Value(bytes("pw")));
    EXPECT_EQ(dictionary["label"], Value("L"));
    auto back = Keychain::itemFromDictionary(dictionary);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->service, "svc");
    EXPECT_EQ(back->secret, bytes("pw"));
    // On the way back the keys for service, account, data and dates are taken out again, so only
    // the label is left among the attributes.
    EXPECT_EQ(back->attributes, Value::dictionary({{"label", "L"}}));
    EXPECT_EQ(back->modificationDate, pf::Date(200));

    // One value of the wrong kind and two dictionaries with a wrongly typed entry: a number for
    // the service and text for the data. These are refused, not converted.
    for (const Value& bad : {Value("not a dictionary"), Value::dictionary({{"service", 5}}),
                             Value::dictionary({{"data", "text, not data"}})}) {
        // A new error for each value, so that a code left over from the previous one cannot
        // satisfy the check.
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(Keychain::itemFromDictionary(bad, &error)) << bad.description();
        EXPECT_EQ(errorCode(error), pf::kPFKeychainParameterError);
    }
}

}  // namespace
