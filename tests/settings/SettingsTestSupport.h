/*
 * Gives the settings tests their doubles and the fixture they run in. The fixture's constructor
 * installs the doubles behind the shared interfaces and its destructor takes them out again; in
 * between, a facade made on first use talks to them. Some doubles record what they are given,
 * others answer from public fields that a test fills in. Data queries stay open until a test
 * finishes them, which lets it look at the time in between. In-process notifications are recorded
 * by the fixture, system-wide ones by SystemWatcher.
 */
#pragma once

#include "settings/store/GXAudioDeviceManagerInterface.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "music/KRXMusicCoversCollection.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/KRXCloudMediaClientInterface.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "settings/store/KRXSettingsFacade.h"
#include "settings/store/VQLumoraServerIDConversion.h"
#include "ui/core/appliances/GXApplianceManagerInterface.h"
#include "settings/store/GXFeatureManagerInterface.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vtest {

// Keeps each value in the order it came, so a test can tell one push from two equal ones.
class FakeAudioDeviceManager final : public GXAudioDeviceManagerInterface {
public:
    void initializeAudio() override {}
    void setPreferredAudioFormat(int64_t format) override { formats.push_back(format); }
    void setAudioOutputQuality(int64_t quality) override { qualities.push_back(quality); }
    std::vector<int64_t> formats, qualities;
};

class FakeCloudMediaClient final : public KRXCloudMediaClientInterface {
public:
    void setPreferredPlaybackResolution(int64_t resolution) override { resolutions.push_back(resolution); }
    std::vector<int64_t> resolutions;
};

class FakeFeatureManager final : public GXFeatureManagerInterface {
public:
    // Features are off until a test inserts their names into enabled.
    bool isFeatureEnabled(const std::string& feature) override { return enabled.count(feature) > 0; }
    std::set<std::string> enabled;
};

class FakeApplianceManager final : public GXApplianceManagerInterface {
public:
    std::optional<std::string> localizedStringsFileNameForApplianceIdentifier(const std::string&) override {
        return std::nullopt;
    }
    std::vector<pf::Ref<GXApplianceInfo>> arrangedAppliances() override { return appliances; }
    std::vector<pf::Ref<GXApplianceInfo>> appliances;
};

// Identifiers are archived as "archived:<id>".
class FakeLumoraUtilities final : public VQLumoraServerIDConversion {
public:
    // The 9 is the length of "archived:", so "archived:abc" gives "abc". Text without the prefix
    // comes back unchanged.
    pf::Value lanshareDataServerIDForArchivedServerID(const pf::Value& archived) override {
        std::string text = archived.stringValue();
        return pf::Value(text.starts_with("archived:") ? text.substr(9) : text);
    }
    // Adds the prefix without looking for one, so an ID that is already archived would carry it
    // twice.
    pf::Value archivedServerIDForLanshareDataServerID(const pf::Value& serverID) override {
        return pf::Value("archived:" + serverID.stringValue());
    }
};

// A photo collection as the fake archiver sees it: an identifier, a kind and whether it can be
// archived at all.
class FakeCollection final : public pf::Object {
public:
    // With archivable false, FakeArchiver answers null for this collection.
    FakeCollection(std::string identifier, std::string type, bool archivable = true)
        : identifier(std::move(identifier)), type(std::move(type)), archivable(archivable) {}
    const std::string identifier;
    const std::string type;
    const bool archivable;

private:
    // Private, so an instance cannot live on the stack or be deleted directly; it is made with
    // pf::make and goes with its last reference.
    ~FakeCollection() override = default;
};

// A data client whose queries wait until the test finishes them.
class FakeDataClient final : public KRXDataClient {
public:
    explicit FakeDataClient(uint32_t type) : KRXDataClient("fake", type) {}
    bool processQueryAsync(KRXDataQuery*) const override { return false; }
    // Ends the oldest waiting query with these results; its completion runs on the main loop.
    void finish(pf::Value results) {
        // Calling this with no query waiting fails the test, but the ASSERT returns only from
        // finish().
        ASSERT_FALSE(waiting.empty());
        // Holds a reference of its own, because the erase drops the one in waiting and the query
        // must live through its completion.
        auto query = waiting.front();
        // Taken off the list before it completes, so a query submitted in answer to the completion
        // is not mixed up with this one.
        waiting.erase(waiting.begin());
        // The results go in before the query is completed, so that the completion finds them.
        query->setResults(std::move(results));
        completeQuery(query.get(), kKRXDataQueryStatusFinished, nullptr, nullptr);
    }
    std::vector<pf::Ref<KRXDataQuery>> waiting;
    // Weak: a query holds its client.
    std::vector<pf::Weak<KRXDataQuery>> submitted;

protected:
    // Neither runs the query nor keeps the queue and the handler; finish() later ends the query
    // through the base class's completeQuery.
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>&,
                                                          const CompletionHandler&) override {
        waiting.push_back(query);
        // Entries stay here after finish(), so a test can count the queries ever submitted or
        // check whether one has been released.
        submitted.push_back(pf::Weak<KRXDataQuery>(query.get()));
    }

