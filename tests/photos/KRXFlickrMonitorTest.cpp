/*
 * Runs a real monitor against a local HTTPS server whose replies the tests script, and checks what
 * it reports. Results of account and collection loads reach a recording delegate on worker
 * threads, while account checks, searches and saved terms are heard as notifications. Replies are
 * shared with the server's handler and are changed under the service's mutex. A test that loads
 * the same object again first runs the main loop until the earlier task is gone. Time in the
 * account test is moved by hand, so the limit on repeated loads can be met to the second.
 */
#include "photos/KRXFlickrMonitor.h"

#include "photos/KRXFlickrAsset.h"
#include "photos/KRXFlickrCollection.h"
#include "photos/KRXFlickrProviderForCollection.h"
#include "photos/KRXFlickrSearchAgent.h"
#include "photos/KRXFlickrURLFactory.h"
#include "photos/KRXInternetPhotosAccount.h"
#include "photos/KRXInternetPhotosCollection.h"
#include "platform/base/Strings.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXBackgroundTask.h"
#include "tests/support/LoopbackCertificate.h"
#include "tests/photos/PhotoShareService.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

using vtest::photoshare::kKey;
using vtest::photoshare::photo;
using Service = vtest::photoshare::Service;

// The update delegate: what the monitor handed it, as it arrives on the worker threads.
class RecordingDelegate final : public pf::Object, public KRXInternetPhotosUpdateDelegate {
public:
    // Runs on the monitor's worker threads while the test waits on its own, so the list is touched
    // under the mutex. The object is kept as a bare pointer and is not dereferenced here.
    void handleDataUpdateUpdateData(pf::Object* object, const pf::Value& updateData) override {
        std::lock_guard lock(_mutex);
        _updates.emplace_back(object, updateData);
        _changed.notify_all();
    }
    std::string uniqueID() const override { return "recording"; }
    // Waits for the nth update (counting from 1) and answers its data.
    pf::Value waitForUpdate(size_t count) {
        std::unique_lock lock(_mutex);
        // The condition looks at the list, so an update that came before the wait is found at once
        // and a stray wake-up goes on waiting. The count must be at least 1: for 1 the answer is
        // _updates[0]. A timeout gives a string and not null, because null is itself an update
        // that the tests expect.
        bool arrived = _changed.wait_for(lock, std::chrono::seconds(20), [&] { return _updates.size() >= count; });
        return arrived ? _updates[count - 1].second : pf::Value(std::string("(no update)"));
    }
    size_t count() {
        std::lock_guard lock(_mutex);
        return _updates.size();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    // Updates stay in order of arrival and are not cleared, so the numbers a test waits for go on
    // rising through all its loads.
    std::vector<std::pair<pf::Object*, pf::Value>> _updates;
};

// The main loop has to run while a test waits, because tasks end and notifications arrive through
// it; a plain sleep would hold them up. The result tells whether the condition was met in time.
template <typename Predicate> bool runLoopUntil(Predicate done) { return vtest::runMainLoopUntil(done, 20); }

class KRXFlickrMonitorTest : public ::testing::Test {
protected:
    // Members are built in the order of their declaration: the paths, then the certificate files,
    // then the service, then the server that needs both files and calls the service. Moving a
    // declaration below could start the server before its certificate exists.
    KRXFlickrMonitorTest()
        : certificate(root.pathFor("loopback.pem")), key(root.pathFor("loopback-key.pem")),
          madeCertificate(vtest::makeLoopbackCertificate(certificate, key)),
          server([this](const vtest::HTTPRequestRecord& request) { return service.answer(request); }, certificate, key) {
        // The port is known once the server has been built, so the endpoint is set here in the
        // body, before the monitor makes its first request.
        KRXFlickrURLFactory::setRESTEndpoint("https://127.0.0.1:" + std::to_string(server.port()));
        KRXFlickrURLFactory::setImageDomain("img.test");
        KRXFlickrURLFactory::setApplicationKey(kKey);
        KRXFlickrURLFactory::setTrustAnchorFile(certificate);
        monitor = pf::make<KRXFlickrMonitor>();
        // The delegate has an initializer at its declaration, so it already exists when the body
        // runs, although it is declared after the monitor.
        monitor->registerUpdateDelegate(delegate.get());
        // The server is already up and its handler reads the same table, hence the lock even
        // during set-up.
        std::lock_guard lock(service.mutex());
        // A reply is found by the method name, a space and the argument of the call, so
        // "flickr.people.findByUsername ann" answers the lookup of ann alone.
        service.replies["flickr.people.findByUsername ann"] = "<rsp stat=\"ok\"><user id=\"1@N00\" nsid=\"1@N00\"/></rsp>";
        // This is the service's own way to report an error: a well-formed reply with a fail
        // status. Names put into the failing set below stand for calls that fail altogether.
        service.replies["flickr.people.findByUsername nobody"] = "<rsp stat=\"fail\"><err code=\"1\" msg=\"User not found\"/></rsp>";
        service.replies["flickr.people.getInfo 1@N00"] =
            "<rsp stat=\"ok\"><person nsid=\"1@N00\" iconserver=\"77\" iconfarm=\"2\"><realname>Ann Lee</realname></person></rsp>";
        service.replies["flickr.people.getPublicPhotos 1@N00"] = "<rsp stat=\"ok\"><photos total=\"1\">" + photo("10") + "</photos></rsp>";
        service.replies["flickr.favorites.getPublicList 1@N00"] = "<rsp stat=\"ok\"><photos total=\"1\">" + photo("20") + "</photos></rsp>";
        service.replies["flickr.photosets.getList 1@N00"] =
            "<rsp stat=\"ok\"><photosets><photoset id=\"72157\" photos=\"2\"><title>Harbour</title></photoset></photosets></rsp>";
    }
    ~KRXFlickrMonitorTest() override {
        // These settings are static and would outlast the fixture, so a later test would otherwise
        // call a port where nobody listens any more.
        KRXFlickrURLFactory::setRESTEndpoint("");
        KRXFlickrURLFactory::setApplicationKey("");
        KRXFlickrURLFactory::setTrustAnchorFile("");
    }

