#include "sharing/library/KRXLNSManager.h"
#include "sharing/library/KRXLanshareAccountCreationController.h"
#include "sharing/library/VQLumoraPhotoDataClient.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXUserPasswordAccount.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSDataServer.h"
#include "platform/services/KRXLNSDataServerConfiguration.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXLNSDataServerManager.h"
#include "platform/services/KRXLNSFakeDiscovery.h"
#include "platform/services/KRXLNSLibraryDirectory.h"
#include "platform/services/KRXLNSStandaloneDataClient.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/store/QVLockdown.h"
#include "platform/store/QVURLBag.h"
#include "tests/media/doubles/OnePlayerManager.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/ui/doubles/RecordingController.h"
#include "ui/textentry/GXTextEntryButtonsDialogInterface.h"

#include <gtest/gtest.h>

namespace {

// The code prompt: it notes what it showed and what Lanshare stood at then, and answers `code`.
class CodeEntry final : public GXTextEntryButtonsDialogInterface {
public:
    std::optional<std::string> runModal(const GXTextEntryButtonsDialogSettings& settings,
                                        GXTextEntryButtonsDialogDelegate&) override {
        titles.push_back(settings.title);
        groupAtPrompt = manager ? manager->lnsGroupID() : std::nullopt;
        return code;
    }
    std::optional<std::string> code;
    std::vector<std::string> titles;
    std::optional<std::string> groupAtPrompt;
    KRXLNSManager* manager = nullptr;
};

pf::Ref<KRXLNSDataServerConfiguration> configuration(uint64_t machine, const char* name, uint32_t type,
                                                     uint32_t version) {
    return pf::make<KRXLNSDataServerConfiguration>(pf::make<KRXLNSDataServerID>(machine, 1, name), type, version,
                                                   name);
}

// The manager over a scripted discovery and the stand-in store, with the shared account manager
// knowing the Lanshare type.
class KRXLNSManagerTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
        accounts = GXAccountManager::sharedInstance();
        accounts->registerClassForType(GXAccountClass::of<GXUserPasswordAccount>(), GXAccountType::lanshare().get());
        discovery = pf::make<KRXLNSFakeDiscovery>();
        manager = pf::make<KRXLNSManager>(pf::IRef<KRXLNSDiscovery>(discovery));
        codeEntry.manager = manager.get();
        GXTextEntryButtonsDialogInterface::setShared(&codeEntry);
    }
    void TearDown() override {
        GXTextEntryButtonsDialogInterface::setShared(nullptr);
        KRXLNSManager::setPhotoDataClientFactory(nullptr);
        manager->disableLanshare();
        for (const auto& account : accounts->accountsOfType(GXAccountType::lanshare().get()))
            accounts->removeAccount(account.get());
    }

    pf::Ref<GXAccount> signedIn(const std::string& name) {
        auto account = accounts->accountWithNameOfTypeCreate(name, GXAccountType::lanshare().get(), true);
        accounts->manageAccount(account.get());
        accounts->markAsPreferredAccount(account.get());
        account->markAccountOptionsAsSet();
        return account;
    }
    static std::optional<std::string> storedGroup() {
        return sharedDorvanePreferences()->stringForKey(kKRXLanshareGroupIDPreference);
    }
    // Asks for the group and waits for the accounts notification that ends every request.
    void request(const std::string& name, const std::string& password) {
        const size_t before = countOf(LNSAccountsChangedNotification);
        manager->enableLanshareWithAccountNameAndPassword(name, password);
        ASSERT_TRUE(spinMainUntil([&] { return countOf(LNSAccountsChangedNotification) > before; }));
    }
    size_t countOf(const std::string& name) {
        size_t n = 0;
        for (const auto& entry : posted.entries()) n += entry.name == name;
        return n;
    }
    std::vector<std::string> sentPasswords() {
        std::vector<std::string> passwords;
        for (const auto& sent : store.requestsTo("/getShareIdentifiers"))
            passwords.push_back(
                pf::URL::URLWithString("https://x/?" + sent.body).decodedQueryParameters()["password"].stringValue());
        return passwords;
    }

    pf::Ref<GXAccountManager> accounts;
    pf::Ref<KRXLNSFakeDiscovery> discovery;
    pf::Ref<KRXLNSManager> manager;
    CodeEntry codeEntry;
    shtest::NotificationLog posted{{LNSGroupIDRequestFinishedNotification, LNSAccountsChangedNotification,
                                    LNSEnabledNotification}};
};

}  // namespace

