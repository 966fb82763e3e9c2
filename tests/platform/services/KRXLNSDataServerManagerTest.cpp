#include "platform/services/KRXLNSDataServerManager.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSDataServer.h"
#include "platform/services/KRXLNSDataServerConfiguration.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXLNSDataServerManagerDelegate.h"
#include "platform/services/KRXLNSFakeDiscovery.h"
#include "platform/services/KRXLNSLibraryDirectory.h"
#include "platform/services/KRXLNSStandaloneDataClient.h"
#include "tests/platform/services/DataClientTestSupport.h"

#include <gtest/gtest.h>

using krxtest::NotificationRecorder;

namespace {

// Retypes libraries of sharing versions below 3.6 to 4 and serves every server with one
// standalone client, as the shell's Lanshare manager does.
class Delegate final : public pf::Object, public KRXLNSDataServerManagerDelegate {
public:
    pf::Ref<KRXDataServer> lanshareDataServerManagerDataServerWithConfiguration(
        KRXLNSDataServerManager* manager,
        const pf::Ref<KRXLNSDataServerConfiguration>& configuration) override {
        if (configuration->serverType() == kKRXDataServerTypeLibrary &&
            configuration->sharingVersion() < KRXLNSSharingVersion(3, 6)) {
            configuration->setServerType(kKRXDataServerTypeOlderLibrary);
        }
        return pf::make<KRXLNSDataServer>(configuration, pf::Ref<KRXLNSDataServerManager>(manager));
    }
    std::vector<pf::Ref<KRXDataClient>> lanshareDataServerManagerDataClientsWithServer(
        KRXLNSDataServerManager* manager, const pf::Ref<KRXDataServer>& server) override {
        auto id = pf::dynamicCast<KRXLNSDataServer>(server)->lanshareServerID();
        uint32_t type = server->serverType() == kKRXDataServerTypePhotoApp ? 4 : 2;
        return {pf::make<KRXLNSStandaloneDataClient>(id->machineID(), *manager->lanshareGroupID(),
                                                     0, server->name(), type)};
    }
};

pf::Ref<KRXLNSDataServerConfiguration> configuration(uint64_t machine, const char* service,
                                                     uint32_t type, uint32_t version) {
    return pf::make<KRXLNSDataServerConfiguration>(
        pf::make<KRXLNSDataServerID>(machine, 1, service), type, version, service);
}

class KRXLNSDataServerManagerTest : public testing::Test {
protected:
    void SetUp() override {
        discovery = pf::make<KRXLNSFakeDiscovery>();
        manager = pf::make<KRXLNSDataServerManager>(pf::IRef<KRXLNSDiscovery>(discovery));
        delegate = pf::make<Delegate>();
        manager->setDelegate(pf::IWeak<KRXLNSDataServerManagerDelegate>(delegate));
    }
    void TearDown() override { manager->disableDiscovery(); }

    pf::Ref<KRXLNSFakeDiscovery> discovery;
    pf::Ref<KRXLNSDataServerManager> manager;
    pf::Ref<Delegate> delegate;
};

}  // namespace