    // Counts the requests whose target contains the method name. This is a plain substring search,
    // so a method whose name is the beginning of another's would count both.
    size_t requestsOf(const std::string& method) {
        size_t count = 0;
        for (const auto& request : server.requests()) count += request.target.find("method=" + method) != std::string::npos;
        return count;
    }
    // Makes a collection as the account would already hold it. The identifier is set both in the
    // info and as the collection's ID, so that the two agree.
    pf::Ref<KRXInternetPhotosCollection> collection(const std::string& identifier) {
        auto made = pf::make<KRXInternetPhotosCollection>(pf::Value::dictionary({{"photosetID", identifier}}));
        made->setCollectionID(identifier);
        return made;
    }

    vtest::TestRoot root;
    std::string certificate, key;
    bool madeCertificate;
    // Declared before the server so that it is destroyed after it: the server's handler uses the
    // service for as long as requests can arrive.
    Service service;
    vtest::LoopbackHTTPServer server;
    pf::Ref<KRXFlickrMonitor> monitor;
    pf::Ref<RecordingDelegate> delegate = pf::make<RecordingDelegate>();
};

}  // namespace

// Takes one account through five loads: a first one, one too soon, one with changes, one with a
// failing call and one with a check date in the future.
TEST_F(KRXFlickrMonitorTest, AnAccountsCollectionsAreReportedAsChangeRecords) {
    ASSERT_TRUE(madeCertificate);
    EXPECT_EQ(monitor->backgroundTask()->interval(), 18000);
    EXPECT_EQ(monitor->backgroundTask()->delay(), 18000);
    // From here time moves only by the advances below, so the age of the last check is exact.
    ManualClockScope clock;
    pf::Ref<KRXInternetPhotosAccount> account = KRXInternetPhotosAccount::account();
    // The account has a name but no ID yet, so the first load must look the ID up before it can
    // ask for anything else.
    account->setAccountName("ann");

    monitor->loadMediaForAccount(account.get());
    pf::Value first = delegate->waitForUpdate(1);
    // The ID comes from the lookup by name, the other two from the person's info. Icon farm 2 and
    // icon server 77 give the host farm2.img.test and the folder 77.
    EXPECT_EQ(first[KRXInternetPhotosMonitorAccountID].stringValue(), "1@N00");
    EXPECT_EQ(first[KRXInternetPhotosMonitorDisplayName].stringValue(), "Ann Lee");
    EXPECT_EQ(first[KRXInternetPhotosMonitorAccountIconPath].stringValue(), "https://farm2.img.test/77/buddyicons/1@N00.jpg");
    const pf::Value::Array& records = first[KRXInternetPhotosMonitortMediaCollections].arrayValue();
    ASSERT_EQ(records.size(), 3u);
    // The public photos come first, then the favourites, then the user's own sets. The first two
    // are no sets on the service; they get fixed IDs so that they can be handled like one.
    EXPECT_EQ(records[0]["photosetID"].stringValue(), KRXFlickrPublicPhotosCollectionID);
    EXPECT_EQ(records[0]["primaryPhotoInfo"]["id"].stringValue(), "10");
    EXPECT_EQ(records[1]["photosetID"].stringValue(), KRXFlickrFavoritesCollectionID);
    EXPECT_EQ(records[2]["photosetID"].stringValue(), "72157");
    for (const pf::Value& record : records) {
        // The default of -1 makes a record without a type fail here; a default of 0 would let it
        // pass as new. Type 0 marks something new and type 2 something gone.
        EXPECT_EQ(record[KRXInternetPhotosMonitorUpdateType].intValue(-1), 0);
        EXPECT_EQ(record["nsid"].stringValue(), "1@N00");
    }
    EXPECT_EQ(first[KRXInternetPhotosMonitorLastModifiedCollection], records[0]);

    // What the delegate would apply: the account now knows its collections.
    account->setAccountID("1@N00");
    account->setDisplayName("Ann Lee");
    // The monitor does not write to the account itself. The test stores the date, and it is this
    // date that the next load measures from.
    account->setLastCheckedDate(first[KRXInternetPhotosMonitorLastCheckedDate].dateValue());
    // The service does not list 72100, so this set is the one to be reported gone later. Until
    // then the account keeps it.
    account->setMediaCollections({collection(KRXFlickrPublicPhotosCollectionID), collection(KRXFlickrFavoritesCollectionID),
                                  collection("72157"), collection("72100")});
    // The update is handed over on a worker thread and may arrive while the task is still
    // registered. The main loop runs until it is gone, so the next load starts with nothing
    // pending under this identifier.
    ASSERT_TRUE(runLoopUntil([&] { return !monitor->hasTaskWithIdentifier(KRXFlickrMonitor::identifierForObject(account.get(), "AccountMedia")); }));

    // Within five minutes: nothing is fetched and the delegate gets no update data.
    size_t requests = server.requests().size();
    // 299 seconds after the check is one short of the five minutes. The further 2 seconds below
    // make 301, just past it.
    clock.advance(299);
    monitor->loadMediaForAccount(account.get());
    // The delegate is still called, with null, so a skipped load also counts as an update and the
    // next one is the third.
    EXPECT_TRUE(delegate->waitForUpdate(2).isNull());
    EXPECT_EQ(server.requests().size(), requests);
    ASSERT_TRUE(runLoopUntil([&] { return !monitor->hasTaskWithIdentifier(KRXFlickrMonitor::identifierForObject(account.get(), "AccountMedia")); }));

    // Later: the last public photo was deleted, a set is new and one is gone; favourites stay.
    clock.advance(2);
    {
        std::lock_guard lock(service.mutex());
        service.replies["flickr.people.getPublicPhotos 1@N00"] = "<rsp stat=\"ok\"><photos total=\"0\"/></rsp>";
        service.replies["flickr.photosets.getList 1@N00"] =
            "<rsp stat=\"ok\"><photosets><photoset id=\"72157\" photos=\"2\"><title>Harbour</title></photoset>"
            "<photoset id=\"72200\" photos=\"1\"><title>Autumn</title></photoset></photosets></rsp>";
    }
    monitor->loadMediaForAccount(account.get());
    pf::Value third = delegate->waitForUpdate(3);
    // The account has its ID and display name by now, so this update carries no name for the
    // delegate to apply.
    EXPECT_FALSE(third.objectForKey(KRXInternetPhotosMonitorDisplayName).isString());
    const pf::Value::Array& changes = third[KRXInternetPhotosMonitortMediaCollections].arrayValue();
    // Only differences are reported. The favourites and set 72157 are known to the account and
    // still on the service, so they make no record.
    ASSERT_EQ(changes.size(), 3u);
    // The whole record is compared: for something gone it holds the ID and the type, here with the
    // user's ID as well, and no title or photo.
    EXPECT_EQ(changes[0], pf::Value::dictionary({{"photosetID", KRXFlickrPublicPhotosCollectionID}, {"nsid", "1@N00"},
                                                 {KRXInternetPhotosMonitorUpdateType, 2}}));
    EXPECT_EQ(changes[1]["photosetID"].stringValue(), "72200");
    EXPECT_EQ(changes[1][KRXInternetPhotosMonitorUpdateType].intValue(-1), 0);
    EXPECT_EQ(changes[1]["nsid"].stringValue(), "1@N00");
    // Records of gone sets come after those of new ones, and this one carries no user ID.
    EXPECT_EQ(changes[2], pf::Value::dictionary({{"photosetID", "72100"}, {KRXInternetPhotosMonitorUpdateType, 2}}));
    ASSERT_TRUE(runLoopUntil([&] { return !monitor->hasTaskWithIdentifier(KRXFlickrMonitor::identifierForObject(account.get(), "AccountMedia")); }));

    // A failing call reports nothing gone and the account is not marked checked.
    clock.advance(301);
    {
        std::lock_guard lock(service.mutex());
        service.failing.insert("flickr.photosets.getList 1@N00");
    }
    monitor->loadMediaForAccount(account.get());
    pf::Value fourth = delegate->waitForUpdate(4);
    // The third update was not applied, so the account still lists 72100 and a complete answer
    // would report it gone once more. With the list of sets missing, its absence proves nothing
    // and must not be reported.
    for (const pf::Value& record : fourth[KRXInternetPhotosMonitortMediaCollections].arrayValue())
        EXPECT_NE(record["photosetID"].stringValue(), "72100");
    // Without a date the delegate has nothing to store, so the account stays due and the next load
    // is not held back.
    EXPECT_TRUE(fourth[KRXInternetPhotosMonitorLastCheckedDate].isNull());
    // Four loads made one lookup by name: the ID set after the first load was used from then on.
    EXPECT_EQ(requestsOf("flickr.people.findByUsername"), 1u);
    ASSERT_TRUE(runLoopUntil([&] { return !monitor->hasTaskWithIdentifier(KRXFlickrMonitor::identifierForObject(account.get(), "AccountMedia")); }));

    // A stored last check the clock has since been set back behind (an hour ahead of it) is not
    // recent: the account is checked again.
    {
        std::lock_guard lock(service.mutex());
        service.failing.clear();
    }
    // The age of this check is -3600 seconds. That is below 300 as well, so a plain comparison
    // with the limit would take it for recent and fetch nothing for over an hour.
    account->setLastCheckedDate(pf::Date::now().dateByAddingTimeInterval(3600));
    requests = server.requests().size();
    monitor->loadMediaForAccount(account.get());
    pf::Value fifth = delegate->waitForUpdate(5);
    EXPECT_TRUE(fifth[KRXInternetPhotosMonitorLastCheckedDate].isDate());
    // That new requests reached the server shows that the account was really checked, and not
    // merely given a new date.
    EXPECT_GT(server.requests().size(), requests);
}