private:
    ~FakeDataClient() override = default;
};

// Album covers of a library whose albums a data client fetches.
class FakeMusicCovers final : public pf::Object, public KRXMusicCoversCollection {
public:
    FakeMusicCovers(std::string identifier, pf::Ref<KRXDataClient> client, bool archivable = true)
        : identifier(std::move(identifier)), client(std::move(client)), archivable(archivable) {}
    // False at first, as albums starts out as an empty array, and again whenever setAlbums() is
    // given empty results.
    bool hasMediaAssets() const override { return albums.count() > 0; }
    pf::Ref<KRXDataClient> dataClient() const override { return client; }
    // Makes a new query on each call, so callers do not share results.
    pf::Ref<KRXDataQuery> newAlbumsQuery() const override { return pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections); }
    void setAlbums(const pf::Value& results) override { albums = results; }

    const std::string identifier;
    const pf::Ref<KRXDataClient> client;
    const bool archivable;
    pf::Value albums = pf::Value::array();

private:
    ~FakeMusicCovers() override = default;
};

// Turns the collections these tests use into small dictionaries with an "id" and a "type". For a
// streaming collection the type depends on its data client: Halvern for cloud photos, "Photos" for
// other clients.
class FakeArchiver final : public KRXScreenSaverArchiverInterface {
public:
    pf::Value archiveForCollectionCustomKeys(pf::Object* collection, const pf::Value& customKeys) override {
        pf::Value archive;
        // A FakeCollection that is not archivable fails this test and also the casts after it, so
        // its archive stays null.
        if (auto* fake = dynamic_cast<FakeCollection*>(collection); fake && fake->archivable)
            archive = pf::Value::dictionary({{"id", fake->identifier}, {"type", fake->type}});
        else if (auto* covers = dynamic_cast<FakeMusicCovers*>(collection); covers && covers->archivable)
            archive = pf::Value::dictionary({{"id", covers->identifier}, {"type", KRXScreenSaverArchiverTypeLumoraMatch}});
        else if (auto* streaming = dynamic_cast<GXStreamingPhotoCollection*>(collection))
            archive = pf::Value::dictionary({{"id", streaming->krxCollection()->valueForProperty(kKRXDataPropertyID)},
                                             {"type", streaming->dataClient()->clientType() == kKRXDataClientTypeCloudPhotos
                                                          ? KRXScreenSaverArchiverTypeHalvern
                                                          : "Photos"}});
        // Null is the answer for a null collection, an unknown class or one marked not archivable;
        // the custom keys are not added then.
        if (archive.isNull()) return {};
        // Copied in last, so a custom key named "id" or "type" replaces the value set above.
        for (const auto& key : customKeys.allKeys()) archive.setObjectForKey(customKeys[key], key);
        return archive;
    }
    std::string screenSaverTypeFromArchive(const pf::Value& archive) override { return archive["type"].stringValue(); }
    pf::Ref<KRXDataQuery> newItemsQueryForCollection(const pf::Value& identifier) override {
        auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
        // Leaves the identifier on the query, where a test can read which collection was asked
        // for.
        query->setObjectForKey(identifier, "collection");
        return query;
    }
};

// The two methods belong together: the type given as the unset default, 7, is the one type that
// has a collection here, and other types give null.
class FakeDefaultPhotos final : public KRXDefaultPhotos {
public:
    int64_t unsetDefaultPhotosType() override { return 7; }
    pf::Ref<pf::Object> zeltoDefaultPhotosCollection(int64_t type) override {
        return type == 7 ? pf::Ref<pf::Object>(collection) : nullptr;
    }
    pf::Ref<FakeCollection> collection = pf::make<FakeCollection>("default-photos", "Default");
};

