#include "channels/script/KRXHalvernMerchant.h"

#include "accounts/GXAccountType.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXVendorBag.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// The cloud photo library as the merchant sees it: a type-16 client that answers every
// collections query at once with the collections the test set, noting when each was asked.
class CloudPhotoClient final : public KRXDataClient {
public:
    CloudPhotoClient() : KRXDataClient("cloud photos", KRXHalvernMerchant::kCloudPhotoClientType) {}
    bool processQueryAsync(KRXDataQuery*) const override { return false; }
    void goToStatus(int32_t status) { setStatus(status); }
    void post(pf::Value dataInfo) { postDataUpdate(std::move(dataInfo)); }

    std::vector<pf::Value> collections;
    // Absolute uptimes, as the clock gives them; queriesAt turns them into seconds after the
    // fixture's start. Tests clear this list to count afresh from a given point.
    std::vector<double> askedAt;

protected:
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        askedAt.push_back(pf::Clock::currentUptime());
        pf::Value::Array results;
        for (const pf::Value& properties : collections) {
            // New collection objects are built for each query from the property dictionaries, so a
            // test that changes `collections` is answered with the change from the next query on.
            auto collection = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(this));
            for (const auto& [name, value] : properties.dictionaryValue()) collection->setValueWithoutTransactionForProperty(value, name);
            results.push_back(pf::Value(pf::Ref<pf::Object>(collection)));
        }
        // The results go in before the query is completed, so the completion handler finds them
        // there.
        query->setResults(pf::Value(std::move(results)));
        completeQuery(query.get(), kKRXDataQueryStatusFinished, queue, handler);
    }
};

// Parental controls deciding only the invitations' category.
class InvitationParental final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return true; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    // Answers with `mode` whatever is asked, and logs the question as appliance, space, category,
    // so a test can check both that the merchant asked about invitations and that it asked once.
    int32_t accessModeForApplianceCategoryIdentifier(const std::string& appliance, const std::string& category) override {
        asked.push_back(appliance + " " + category);
        return mode;
    }
    int32_t computeAccessModeForApplianceWithCategoryIdentifier(const std::string&, const std::string&) override { return 0; }
    int32_t accessModeForMerchantIdentifier(const std::string&) override { return 0; }
    void setAccessModeForMerchantIdentifier(int32_t, const std::string&) override {}
    // The mode is set before the notification goes out, so an observer that asks again while
    // handling it gets the new mode.
    void change(int32_t to) {
        mode = to;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXParentalControlAppliancesAccessChanged, nullptr);
    }
    // With 0 the badge test finds invitations counted; with 1 it finds them left out.
    int32_t mode = 0;
    std::vector<std::string> asked;
};

// A photo source the archiver below can archive: its kind and its identifier.
class PhotoSource final : public pf::Object {
public:
    PhotoSource(std::string type, std::string identifier) : type(std::move(type)), identifier(std::move(identifier)) {}
    const std::string type, identifier;
};

// Turns a PhotoSource into a dictionary of `type` and `id` and reads those keys back, so archives
// can be compared as plain strings. PhotoSource("default", "7") becomes type "default" and id "7".
// An object of another class, or null, gives an empty value, because the dynamic_cast then yields
// null.
class SourceArchiver final : public KRXScreenSaverArchiverInterface {
public:
    pf::Value archiveForCollectionCustomKeys(pf::Object* collection, const pf::Value&) override {
        auto* source = dynamic_cast<PhotoSource*>(collection);
        return source ? pf::Value::dictionary({{"type", source->type}, {"id", source->identifier}}) : pf::Value();
    }
    std::string screenSaverTypeFromArchive(const pf::Value& archive) override { return archive["type"].stringValue(); }
    pf::Ref<KRXDataQuery> newItemsQueryForCollection(const pf::Value&) override { return nullptr; }
    // An archive whose `id` is absent or not a string has no collection ID, which is told apart
    // from an ID that is an empty string.
    std::optional<std::string> screenSaverCollectionIDFromArchive(const pf::Value& archive) override {
        return archive["id"].isString() ? std::optional<std::string>(archive["id"].stringValue()) : std::nullopt;
    }
};