// Compares the photos a collection holds with those the service lists, first with a good answer
// and then with a failing one.
TEST_F(KRXFlickrMonitorTest, ACollectionsPhotosAreReportedNewAndGoneAndAFailureChangesNothing) {
    ASSERT_TRUE(madeCertificate);
    {
        std::lock_guard lock(service.mutex());
        service.replies["flickr.photosets.getPhotos 72157"] =
            "<rsp stat=\"ok\"><photoset id=\"72157\">" + photo("1") + photo("3") + "</photoset></rsp>";
    }
    pf::Ref<KRXInternetPhotosCollection> set = collection("72157");
    // The collection holds photos 1 and 2 and the service lists 1 and 3. So 3 is reported new, 2
    // is reported gone, and 1, present on both sides, gets no record.
    set->setMediaAssets({pf::IRef<GXMediaAsset>(KRXFlickrAsset::assetWithAssetInfo(pf::Value::dictionary({{"id", "1"}}))),
                         pf::IRef<GXMediaAsset>(KRXFlickrAsset::assetWithAssetInfo(pf::Value::dictionary({{"id", "2"}})))});
    EXPECT_TRUE(monitor->loadAssetsForCollection(set.get()));
    pf::Value update = delegate->waitForUpdate(1);
    const pf::Value::Array& photos = update[KRXInternetPhotosMonitorMediaAssets].arrayValue();
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_EQ(photos[0]["id"].stringValue(), "3");
    EXPECT_EQ(photos[0][KRXInternetPhotosMonitorUpdateType].intValue(-1), 0);
    // New photos come before gone ones, and a gone photo is named by its ID and type alone.
    EXPECT_EQ(photos[1], pf::Value::dictionary({{"id", "2"}, {KRXInternetPhotosMonitorUpdateType, 2}}));
    EXPECT_TRUE(update[KRXInternetPhotosMonitorLastCheckedDate].isDate());
    ASSERT_TRUE(runLoopUntil([&] { return !monitor->hasTaskWithIdentifier(KRXFlickrMonitor::identifierForObject(set.get(), "CollectionAssets")); }));

    {
        std::lock_guard lock(service.mutex());
        service.failing.insert("flickr.photosets.getPhotos 72157");
    }
    EXPECT_TRUE(monitor->loadAssetsForCollection(set.get()));
    // A failed load still reaches the delegate, so nobody waits in vain. It carries no list at
    // all: an empty list would be a statement about the photos, a missing one is not.
    pf::Value failed = delegate->waitForUpdate(2);
    EXPECT_TRUE(failed[KRXInternetPhotosMonitorMediaAssets].isNull());
    EXPECT_TRUE(failed[KRXInternetPhotosMonitorLastCheckedDate].isNull());

    // Another kind of collection starts no load.
    pf::Ref<pf::Object> other = pf::make<GXPhotoMediaCollection>(pf::Value::dictionary());
    // False tells the caller that no update will follow, so there is nothing to wait for here.
    EXPECT_FALSE(monitor->loadAssetsForCollection(other.get()));
}

