/*
 * Checks how an account store keeps its records, tokens and password across a restart, and how it
 * copes with a records file it can't parse. A restart is played by building a second store over
 * the same path, so whatever the second one knows came from storage and not from the first object.
 * The store's requests answer through callbacks, which answerOf turns into blocking calls; one
 * step therefore ends before the next begins. A FakeCloud stands in for the service and has to be
 * running before a store is pointed at it.
 */
#include "platform/accounts/CloudAccountRequests.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/accounts/SystemAccountStore.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/prefs/Keychain.h"
#include "tests/support/TestRoot.h"
#include "tests/support/cloudphotos/FakeCloud.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using pf::Ref;
using pf::SystemAccount;
using pf::SystemAccountAnswer;
using pf::SystemAccountStore;

// Runs one request of the store and waits for its one answer.
SystemAccountAnswer answerOf(const std::function<void(pf::SystemAccountCompletion)>& request) {
    // The promise is shared because a std::function needs a copyable callable and std::promise
    // can't be copied. The lambda's share also keeps it alive for as long as the store holds the
    // completion. A second answer to the same request would make set_value throw.
    auto promise = std::make_shared<std::promise<SystemAccountAnswer>>();
    std::future<SystemAccountAnswer> answer = promise->get_future();
    request([promise](const SystemAccountAnswer& a) { promise->set_value(a); });
    return answer.get();
}

// A two-step account: the service wants the token a verified code gave before it registers.
pf::Value twoStepFixture() {
    return pf::Value::dictionary({{"account", pf::Value::dictionary({{"username", "ada@example.com"},
                                                                     {"password", "pw"},
                                                                     {"personID", "P1"},
                                                                     {"firstName", "Ada"},
                                                                     {"lastName", "Lovelace"},
                                                                     {"email", "ada@example.com"},
                                                                     {"twoStep", true},
                                                                     {"code", "123456"}})}});
}

Ref<SystemAccountStore> storeOver(const std::string& path, const vtest::FakeCloud& cloud) {
    auto store = pf::make<SystemAccountStore>(path);
    // The service URL is set before the store is handed out, so no request of these tests can go
    // out to a different address.
    store->setServiceURL(cloud.url(""));
    return store;
}

TEST(SystemAccountStore, ASavedAccountAndItsTokensComeBackInTheNextStoreOverTheSameFile) {
    vtest::TestRoot root;
    vtest::FakeCloud cloud(twoStepFixture());
    ASSERT_TRUE(cloud.isRunning());
    const std::string path = pf::boxPath(SystemAccountStore::kRecordsPath);
    {
        // The inner scope lets go of the test's references to this store, the account and the
        // verify request before the next store is built.
        auto store = storeOver(path, cloud);
        Ref<SystemAccount> account = store->newCloudAccount("ada@example.com", std::string("pw"), true);
        auto verify = pf::make<KRXHighSecurityAccountVerifyCode>(account, pf::Value::dictionary({{"id", "d1"}}),
                                                                 "123456", store);
        std::promise<bool> verified;
        // Verification comes before registration: with twoStep set in the fixture, the service
        // refuses an account that has no token from a verified code.
        verify->start([&verified](Ref<KRXCloudAccountRequest> request) { verified.set_value(request->succeeded()); });
        ASSERT_TRUE(verified.get_future().get());
        ASSERT_TRUE(answerOf([&](auto done) { store->registerAccount(account, done); }).success);
        ASSERT_TRUE(answerOf([&](auto done) { store->saveAccount(account, done); }).success);
    }

    auto store = storeOver(path, cloud);
    Ref<SystemAccount> record = store->accountForPersonID("P1");
    ASSERT_TRUE(record);
    // This compares references: the primary account is the very record that the lookup by person
    // ID returned.
    EXPECT_EQ(store->primaryAccount(), record);
    EXPECT_EQ(record->username(), "ada@example.com");
    EXPECT_EQ(record->firstName(), "Ada");
    EXPECT_EQ(record->lastName(), "Lovelace");
    EXPECT_EQ(record->urlForDataclass(pf::kSystemAccountDataclassMediaStream), cloud.url(""));
    EXPECT_EQ(record->authenticationToken(), std::optional<std::string>("T-P1"));
    // The password isn't carried over. The reloaded record works from its authentication token,
    // and a new sign-in has to supply the password again, as the one below does.
    EXPECT_FALSE(record->credentialPassword());
    EXPECT_EQ(store->twoStepTokenForUsername("ada@example.com"), std::optional<std::string>("TS-P1"));
    // The kept two-step token still satisfies the service: a new sign-in needs no code.
    Ref<SystemAccount> again = store->newCloudAccount("ada@example.com", std::string("pw"), false);
    EXPECT_TRUE(answerOf([&](auto done) { store->registerAccount(again, done); }).success);

    // Neither the password nor a token is in the records file.
    std::string file = pf::readTextFile(path).value_or("");
    // Finding the user name first proves that the file was read. With value_or("") a missing file
    // would otherwise pass the searches for secrets below.
    EXPECT_NE(file.find("ada@example.com"), std::string::npos);
    // The password is searched for with its tags because two bare letters could turn up anywhere
    // in the file. Both tokens need their own search, since "TS-P1" doesn't contain "T-P1".
    for (const char* secret : {"<string>pw</string>", "T-P1", "TS-P1"}) EXPECT_EQ(file.find(secret), std::string::npos) << secret;

    // Removing the account after the restart removes its token and, for the next store, the record.
    EXPECT_TRUE(answerOf([&](auto done) { store->removeAccount(record, done); }).success);
    // The token lookup is static, so it asks the token storage directly and not the records this
    // store holds in memory.
    EXPECT_FALSE(SystemAccountStore::tokenForPerson("P1"));
    EXPECT_FALSE(storeOver(path, cloud)->accountForPersonID("P1"));
}