// The unset type, 7, ends up as the identifier of the default collection, so an archive that reads
// "default:7" shows that the type from the first method was handed to the second.
class DefaultPhotos final : public KRXDefaultPhotos {
public:
    int64_t unsetDefaultPhotosType() override { return 7; }
    pf::Ref<pf::Object> zeltoDefaultPhotosCollection(int64_t type) override {
        return pf::make<PhotoSource>("default", std::to_string(type));
    }
};

// The cloud photo account's manager, which posts the account activity.
class CloudAccountManager final : public pf::Object, public GXAuthenticationManagerInterface {
public:
    pf::IRef<GXAuthenticatorInterface> authenticatorWithAccount(GXAccount*) override { return nullptr; }
    // The object that account activity is posted with. The screen saver test posts with this
    // manager to have the activity heeded, and with the client to have it ignored.
    const pf::Object* notificationObject() const override { return this; }
};
// Does not own the manager; the test that sets it keeps the reference. Being global, it can be
// read by a lookup lambda that captures nothing.
CloudAccountManager* gCloudAccountManager = nullptr;

// Makes the properties of one collection for the client's `collections`; they become a real
// collection object when a query is answered.
pf::Value collection(const char* type, bool news) {
    return pf::Value::dictionary({{kKRXDataPropertyFotorillCollectionType, type}, {kKRXDataPropertyHasNewContent, news}});
}

// Marks a part of an update as being about things inside the container "album" rather than about
// albums themselves. The merchant is expected to start no badge query for such a part.
pf::Value withParent(pf::Value part) {
    part.setObjectForKey("album", kKRXDataPropertyParentContainerID);
    return part;
}

// Members are built in the order they are declared and destroyed in reverse, so `start` is read
// once the manual clock is in place, and the root outlives everything else here.
class KRXHalvernMerchantTest : public testing::Test {
protected:
    // The shared pointers refer to members of this fixture. The client is connected and registered
    // here, before a merchant exists, which is why a new merchant can query it at once.
    KRXHalvernMerchantTest() {
        GXParentalControlManagerInterface::setShared(&parental);
        KRXScreenSaverArchiverInterface::setShared(&archiver);
        KRXDefaultPhotos::setShared(&defaults);
        client->connect();
        KRXDataServer::defaultServer()->registerDataClient(client);
    }
    ~KRXHalvernMerchantTest() override {
        merchant = nullptr;
        KRXDataServer::defaultServer()->unregisterDataClient(client);
        KRXHalvernMerchant::setRootControllerMaker(nullptr);
        GXAuthenticationManagerInterface::setManagerLookup(nullptr);
        gCloudAccountManager = nullptr;
        KRXDefaultPhotos::setShared(nullptr);
        KRXScreenSaverArchiverInterface::setShared(nullptr);
        GXParentalControlManagerInterface::setShared(nullptr);
    }

    // Kept out of the constructor so that a test can set collections, observers or the manager
    // lookup before the merchant starts. The closing drain lets the first query and its answer
    // come through before the test goes on.
    void makeMerchant() {
        auto bag = pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "fotorill"}}), false);
        merchant = pf::make<KRXHalvernMerchant>(GXMerchantInfo::infoWithVendorBag(bag));
        drain();
    }
    // Every block queued for the main loop so far has run, and every timer due has fired.
    static void drain() {
        // The second turn reaches work that was queued by blocks run in the first. `drained` is
        // captured by reference, so the wait must see it set before the variable goes out of
        // scope.
        for (int turn = 0; turn < 2; ++turn) {
            bool drained = false;
            pf::RunLoop::performOnMainThread([&] { drained = true; });
            ASSERT_TRUE(vtest::runMainLoopUntil([&] { return drained; }));
        }
    }
    // Moves the clock on in small steps up to `seconds` after the start, turning the loop at each.
    // The step is a power of two, so whole seconds are met exactly.
    void runUntilSecond(double seconds) {
        // A target between two steps is overshot to the next one: 0.1 is reached at 0.125 and 0.9
        // at 0.9375. The small allowance keeps a rounding error from adding a step, and a target
        // already passed returns without moving the clock or turning the loop.
        while (pf::Clock::currentUptime() - start < seconds - 1e-9) {
            clock.advance(1.0 / 16);
            drain();
        }
    }
    std::vector<double> queriesAt() const {
        std::vector<double> at;
        for (double uptime : client->askedAt) at.push_back(uptime - start);
        return at;
    }
    int32_t badge() const { return merchant->info()->iconBadgeCount(); }
    void changeArchive(const char* type, const char* identifier) {
        KRXSettingsFacade::sharedInstance()->setScreenSaverPhotoCollection(pf::make<PhotoSource>(type, identifier));
    }
    // Gives the stored archive as "type:id", for example "default:7".
    std::string archived() {
        const pf::Value archive = KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive();
        return archive["type"].stringValue() + ":" + archive["id"].stringValue();
    }

    vtest::TestRoot root;
    MainStackScope stack;
    ManualClockScope clock;
    const double start = pf::Clock::currentUptime();
    InvitationParental parental;
    SourceArchiver archiver;
    DefaultPhotos defaults;
    pf::Ref<CloudPhotoClient> client = pf::make<CloudPhotoClient>();
    pf::Ref<KRXHalvernMerchant> merchant;
};

}  // namespace