TEST_F(KRXLNSManagerTest, StoreAnswersDecideTheGroup) {
    struct Case {
        pf::Value answer;
        std::optional<std::string> group;  // stored and browsed; none: Lanshare turned off
    };
    const Case cases[] = {
        {pf::Value::dictionary({{"status", 0}, {"sgid", "G1"}}), "G1"},
        {pf::Value::dictionary({{"status", 0}, {"sgid", ""}}), std::nullopt},
        {pf::Value::dictionary({{"status", 0}}), std::nullopt},
        // Only a plain success or the coded request's answer names the group.
        {pf::Value::dictionary({{"status", 12}, {"sgid", "G1"}}), std::nullopt},
    };
    shtest::LogCapture capture(5);
    KRXLogEnableComponent("LNSManager");
    auto account = signedIn("alice");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.description());
        store.setScript(pf::Value::dictionary({{"shareAnswers", pf::Value::array({c.answer})}}));
        manager->enableLintroBrowseWithLNSGroupID("G0");
        sharedDorvanePreferences()->setObjectForKey(pf::Value("G0"), kKRXLanshareGroupIDPreference);
        account->markAccountOptionsAsSet();
        const size_t finishedBefore = posted.entries().size();
        request("alice", "secret");

        EXPECT_EQ(storedGroup(), c.group);
        EXPECT_EQ(manager->lnsGroupID(), c.group);
        EXPECT_EQ(discovery->isBrowsing(), c.group.has_value());
        if (c.group) {
            EXPECT_EQ(discovery->groupID(), *c.group);
        }
        EXPECT_EQ(account->accountOptionsSet(), c.group.has_value()) << "a failure resets the account's options";
        auto entries = posted.entries();
        ASSERT_EQ(entries.size(), finishedBefore + 2);
        EXPECT_EQ(entries[finishedBefore].name, LNSGroupIDRequestFinishedNotification);
        EXPECT_EQ(entries[finishedBefore].userInfo,
                  pf::Value::dictionary({{"isLNSA2Account", false}, {"isZVA2Account", false}}));
        EXPECT_EQ(entries[finishedBefore + 1].name, LNSAccountsChangedNotification);
    }
    EXPECT_TRUE(codeEntry.titles.empty());

    std::string log;
    for (const auto& line : capture.lines()) log += line.message + "\n";
    EXPECT_NE(log.find("LNS GroupID requested."), std::string::npos);
    EXPECT_NE(log.find("LNS GroupID request finished with status [200]"), std::string::npos);
    for (const std::string& secret : {std::string("alice"), std::string("secret"),
                                      QVLockdown::sharedInstance()->copyDeviceGUID()})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(KRXLNSManagerTest, ACodeRequiredAnswerAsksForTheCodeFirst) {
    signedIn("bob");
    store.setScript(pf::Value::dictionary(
        {{"shareAnswers", pf::Value::array({pf::Value::dictionary({{"status", 5507}, {"sgid", "G1"}}),
                                            pf::Value::dictionary({{"status", 0}, {"sgid", "G2"}})})}}));
    codeEntry.code = "123456";
    request("bob", "secret");

    EXPECT_EQ(codeEntry.titles, (std::vector<std::string>{"LNSA2_CodeEntryTitle"}));
    EXPECT_EQ(codeEntry.groupAtPrompt, std::nullopt) << "the first answer's group is not taken";
    EXPECT_EQ(sentPasswords(), (std::vector<std::string>{"secret", "secret123456"}));
    EXPECT_EQ(storedGroup(), "G2");
    EXPECT_EQ(discovery->groupID(), "G2");
    auto entries = posted.entries();
    ASSERT_EQ(entries.size(), 2u) << "nothing is posted for the first answer";
    EXPECT_EQ(entries[0].userInfo, pf::Value::dictionary({{"isLNSA2Account", true}, {"isZVA2Account", true}}));
}