TEST(SystemAccountStore, AnUnreadableRecordsFileIsSetAsideWithALogLineAndTheStoreStartsEmpty) {
    vtest::TestRoot root;
    // Capturing starts before the store exists, so the line is caught whether the file is read on
    // construction or at the first lookup.
    LogCapture log({kKRXSystemLog});
    const std::string path = pf::boxPath(SystemAccountStore::kRecordsPath);
    // Cutting the path at its last slash gives the parent folder, which must exist before the junk
    // file can be written.
    ASSERT_TRUE(pf::createDirectory(path.substr(0, path.rfind('/')), true));
    // The property list breaks off after a key: no value follows and the open tags aren't closed,
    // so it can't be parsed.
    const std::string junk = "<plist><dict><key>Accounts</key>";
    ASSERT_TRUE(pf::writeFileAtomically(path, junk));

    auto store = pf::make<SystemAccountStore>(path);
    EXPECT_FALSE(store->primaryAccount());
    // The unreadable bytes are kept whole under the ".corrupt" name, so setting the file aside
    // loses nothing.
    EXPECT_EQ(pf::readTextFile(path + ".corrupt").value_or(""), junk);
    std::vector<std::string> lines = log.linesOf(kKRXSystemLog);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("set aside unreadable file " + path), std::string::npos) << lines[0];

    // Records that make no account are skipped; the others are read.
    auto account = pf::make<SystemAccount>("P2", "Ben", "", "ben@example.com", pf::Value::dictionary());
    // Saving after the bad file was set aside shows that the store can write a new, readable file
    // at the same path.
    ASSERT_TRUE(answerOf([&](auto done) { store->saveAccount(account, done); }).success);
    pf::Value onDisk = pf::propertyListWithContentsOfFile(path);
    pf::Value records = onDisk["Accounts"];
    // Two kinds of bad record join the good one: a dictionary with a person ID but no user name,
    // and a string where a dictionary belongs.
    records.append(pf::Value::dictionary({{"personID", "no user name"}}));
    records.append("not a record");
    onDisk.setObjectForKey(records, "Accounts");
    ASSERT_TRUE(pf::writePropertyListToFile(onDisk, path, pf::PropertyListFormat::XML));
    auto next = pf::make<SystemAccountStore>(path);
    ASSERT_TRUE(next->accountForPersonID("P2"));
    EXPECT_EQ(next->accountForPersonID("P2")->firstName(), "Ben");
    EXPECT_FALSE(next->accountForPersonID("no user name"));
}

}  // namespace