TEST_F(KRXHalvernMerchantTest, BurstsOfUpdatesGiveOneBadgeQuery) {
    struct Case {
        const char* name;
        std::vector<double> updates;  // seconds after the start
        double until;
        std::vector<double> expected;
    };
    // The duration here is five seconds. In the second case the updates at 1 to 4 push the timer
    // on, the last of them to 4 + 5 = 9; from 5 on it is a duration old and stays put, so the
    // query comes at 9 and not at 8 + 5 = 13. Running on to 14 would show a late or second query.
    const Case cases[] = {
        // Each update of a young timer moves it to a duration after that update.
        {"ten within a second", {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, 12, {5.9}},
        // Once the timer is a duration old it is left to fire: no later than two durations.
        {"one a second for nine seconds", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 14, {9}},
        {"one update", {2}, 10, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client->askedAt.clear();
        makeMerchant();
        ASSERT_EQ(queriesAt().size(), 1u) << "a connected client is asked at once";
        // The query made on creation is dropped from the list, so what remains comes from the
        // updates alone.
        client->askedAt.clear();
        // The clock is never set back between cases, so a case's times count from here and not
        // from the fixture's start.
        const double caseStart = pf::Clock::currentUptime() - start;
        for (double at : c.updates) {
            runUntilSecond(caseStart + at);
            // The change names an album, with no parent container and no list of changed
            // properties, and that is enough to call for a new count.
            client->post(pf::Value::dictionary(
                {{kKRXDataPropertyDataClientDataUpdateDataChanged, pf::Value::dictionary({{kKRXDataPropertyID, "album"}})}}));
        }
        runUntilSecond(caseStart + c.until);
        std::vector<double> at = queriesAt();
        ASSERT_EQ(at.size(), c.expected.size());
        // The tolerance is a little more than one clock step of 0.0625. The update meant for 0.9
        // is posted at 0.9375, so its query falls near 5.9375, within 0.07 of the expected 5.9.
        for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i] - caseStart, c.expected[i], 0.07);
        // makeMerchant builds the new merchant before its assignment releases the old one, so
        // without this line two would be alive together at the start of the next case.
        merchant = nullptr;
    }
}