TEST_F(KRXLNSManagerTest, AnEmptyCodeTurnsLanshareOff) {
    auto account = signedIn("bob");
    store.setScript(pf::Value::dictionary(
        {{"shareAnswers", pf::Value::array({pf::Value::dictionary({{"status", 5507}, {"sgid", "G1"}})})}}));
    manager->enableLintroBrowseWithLNSGroupID("G0");
    codeEntry.code = "";
    request("bob", "secret");

    EXPECT_EQ(sentPasswords().size(), 1u);
    EXPECT_FALSE(storedGroup());
    EXPECT_FALSE(discovery->isBrowsing());
    EXPECT_FALSE(account->accountOptionsSet());
    auto entries = posted.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, LNSGroupIDRequestFinishedNotification);
    EXPECT_TRUE(entries[0].userInfo.isNull());
}

TEST_F(KRXLNSManagerTest, EachComputerGetsTheClientsOfItsSharingVersion) {
    KRXLNSManager::setPhotoDataClientFactory(
        [](const std::string& name) { return pf::make<KRXLNSStandaloneDataClient>(0, "", 0, name, 4); });
    struct Case {
        const char* name;
        uint32_t type, version;
        std::optional<uint32_t> serverType;  // none: not listed
        std::vector<uint32_t> clientTypes;
    };
    const Case cases[] = {
        {"Old", kKRXDataServerTypeLibrary, KRXLNSSharingVersion(3, 5), kKRXDataServerTypeOlderLibrary, {2, 4}},
        {"Mid", kKRXDataServerTypeLibrary, KRXLNSSharingVersion(3, 7), kKRXDataServerTypeLibrary, {2, 4}},
        {"New", kKRXDataServerTypeLibrary, KRXLNSSharingVersion(3, 8), kKRXDataServerTypeLibrary, {6}},
        {"Unserved", kKRXDataServerTypeNotServed, KRXLNSSharingVersion(3, 8), std::nullopt, {}},
    };
    manager->enableLintroBrowseWithLNSGroupID("G");
    uint64_t machine = 10;
    for (const Case& c : cases) discovery->announce(configuration(++machine, c.name, c.type, c.version));
    auto servers = manager->lansharesOfTypes(~0u);
    EXPECT_EQ(manager->lansharesOfTypes(0), servers) << "mask 0 lists every type";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Ref<KRXDataServer> found;
        for (const auto& server : servers)
            if (server->name() == c.name) found = server;
        ASSERT_EQ(found != nullptr, c.serverType.has_value());
        if (!found) continue;
        EXPECT_EQ(found->serverType(), *c.serverType);
        std::vector<uint32_t> types;
        for (const auto& client : found->registeredDataClients()) types.push_back(client->clientType());
        EXPECT_EQ(types, c.clientTypes);
        auto library = pf::dynamicCast<KRXLNSStandaloneDataClient>(found->registeredDataClients().front());
        EXPECT_EQ(library->lnsGroupID(), "G");
        EXPECT_EQ(library->sharingVersion(), c.version);
    }

    // A photo application's library: only from sharing version 2.0, served by one photo client.
    for (auto [version, listed] : {std::pair{KRXLNSSharingVersion(1, 2), false}, std::pair{KRXLNSSharingVersion(2, 0), true}}) {
        auto photos = configuration(50, "Photos", kKRXDataServerTypePhotoApp, version);
        auto server = manager->lanshareDataServerManagerDataServerWithConfiguration(manager->lnsDataServerManager().get(), photos);
        EXPECT_EQ(server != nullptr, listed);
        if (!server) continue;
        auto clients = manager->lanshareDataServerManagerDataClientsWithServer(manager->lnsDataServerManager().get(), server);
        ASSERT_EQ(clients.size(), 1u);
        EXPECT_EQ(clients[0]->clientType(), 4u);
    }
}