// Records the system-wide notifications this process receives. received() first sends a marker
// and waits for it, so everything posted before has arrived by then.
class SystemWatcher {
public:
    SystemWatcher() {
        _notifications = pf::SystemNotifications::create();
        EXPECT_TRUE(_notifications);
        // The marker is heard by the same observer and goes into the same list as the watched
        // names, which is what makes its arrival a sign that earlier ones are in. A name missing
        // here is not recorded.
        for (const char* name : {"com.zelto.olvent.prefsChanged", "com.zelto.mobiletrivo-prefsChanged", kMarker})
            _notifications->addObserverForName(name, [this](const std::string& n) { _names.push_back(n); });
    }
    std::vector<std::string> received() {
        EXPECT_TRUE(pf::SystemNotifications::postNotificationName(kMarker));
        // Stops as soon as the marker is in. The limit of 200 passes keeps a marker that never
        // comes from hanging the test; what has arrived until then is returned.
        for (int pass = 0; pass < 200 && !sawMarker(); ++pass) pf::RunLoop::current()->runOnce(1);
        std::vector<std::string> names;
        for (auto& n : _names)
            if (n != kMarker) names.push_back(n);
        // The marker has to go as well: left in the list, it would end the next call's wait before
        // it began.
        _names.clear();
        return names;
    }

private:
    static constexpr const char* kMarker = "com.zelto.vimmera.test.marker";
    bool sawMarker() const {
        for (auto& n : _names)
            if (n == kMarker) return true;
        return false;
    }
    pf::Ref<pf::SystemNotifications> _notifications;
    std::vector<std::string> _names;
};

// Every test of the settings: a fresh box root, the platform seams installed with doubles, and a
// facade of its own (not the shared one). Notifications the facade posts are recorded by name.
class SettingsTest : public testing::Test {
protected:
    // The store front and the signed-in account the settings read, set on the shared objects.
    static void setStoreFrontIdentifier(const std::string& identifier) {
        // Only the identifier varies; country, language and name are the same for every test.
        KRXStoreFront::sharedInstance()->setLocale(pf::make<KRXStoreFrontLocale>(identifier, "US", "en", "United States"));
    }
    static void setActiveStoreAccount(const std::optional<std::string>& accountName) {
        auto store = QVAccountStore::defaultStore();
        // Without a name the active account is set to null, which signs the store out.
        store->setActiveAccount(accountName ? pf::make<QVAccount>(*accountName, 1) : nullptr);
    }