TEST_F(KRXFlickrMonitorTest, VerifyingAUserMergesRequestsAndReportsTheServicesError) {
    ASSERT_TRUE(madeCertificate);
    std::vector<std::pair<std::string, pf::Value>> heard;
    // Collects the name and data of the monitor's notifications in the order they are posted. The
    // block holds a reference to the local list, so the observer has to be removed before the list
    // goes out of scope.
    pf::Ref<pf::Object> observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        "", monitor.get(), nullptr, [&](pf::Notification* n) { heard.emplace_back(n->name(), n->userInfo()); });
    {
        std::lock_guard lock(service.mutex());
        // The answer to the lookup is held back until release, so the first request is certainly
        // still open when the same name is asked for again.
        service.holdFindByUsername = true;
    }
    monitor->loadAccountWithName("ann");
    // The second call must wait until the first request has reached the server; otherwise the test
    // would not show that a running request is joined.
    ASSERT_TRUE(runLoopUntil([&] { return server.requests().size() == 1; }));
    monitor->loadAccountWithName("ann");
    service.release();
    // Two calls for the same name give two notifications together, one for the new account and one
    // for the end of loading, not a pair for each call.
    ASSERT_TRUE(runLoopUntil([&] { return heard.size() == 2; }));
    monitor->loadAccountWithName("nobody");
    ASSERT_TRUE(runLoopUntil([&] { return heard.size() == 3; }));
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());

    // One lookup serves both calls for ann and the other is for nobody.
    EXPECT_EQ(requestsOf("flickr.people.findByUsername"), 2u);
    EXPECT_EQ(heard[0].first, KRXInternetPhotosMonitorNewAccount);
    EXPECT_EQ(heard[0].second, pf::Value::dictionary({{KRXInternetPhotosMonitorAccountName, "ann"}, {KRXInternetPhotosMonitorAccountID, "1@N00"}}));
    EXPECT_EQ(heard[1].first, KRXInternetPhotosMonitorAccountLoaded);
    EXPECT_EQ(heard[1].second, pf::Value::dictionary({{KRXInternetPhotosMonitorAccountName, "ann"}}));
    EXPECT_EQ(heard[2].first, KRXInternetPhotosMonitorAccountLoaded);
    // The end of loading is told for a failure too, and no new account was announced before it.
    // The code and message are those of the service's err element; their absence marks success.
    EXPECT_EQ(heard[2].second, pf::Value::dictionary({{KRXInternetPhotosMonitorAccountName, "nobody"}, {"code", "1"}, {"msg", "User not found"}}));
}