TEST_F(KRXLNSManagerTest, SharingStateFollowsDiscovery) {
    EXPECT_EQ(manager->sharingState(), 1) << "off";
    manager->enableLintroBrowseWithLNSGroupID("G");
    EXPECT_EQ(manager->sharingState(), 3) << "none found";
    discovery->announce(configuration(7, "Den", kKRXDataServerTypeLibrary, KRXLNSSharingVersion(3, 8)));
    EXPECT_EQ(manager->sharingState(), 2);
    discovery->setNetworkAvailable(false);
    EXPECT_EQ(manager->sharingState(), 0) << "no network";
}

TEST_F(KRXLNSManagerTest, ConnectingResolvesThenConnectsTheLibraryAndThenItsPhotos) {
    KRXLNSManager::setPhotoDataClientFactory(
        [](const std::string& name) { return pf::make<KRXLNSStandaloneDataClient>(0, "", 0, name, 4); });
    auto library = pf::make<KRXDataLibrary>();
    library->addItem(pf::Value::dictionary({{kKRXDataPropertyName, "Lost"}, {kKRXDataPropertyMediaType, kKRXDataTypeSong}}));
    KRXLNSLibraryDirectory::sharedInstance()->setLibraryForMachineID(library, 7);
    manager->enableLintroBrowseWithLNSGroupID("G");
    discovery->announce(configuration(7, "Den", kKRXDataServerTypeLibrary, KRXLNSSharingVersion(3, 6)));
    auto den = manager->lansharesOfTypes(kKRXDataServerTypeLibrary).front();
    auto client = den->dataClientOfType(2);
    auto photos = den->dataClientOfType(4);

    EXPECT_FALSE(manager->connectToServer(nullptr));
    EXPECT_TRUE(manager->connectToServer(den.get()));
    EXPECT_EQ(den->serverStatus(), kKRXDataServerStatusResolving);
    ASSERT_TRUE(spinMainUntil([&] { return client->status() == kKRXDataClientStatusConnected; }));
    EXPECT_NE(photos->status(), kKRXDataClientStatusNotConnected) << "the photo client follows the library's";
    EXPECT_FALSE(manager->connectToServer(den.get())) << "already connected";

    // A playback time-out on one of its items, with the computer gone, makes it unavailable.
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    bool done = false;
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, pf::DispatchQueue::main(),
                                                                       [&] { done = true; });
    ASSERT_TRUE(spinMainUntil([&] { return done; }));
    ASSERT_EQ(query->results().count(), 1u);
    auto item = query->results()[0].objectValueAs<KRXDataItem>();
    ASSERT_TRUE(item);
    auto player = pf::make<ScriptedPlayer>();
    OnePlayerManager<ScriptedPlayer> players(player);
    player->item = pf::IRef<GXMediaAsset>(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item));
    KRXLNSLibraryDirectory::sharedInstance()->setLibraryForMachineID(nullptr, 7);
    auto post = [](int64_t code, int64_t underlying) {
        auto cause = pf::Error::errorWithDomainCodeUserInfo(pf::PFURLErrorDomain, underlying);
        auto error = pf::Error::errorWithDomainCodeUserInfo(
            "GXMediaPlayerErrors", code, pf::Value::dictionary({{pf::PFUnderlyingErrorKey, pf::Value(pf::Ref<pf::Object>(cause))}}));
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXMediaPlayerPlaybackError, nullptr,
            pf::Value::dictionary({{GXMediaPlayerPlaybackErrorErrorKey, pf::Value(pf::Ref<pf::Object>(error))}}));
    };
    post(361, -1004);
    post(360, -1001);
    EXPECT_EQ(client->status(), kKRXDataClientStatusConnected) << "only a time-out of the stream counts";
    post(361, -1001);
    EXPECT_EQ(client->status(), kKRXDataClientStatusUnavailable);
}