TEST_F(KRXHalvernMerchantTest, TheBadgeCountsCollectionsWithNews) {
    client->collections = {
        collection(kKRXDataPropertyFotorillInvitationCollectionType, false),
        collection(kKRXDataPropertyFotorillRecentsCollectionType, true),  // recents never count
        collection(kKRXDataPropertyFotorillSharedCollectionType, true),
        collection(kKRXDataPropertyFotorillSubscribedCollectionType, false),
        collection(kKRXDataPropertyFotorillSubscribedCollectionType, true),
    };
    int changes = 0;
    // The block captures `changes` by reference, so the observer has to be removed before this
    // test returns.
    pf::Ref<pf::Object> observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXMerchantsDidChangeNotification, nullptr, nullptr, [&](pf::Notification*) { ++changes; });
    makeMerchant();
    EXPECT_EQ(client->askedAt.size(), 1u) << "a connected client is asked at once";
    // The three are the invitations, which count here even without news, the shared collection and
    // the one subscribed collection with news. The recents and the subscribed collection without
    // news add nothing.
    EXPECT_EQ(badge(), 3);
    EXPECT_EQ(parental.asked, std::vector<std::string>{"com.zelto.dorvane.appliance.internet fotorill.invitation"});

    // Blocking invitations takes them out of the count after the coalescing.
    parental.change(1);
    EXPECT_EQ(merchant->accessModeForInvitations(), 1);
    // Six seconds outlast the five of the coalescing, so the second query has been made and
    // answered by the time the badge is read.
    runUntilSecond(6);
    EXPECT_EQ(client->askedAt.size(), 2u);
    EXPECT_EQ(badge(), 2);
    // The same mode again changes nothing.
    parental.change(1);
    runUntilSecond(12);
    EXPECT_EQ(client->askedAt.size(), 2u);

    // The client going away clears the badge at once; failing too.
    for (int32_t status : {kKRXDataClientStatusNotConnected, kKRXDataClientStatusFailed}) {
        SCOPED_TRACE(status);
        client->goToStatus(kKRXDataClientStatusConnected);
        // Enough time for a coalesced query as well as an immediate one. Invitations are still
        // blocked from above, so the badge comes back to 2, which gives the next status something
        // to clear.
        runUntilSecond(pf::Clock::currentUptime() - start + 6);
        EXPECT_EQ(badge(), 2);
        client->goToStatus(status);
        // The clock does not move here, so the badge has to fall to 0 without waiting for the
        // coalescing timer.
        drain();
        EXPECT_EQ(badge(), 0);
    }
    drain();
    EXPECT_GT(changes, 0) << "the main menu hears of each badge";
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
}

TEST_F(KRXHalvernMerchantTest, UpdatesInsideCollectionsLeaveTheBadgeAlone) {
    const pf::Value newContent = pf::Value::dictionary(
        {{kKRXDataPropertyDataClientDataUpdateChangedProperties, pf::Value::array({kKRXDataPropertyHasNewContent})}});
    const pf::Value items = pf::Value::dictionary(
        {{kKRXDataPropertyDataClientDataUpdateChangedProperties, pf::Value::array({kKRXDataPropertyCollectionMediaItems})}});
    struct Case {
        const char* name;
        pf::Value info;
        bool coalesced;
    };
    // A part with a parent, or one that reports just an album's items, asks for no query. One part
    // that matters is enough, though: the third case differs from the second only in the changed
    // property, news instead of items, and expects a query.
    const Case cases[] = {
        {"photos added, changed and deleted in an album",
         pf::Value::dictionary({{kKRXDataPropertyDataClientDataUpdateDataChanged, withParent(newContent)},
                                {kKRXDataPropertyDataClientDataUpdateDataAdded, withParent(pf::Value::dictionary())},
                                {kKRXDataPropertyDataClientDataUpdateDataDeleted, withParent(pf::Value::dictionary())}}),
         false},
        {"an album's items changed beside photos of it",
         pf::Value::dictionary({{kKRXDataPropertyDataClientDataUpdateDataChanged, items},
                                {kKRXDataPropertyDataClientDataUpdateDataAdded, withParent(pf::Value::dictionary())},
                                {kKRXDataPropertyDataClientDataUpdateDataDeleted, withParent(pf::Value::dictionary())}}),
         false},
        {"an album's news changed beside photos of it",
         pf::Value::dictionary({{kKRXDataPropertyDataClientDataUpdateDataChanged, newContent},
                                {kKRXDataPropertyDataClientDataUpdateDataAdded, withParent(pf::Value::dictionary())},
                                {kKRXDataPropertyDataClientDataUpdateDataDeleted, withParent(pf::Value::dictionary())}}),
         true},
        {"albums added", pf::Value::dictionary({{kKRXDataPropertyDataClientDataUpdateDataAdded, pf::Value::dictionary()}}), true},
    };
    makeMerchant();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client->askedAt.clear();
        client->post(c.info);
        // Running past the five seconds also uses up a pending timer, so a query set off by one
        // case cannot be counted in the next.
        runUntilSecond(pf::Clock::currentUptime() - start + 6);
        EXPECT_EQ(client->askedAt.size(), c.coalesced ? 1u : 0u);
    }
    // Updates of no data client are not the cloud photos'.
    client->askedAt.clear();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        kKRXDataClientDataUpdateNotification, nullptr, pf::Value::dictionary({{kKRXDataClientDataUpdateDataInfo, pf::Value::dictionary()}}));
    runUntilSecond(pf::Clock::currentUptime() - start + 6);
    EXPECT_TRUE(client->askedAt.empty());
}