// Covers two things that share the notification route: running searches, and the list of saved
// terms with its file.
TEST_F(KRXFlickrMonitorTest, SearchesAreTasksOfTheirOwnAndSavedTermsLiveInTheFile) {
    ASSERT_TRUE(madeCertificate);
    {
        std::lock_guard lock(service.mutex());
        service.replies["flickr.photos.search harbour"] = "<rsp stat=\"ok\"><photos total=\"2\">" + photo("5") + photo("6") + "</photos></rsp>";
    }
    std::vector<std::pair<std::string, pf::Value>> heard;
    pf::Ref<pf::Object> observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        "", monitor.get(), nullptr, [&](pf::Notification* n) { heard.emplace_back(n->name(), n->userInfo()); });

    // A term that reads like another task's identifier is still a search of its own.
    std::string accountTask = KRXFlickrMonitor::identifierForObject(monitor.get(), "AccountMedia");
    monitor->searchWithSearchTerm(std::string("harbour"));
    monitor->searchWithSearchTerm(accountTask);
    // The prefix keeps the term apart from the account task of the same name. The main loop has
    // not run since the search was started, so the task is still there to be seen.
    EXPECT_TRUE(monitor->hasTaskWithIdentifier("Search-" + accountTask));
    ASSERT_TRUE(runLoopUntil([&] { return heard.size() == 2; }));
    // The two searches run on their own and may finish in either order, so the results are sorted
    // by term before they are checked.
    std::map<std::string, size_t> results;
    for (const auto& [name, info] : heard) {
        EXPECT_EQ(name, KRXInternetPhotosMonitorSearchComplete);
        results[info[KRXInternetPhotosMonitorSearchTerm].stringValue()] = info[KRXInternetPhotosMonitorSearchResults].arrayValue().size();
    }
    EXPECT_EQ(results["harbour"], 2u);
    // No reply is scripted for this term. The search is still reported as complete, with no
    // photos.
    EXPECT_EQ(results[accountTask], 0u);

    heard.clear();
    EXPECT_TRUE(monitor->savedSearchTerms().empty());
    monitor->saveSearchTerm(std::string("owls"));
    monitor->saveSearchTerm(std::string("owls"));
    monitor->saveSearchTerm(std::string("harbour at night"));
    // Saving does not look for duplicates: the same term saved twice is listed twice.
    EXPECT_EQ(monitor->savedSearchTerms(), (std::vector<std::string>{"owls", "owls", "harbour at night"}));
    // Removal takes out one entry per call, so of the two owls one is left.
    monitor->removeSavedSearchTerm(std::string("owls"));
    EXPECT_EQ(monitor->savedSearchTerms(), (std::vector<std::string>{"owls", "harbour at night"}));
    std::string path = KRXFlickrMonitor::savedSearchesPath();
    // The file is read directly, past the monitor, to show that the changes are on disk and not
    // just in memory.
    EXPECT_EQ(pf::propertyListWithContentsOfFile(path), pf::Value::array({"owls", "harbour at night"}));
    // Three saves and one removal make four. They are heard although the main loop did not run in
    // between, so these notices are posted during the call itself.
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[3].first, KRXInternetPhotosMonitorSearchTermRemoved);

    // Removing a term that is not saved writes nothing and tells nobody.
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::array({"owls"}), path, pf::PropertyListFormat::Binary));
    monitor->removeSavedSearchTerm(std::string("cats"));
    // Starts as the other format, so the check fails if the read does not fill it in.
    pf::PropertyListFormat format = pf::PropertyListFormat::XML;
    (void)pf::propertyListWithContentsOfFile(path, nullptr, &format);
    EXPECT_EQ(format, pf::PropertyListFormat::Binary);
    EXPECT_EQ(heard.size(), 4u);
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());

    std::set<std::string> saved;
    // The saved terms' file is the one path the monitor adds to the set.
    monitor->addPathsToSaveTo(saved);
    EXPECT_EQ(saved, std::set<std::string>{path});
}