TEST_F(KRXLNSDataServerManagerTest, DiscoveredLibrariesResolveAndLeave) {
    NotificationRecorder serversChanged(kKRXDataServersChangedNotification, nullptr);
    std::vector<int32_t> statusesAtAnnouncement;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kKRXDataServersChangedNotification, nullptr, nullptr, [&](pf::Notification* n) {
            auto server = n->userInfo()[kKRXDataServersChangedServer].objectValueAs<KRXDataServer>();
            statusesAtAnnouncement.push_back(server->serverStatus());
        });
    manager->enableDiscoveryWithGroupIDIncludePhotoAppServers("group-1", true);
    EXPECT_EQ(manager->discoveryState(), KRXLNSDataServerManager::kDiscoveryNoLibraries);
    discovery->announce(configuration(7, "Den", kKRXDataServerTypeLibrary, KRXLNSSharingVersion(3, 8)));
    discovery->announce(configuration(8, "Old", kKRXDataServerTypeLibrary, KRXLNSSharingVersion(3, 5)));
    discovery->announce(configuration(9, "Photos", kKRXDataServerTypePhotoApp, KRXLNSSharingVersion(2, 0)));
    EXPECT_EQ(statusesAtAnnouncement, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(manager->discoveryState(), KRXLNSDataServerManager::kDiscoveryLibrariesAvailable);

    std::vector<std::string> names;
    for (const auto& server : manager->lansharesOfTypes(10)) names.push_back(server->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Den", "Photos"}));
    auto den = manager->lansharesOfTypes(kKRXDataServerTypeLibrary).front();
    EXPECT_EQ(KRXDataServer::findServerWithServerIDComparator(
                  pf::Value(pf::make<KRXLNSDataServerID>(7, 1, ""))),
              den)
        << "an archived ID without its service finds the live server";

    std::vector<int32_t> statuses;
    auto statusToken = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kKRXDataServerStatusDidChangeNotification, den.get(), nullptr,
        [&](pf::Notification*) { statuses.push_back(den->serverStatus()); });
    manager->resolveServer(den);
    manager->resolveServer(den);
    krxtest::runMainLoopUntil([&] { return den->serverStatus() == kKRXDataServerStatusAvailable; });
    EXPECT_EQ(statuses, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(discovery->resolveCount(), 1);

    discovery->withdraw("Den");
    EXPECT_EQ(den->serverStatus(), kKRXDataServerStatusGone);
    EXPECT_FALSE(KRXDataServer::findServerWithServerIDComparator(den->serverID()));
    EXPECT_EQ(serversChanged.count(), 4u);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    pf::NotificationCenter::defaultCenter()->removeObserver(statusToken.get());
}

TEST_F(KRXLNSDataServerManagerTest, PhotoApplicationsOnlyWhenAskedForAndNothingAfterDisabling) {
    discovery->announce(configuration(9, "Photos", kKRXDataServerTypePhotoApp, 0));
    manager->enableDiscoveryWithGroupIDIncludePhotoAppServers("group-1", false);
    EXPECT_TRUE(manager->lansharesOfTypes(~0u).empty());
    discovery->announce(configuration(7, "Den", kKRXDataServerTypeLibrary, KRXLNSSharingVersion(3, 8)));
    auto den = manager->lansharesOfTypes(~0u).front();
    discovery->setNetworkAvailable(false);
    EXPECT_EQ(manager->discoveryState(), KRXLNSDataServerManager::kDiscoveryNoNetwork);
    manager->disableDiscovery();
    EXPECT_EQ(manager->discoveryState(), KRXLNSDataServerManager::kDiscoveryOff);
    EXPECT_EQ(den->serverStatus(), kKRXDataServerStatusGone);
    EXPECT_FALSE(manager->lanshareGroupID());
    EXPECT_FALSE(discovery->isBrowsing());
}

TEST_F(KRXLNSDataServerManagerTest, ClientsAnswerFromTheComputersLibrary) {
    auto library = pf::make<KRXDataLibrary>();
    library->addItem(pf::Value::dictionary(
        {{kKRXDataPropertyName, "Lost"}, {kKRXDataPropertyMediaType, kKRXDataTypeSong}}));
    KRXLNSLibraryDirectory::sharedInstance()->setLibraryForMachineID(library, 7);
    manager->enableDiscoveryWithGroupIDIncludePhotoAppServers("group-1", false);
    discovery->announce(configuration(7, "Den", kKRXDataServerTypeLibrary, KRXLNSSharingVersion(3, 8)));
    discovery->announce(configuration(5, "Gone", kKRXDataServerTypeLibrary, KRXLNSSharingVersion(3, 8)));
    auto den = manager->lansharesOfTypes(kKRXDataServerTypeLibrary)[0]->dataClientOfType(2);
    auto gone = manager->lansharesOfTypes(kKRXDataServerTypeLibrary)[1]->dataClientOfType(2);
    ASSERT_TRUE(den && gone);
    den->connect();
    gone->connect();
    EXPECT_EQ(den->status(), kKRXDataClientStatusConnected);
    EXPECT_EQ(gone->status(), kKRXDataClientStatusFailed);

    auto run = [&](int32_t type) {
        auto query = pf::make<KRXDataQuery>(type);
        bool done = false;
        den->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
            query, 1, pf::DispatchQueue::main(), [&] { done = true; });
        krxtest::runMainLoopUntil([&] { return done; });
        return query;
    };
    EXPECT_EQ(run(kKRXDataQueryTypeItems)->results().count(), 1u);

    NotificationRecorder updates(kKRXDataClientDataUpdateNotification, den.get());
    KRXLNSLibraryDirectory::sharedInstance()->setImportInProgressForMachineID(true, 7);
    auto busy = run(kKRXDataQueryTypeItems);
    EXPECT_EQ(busy->status(), kKRXDataQueryStatusFailed);
    EXPECT_TRUE(busy->objectForKey(kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey).boolValue());
    ASSERT_EQ(updates.count(), 1u);
    EXPECT_TRUE(updates.userInfo(0)[kKRXDataClientDataUpdateDataInfo]
                                   [kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey]
                                       .boolValue());
    KRXLNSLibraryDirectory::sharedInstance()->setImportInProgressForMachineID(false, 7);

    KRXLNSLibraryDirectory::sharedInstance()->setLibraryForMachineID(nullptr, 7);
    pf::dynamicCast<KRXLNSDataClient>(den)->handlePlaybackTimeout();
    EXPECT_EQ(den->status(), kKRXDataClientStatusUnavailable);
}