TEST_F(KRXLNSManagerTest, StartUpTidiesTheStateAndMigrationTakesTheMediaCoresGroup) {
    struct Case {
        bool group, account;
        bool browsing, accountKept, enabledPosted;
    };
    const Case cases[] = {
        {true, false, false, false, false},
        {false, true, false, false, false},
        {true, true, true, true, true},
        {false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + std::to_string(c.account));
        if (c.group) sharedDorvanePreferences()->setObjectForKey(pf::Value("G1"), kKRXLanshareGroupIDPreference);
        pf::Ref<GXAccount> account = c.account ? signedIn("carol") : nullptr;
        const size_t enabledBefore = countOf(LNSEnabledNotification);
        manager->cleanUpOrEnableLanshareState();
        EXPECT_EQ(discovery->isBrowsing(), c.browsing);
        EXPECT_EQ(storedGroup().has_value(), c.group && c.browsing);
        EXPECT_EQ(!accounts->accountsOfType(GXAccountType::lanshare().get()).empty(), c.accountKept);
        EXPECT_EQ(countOf(LNSEnabledNotification) - enabledBefore, c.enabledPosted ? 1u : 0u);
        TearDown();
    }

    signedIn("carol");
    manager->setMediaCoreGroupIDReader([] { return std::optional<std::string>("MC"); });
    manager->migrateFromTo("5.1.0", "7.1.0");
    EXPECT_FALSE(storedGroup());
    manager->migrateFromTo("5.0.9", "7.1.0");
    EXPECT_EQ(storedGroup(), "MC");
}

TEST_F(KRXLNSManagerTest, TheAccountScreenConfirmsTheAccountAndLeaves) {
    signedIn("dana");
    shtest::DialogDoubles dialogs;
    StackFixture fixture;
    fixture.stack->pushController(fixture.make("root"));
    fixture.stack->pushController(pf::make<KRXLanshareAccountCreationController>());
    ASSERT_TRUE(spinMainUntil([&] { return !dialogs.calls.empty() && fixture.stack->controllers().size() == 1; }));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].identifier, KRXLanshareModalIdentifier);
    EXPECT_EQ(dialogs.calls[0].title, "LNSLanshareOnTitle");
    EXPECT_FALSE(dialogs.calls[0].primary);
    EXPECT_EQ(dialogs.calls[0].first, "OK");
    EXPECT_EQ(fixture.names(), (std::vector<std::string>{"root"}));
}

TEST_F(KRXLNSManagerTest, TheStandInStoresDemoAccounts) {
    struct Case {
        const char* account;
        std::optional<std::string> code;
        std::optional<std::string> group;
        size_t prompts;
    };
    const Case cases[] = {
        {"alice", std::nullopt, "G-demo", 0},
        {"bob", "123456", "G-demo", 1},
        {"carol", std::nullopt, std::nullopt, 0},  // refused with 403
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        signedIn(c.account);
        codeEntry.code = c.code;
        codeEntry.titles.clear();
        request(c.account, "secret");
        EXPECT_EQ(manager->lnsGroupID(), c.group);
        EXPECT_EQ(codeEntry.titles.size(), c.prompts);
        manager->disableLanshare();
    }
}

TEST_F(KRXLNSManagerTest, AComputerOfAnOlderSharingVersionGetsTheSharedPhotoClient) {
    VQLumoraPhotoDataClient::installFactory();
    manager->enableLintroBrowseWithLNSGroupID("G");
    discovery->announce(configuration(30, "Old", kKRXDataServerTypeLibrary, KRXLNSSharingVersion(3, 7)));
    discovery->announce(configuration(31, "New", kKRXDataServerTypeLibrary, KRXLNSSharingVersion(3, 8)));
    for (const auto& server : manager->lansharesOfTypes(~0u)) {
        SCOPED_TRACE(server->name());
        auto photos = pf::dynamicCast<VQLumoraPhotoDataClient>(server->dataClientOfType(4));
        EXPECT_EQ(bool(photos), server->name() == "Old");
        if (photos) {
            EXPECT_EQ(photos->name(), "Old");
        }
    }
}