// The channel's search agent over the monitor: a term's photos come back as one provider of a
// search collection titled with the term; a search that finds nothing or fails completes with no
// provider; an agent reports only the terms it asked for.
TEST_F(KRXFlickrMonitorTest, TheSearchAgentHandsBackOneProviderOfASearchCollectionOrNone) {
    ASSERT_TRUE(madeCertificate);
    // The agents are made without a monitor and find it in the shared slot, so it has to be there
    // before they search.
    KRXFlickrMonitor::setShared(monitor.get());
    {
        std::lock_guard lock(service.mutex());
        // The service claims three photos, but the one with ID 32 has no secret, so the provider
        // is expected to hold two.
        service.replies["flickr.photos.search harbour"] =
            "<rsp stat=\"ok\"><photos total=\"3\">" + photo("31") +
            "<photo id=\"32\" server=\"2\" farm=\"3\" title=\"no secret\"/>" + photo("33") + "</photos></rsp>";
        service.failing.insert("flickr.photos.search broken");
    }
    auto agent = pf::make<KRXFlickrSearchAgent>();
    auto other = pf::make<KRXFlickrSearchAgent>();
    std::map<std::string, pf::Value> completed;
    size_t otherCompletions = 0;
    auto center = pf::NotificationCenter::defaultCenter();
    // The block is bound to the first agent as sender, so results of the second agent would show
    // up here only if this agent posted them as its own.
    pf::Ref<pf::Object> observer = center->addObserverForNameObjectQueueUsingBlock(
        KRXSearchAgentSearchCompleteNotification, agent.get(), nullptr, [&](pf::Notification* notification) {
            completed[notification->userInfo()[KRXSearchAgentSearchTermKey].stringValue()] =
                notification->userInfo()[KRXSearchAgentSearchResultSetKey];
        });
    pf::Ref<pf::Object> otherObserver = center->addObserverForNameObjectQueueUsingBlock(
        KRXSearchAgentSearchCompleteNotification, other.get(), nullptr, [&](pf::Notification*) { ++otherCompletions; });

    const struct Case {
        const char* term;
        size_t photos;  // 0: no provider
    } cases[] = {{"harbour", 2}, {"nothing here", 0}, {"broken", 0}};
    // The other agent's search goes through the same monitor, so its completion passes by while
    // this agent is waiting for its own terms.
    other->search("elsewhere");
    for (const Case& c : cases) agent->search(c.term);
    // Waits for both agents, so that the checks below run after the foreign search has finished
    // too and could have been picked up by mistake.
    ASSERT_TRUE(runLoopUntil([&] { return completed.size() == std::size(cases) && otherCompletions == 1; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        const pf::Value::Array& providers = completed[c.term].arrayValue();
        // An empty result is an empty array, not a provider without photos.
        ASSERT_EQ(providers.size(), c.photos ? 1u : 0u);
        if (!c.photos) continue;
        // The bare pointer stays valid because the map of completed searches keeps the provider
        // alive.
        auto* provider = dynamic_cast<KRXFlickrProviderForCollection*>(providers[0].objectValue().get());
        ASSERT_TRUE(provider);
        EXPECT_EQ(size_t(provider->dataCount()), c.photos) << "the photo without a secret is left out";
        auto* collection = dynamic_cast<KRXFlickrCollection*>(provider->collection().get());
        ASSERT_TRUE(collection);
        EXPECT_EQ(collection->collectionID(), std::optional<std::string>(KRXFlickrSearchResultsCollectionID));
        EXPECT_EQ(collection->collectionName(), std::optional<std::string>(c.term));
    }
    // Counting does not add the key to the map, as indexing it would.
    EXPECT_EQ(completed.count("elsewhere"), 0u) << "another agent's searches are not this one's";
    EXPECT_EQ(otherCompletions, 1u);
    // Three terms and the other agent's one make four requests. The provider was given the photos
    // already found.
    EXPECT_EQ(requestsOf("flickr.photos.search"), std::size(cases) + 1) << "the provider does not search again";
    center->removeObserver(observer.get());
    center->removeObserver(otherObserver.get());
    // The shared slot is emptied so that a later test does not find this fixture's monitor.
    KRXFlickrMonitor::setShared(nullptr);
}