    // Hands out the addresses of the fixture's own members, so the destructor has to take them
    // back before those members go. No facade is made here, which leaves a test free to change the
    // doubles and stored preferences first.
    SettingsTest() {
        GXAudioDeviceManagerInterface::setShared(&audio);
        KRXCloudMediaClientInterface::setShared(&cloud);
        setStoreFrontIdentifier("143441-1,29");
        setActiveStoreAccount(std::nullopt);
        GXFeatureManagerInterface::setShared(&features);
        GXApplianceManagerInterface::setShared(&appliances);
        VQLumoraServerIDConversion::setShared(&lumora);
        KRXScreenSaverArchiverInterface::setShared(&archiver);
        KRXDefaultPhotos::setShared(&defaultPhotos);
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            "", nullptr, nullptr, [this](pf::Notification* n) {
                // A find() result of 0 means the name begins with that prefix. Names outside these
                // two prefixes and two exact matches are ignored, so a test cannot expect them in
                // posted.
                if (n->name().find("KRX") == 0 || n->name().find("GX") == 0 || n->name() == "EnableMelvira" ||
                    n->name() == "SWU.AutoApply")
                    posted.push_back({n->name(), n->object(), n->userInfo()});
            });
    }

    ~SettingsTest() override {
        // What the test left queued on the main loop runs now, on this test's root: the shared
        // facade, made once per process by whichever test asks first, queues its first-run
        // subtitle mode and the push that follows, which would otherwise land in a later test.
        turnMainLoop();
        // Comes after the main loop has turned, so what that work posts still goes to a live
        // fixture. The block captures this and must be gone before the members are.
        pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
        GXAudioDeviceManagerInterface::setShared(nullptr);
        KRXCloudMediaClientInterface::setShared(nullptr);
        // The store front and the account store are shared objects that the constructor changed,
        // so they are reset here instead of being replaced by null.
        KRXStoreFront::sharedInstance()->resetForTesting();
        QVAccountStore::defaultStore()->resetForTesting();
        GXFeatureManagerInterface::setShared(nullptr);
        GXApplianceManagerInterface::setShared(nullptr);
        VQLumoraServerIDConversion::setShared(nullptr);
        KRXScreenSaverArchiverInterface::setShared(nullptr);
        KRXDefaultPhotos::setShared(nullptr);
        // The constructor does not set this override; clearing it here keeps one set by a test
        // from reaching the next.
        KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
    }

    // Made on first use, so that a test can prepare the domain its constructor reads; what its
    // constructor queued has run and is forgotten.
    KRXSettingsFacade& facade() {
        // The first call clears posted, including what the test itself caused before it. A test
        // that wants to see those notifications has to call facade() ahead of the action that
        // posts them.
        if (!_facade) {
            _facade = pf::make<KRXSettingsFacade>(KRXSettingsFacade::IndependentInstance{});
            turnMainLoop();
            posted.clear();
        }
        return *_facade;
    }

    pf::Ref<KRXPreferences> dorvane() { return sharedDorvanePreferences(); }
    static pf::Ref<KRXPreferences> domain(const char* name) { return KRXPreferences::preferencesForDomain(name); }

    // Lets the main loop run what is queued on it, and what that queues in turn.
    static void turnMainLoop() {
        // Several passes, because work run in one may queue more for the next. The number is
        // fixed, so a longer chain may need another call.
        for (int pass = 0; pass < 4; ++pass) pf::RunLoop::main()->runOnce(0);
    }

    static int64_t counter(const std::string& key) { return pf::AggregateDictionary::shared().scalarValueForKey(key); }

    void writeDevice(pf::Value properties) {
        // The directory comes first, since the root is fresh and the file needs a place to go. As
        // these are ASSERTs in a helper, a failure ends writeDevice() but not the test.
        ASSERT_TRUE(pf::createDirectory(root.pathFor("etc/vimmera"), true));
        ASSERT_TRUE(pf::writePropertyListToFile(properties, root.pathFor("etc/vimmera/device.plist"),
                                                pf::PropertyListFormat::XML));
    }

    // A domain's file as plistutil reads it (null when there is no file).
    pf::Value plistOnDisk(const std::string& domainName) {
        std::string path = root.pathFor("var/mobile/Library/Preferences/" + domainName + ".plist");
        // Null can also come from a failed plistutil run below, so a null result does not prove
        // that the file is missing.
        if (!pf::fileExists(path)) return {};
        // Needs the plistutil command on the machine's path. Asking for XML gives one form to
        // parse, whichever form the file was written in.
        std::string command = "plistutil -i '" + path + "' -f xml";
        std::string xml;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            // Each read takes up to 4096 bytes and appends only the n bytes received. The output
            // is read to its end before pclose(), which waits for the command and returns its exit
            // status.
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) xml.append(buffer, n);
            if (pclose(pipe) != 0) return {};
        }
        return pf::propertyListWithData(pf::Bytes(xml.begin(), xml.end()));
    }

    std::vector<std::string> postedNames() const {
        std::vector<std::string> names;
        for (auto& p : posted) names.push_back(p.name);
        return names;
    }
    size_t postedCount(const std::string& name) const {
        size_t count = 0;
        // The comparison is made before the addition, so each match adds 1 and each other name 0.
        for (auto& p : posted) count += p.name == name;
        return count;
    }

    struct Posted {
        std::string name;
        // A plain pointer that does not keep the sender alive: good for comparing identity, but to
        // be dereferenced only while the test knows the object still exists.
        pf::Object* object;
        pf::Value userInfo;
    };

    // Declared first and so destroyed last: the box root outlasts the doubles and the facade.
    TestRoot root;
    FakeAudioDeviceManager audio;
    FakeCloudMediaClient cloud;
    FakeFeatureManager features;
    FakeApplianceManager appliances;
    FakeLumoraUtilities lumora;
    FakeArchiver archiver;
    FakeDefaultPhotos defaultPhotos;
    std::vector<Posted> posted;

private:
    // Declared after the root and the doubles, so the fixture lets go of the facade while they
    // still exist, though the shared pointers have been cleared by then.
    pf::Ref<KRXSettingsFacade> _facade;
    pf::Ref<pf::Object> _token;
};

}  // namespace vtest