TEST_F(KRXHalvernMerchantTest, TheScreenSaverGoesBackToTheDefaultPhotos) {
    auto manager = pf::make<CloudAccountManager>();
    gCloudAccountManager = manager.get();
    // Answers for the Halvern account type alone and gives null for others. It is installed before
    // the merchant is made, so the manager can be found even during the merchant's construction.
    GXAuthenticationManagerInterface::setManagerLookup([](GXAccountType* type) -> GXAuthenticationManagerInterface* {
        return type == GXAccountType::halvern().get() ? gCloudAccountManager : nullptr;
    });
    makeMerchant();
    // Posts a deletion listing album IDs, with no parent container. It drains without moving the
    // clock, so the screen saver is expected to change without the delay that badge queries have.
    auto deleted = [&](std::vector<std::string> ids) {
        pf::Value list = pf::Value::array();
        for (const std::string& id : ids) list.append(id);
        client->post(pf::Value::dictionary(
            {{kKRXDataPropertyDataClientDataUpdateDataDeleted, pf::Value::dictionary({{kKRXDataPropertyIDs, list}})}}));
        drain();
    };
    // The sender is a parameter because the same activity must have an effect from the Halvern
    // manager and none from another object. The cases use 0 for a changed account and 1 for an
    // ended sign-in.
    auto activity = [&](const pf::Object* sender, int what) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            kGXAuthenticationManagerAccountActivityNotification, sender,
            pf::Value::dictionary({{kGXAuthenticationManagerAccountActivityKey, what}}));
        drain();
    };
    struct Case {
        const char* name;
        const char* type;
        std::function<void()> event;
        const char* expected;
    };
    const Case cases[] = {
        {"the shown album deleted", KRXScreenSaverArchiverTypeHalvern, [&] { deleted({"other", "shown"}); }, "default:7"},
        {"another album deleted", KRXScreenSaverArchiverTypeHalvern, [&] { deleted({"other"}); }, "KRXScreenSaverArchiverTypeHalvern:shown"},
        {"an album of another source", KRXScreenSaverArchiverTypeFlickr, [&] { deleted({"shown"}); }, "KRXScreenSaverArchiverTypeFlickr:shown"},
        {"the account changed", KRXScreenSaverArchiverTypeHalvern, [&] { activity(manager.get(), 0); }, "default:7"},
        {"a sign-in ended", KRXScreenSaverArchiverTypeHalvern, [&] { activity(manager.get(), 1); }, "KRXScreenSaverArchiverTypeHalvern:shown"},
        {"another account's manager", KRXScreenSaverArchiverTypeHalvern, [&] { activity(client.get(), 0); }, "KRXScreenSaverArchiverTypeHalvern:shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The archive is set anew for each case, since an earlier one may have left it at
        // "default:7".
        changeArchive(c.type, "shown");
        c.event();
        EXPECT_EQ(archived(), c.expected);
    }
}

TEST_F(KRXHalvernMerchantTest, TheRootScreenComesFromTheCloudPhotoScreens) {
    makeMerchant();
    // This has to come before a maker is installed, as it checks the answer given without one.
    EXPECT_FALSE(merchant->rootController()) << "no screens installed, no root screen";
    std::vector<int64_t> modes;
    auto screen = pf::make<GXController>();
    // The maker is set on the class, not on this merchant, and refers to locals of this test, so
    // it must not be called once the body ends; the fixture's destructor takes it out.
    KRXHalvernMerchant::setRootControllerMaker([&](int64_t mode) {
        modes.push_back(mode);
        return screen;
    });
    EXPECT_EQ(merchant->rootController(), screen);
    // One entry means that the single rootController call since the maker was installed ran it
    // exactly once, with mode 0.
    EXPECT_EQ(modes, std::vector<int64_t>{0});

}
