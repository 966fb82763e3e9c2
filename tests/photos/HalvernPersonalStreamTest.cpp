/*
 * Runs one person's photo stream end to end against a fake cloud service, checking the records in
 * memory, the SQLite file, the image cache, the fetch queue and the requests the service received.
 * A test first prepares the service's fixture or script, then calls start(), which signs an
 * account in and builds the stream through a synchronizer whose factory attaches a counting
 * delegate. Work runs on the stream's shared queue and on the daemon's queue, so tests wait on the
 * delegate's counter, on received requests or on completion flags before they check results. The
 * fetch queue, the push server, the task scheduler and the current stream instance belong to the
 * process, so SetUp and TearDown put back what a test may have left there.
 */
#include "media/images/GXImageManager.h"
#include "photos/KRXHalvernAOSynchronizer.h"
#include "photos/KRXHalvernAsset.h"
#include "photos/KRXHalvernImageFetchRecord.h"
#include "photos/KRXHalvernMyZFAccessObject.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/base/Digest.h"
#include "platform/cloudphotos/CloudAssetCollection.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/cloudphotos/CloudStreamDaemon.h"
#include "platform/cloudphotos/CloudStreamPlatform.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPushNotificationServer.h"
#include "tests/photos/HalvernTestSupport.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"
#include "tests/support/cloudphotos/FakeCloud.h"
#include "tests/ui/doubles/LogCapture.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <optional>

namespace {

// Counts change notices without saying what changed. The counter is atomic because the test thread
// polls it while notices may arrive from another queue.
class RecordingDelegate final : public pf::Object, public KRXHalvernMyZFAccessObjectDelegate {
public:
    void assetsDidChangeForMyZFAccessObject(KRXHalvernMyZFAccessObject*) override { ++changes; }
    std::atomic<int> changes{0};
};

// Rows of the account's database file, read as another program would.
std::vector<std::vector<std::string>> rows(const std::string& path, const std::string& query) {
    std::vector<std::vector<std::string>> result;
    sqlite3* db = nullptr;
    // SQLite usually hands back a handle even when the open fails, so the failure path closes it
    // too; closing a null handle does nothing. A failed open or prepare gives the same empty
    // result as a query that matches nothing, so a check for an absent row means more beside one
    // that finds rows.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return result;
    }
    // The service writes its other assets' rows while a test reads: wait out its write, as a second
    // reader of the file would, rather than read nothing.
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        // Any result other than a row ends the loop, an error as much as the normal end, and the
        // rows read so far are returned.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const unsigned char* text = sqlite3_column_text(statement, i);
                // The text belongs to SQLite and lasts only until the next step, so it is copied
                // into the string here. An SQL NULL becomes the word NULL, which a stored text
                // "NULL" would also give.
                row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            result.push_back(row);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

// The first 16 hex digits, that is 8 bytes, of the name's SHA-256. The same value serves as the
// asset's hash in the fixture and, with ".jpg" added, as the name of the file the fake service
// hands out, so both must come from here to match.
std::string hashOf(const std::string& name) { return pf::hexString(pf::sha256(name)).substr(0, 16); }

// The process's fetch queue in order, an active fetch marked with "*".
std::vector<std::string> queueOrder() {
    std::vector<std::string> ids;
    for (const auto& record : KRXHalvernAccessObject::fetchQueueForTesting())
        ids.push_back(record->assetID() + (record->isActive() ? "*" : ""));
    return ids;
}

// Owns the account, the fake service and the stream of one test. Nothing is started by SetUp: a
// test calls start() itself, after the fixture and script the first poll should meet are in place.
class HalvernPersonalStreamTest : public testing::Test {
protected:
    void SetUp() override {
        // The queue outlives a single test, so fetches left by an earlier one would otherwise show
        // up in queueOrder() and in the checks for an empty queue.
        KRXHalvernAccessObject::resetFetchQueueForTesting();
        KRXPushNotificationServer::sharedInstance()->start(false);
        vtest::writeDeviceFile(true);
        // A fatal failure here makes gtest skip the test body, though TearDown still runs; that is
        // one reason TearDown has to cope with a null sync.
        ASSERT_TRUE(cloud.isRunning());
    }
    void TearDown() override {
        // Tests that tear the stream down themselves set sync to null afterwards, so it is not
        // torn down a second time here.
        if (sync) sync->tearDownWithHandler(nullptr);
        // Freed only once the stream has gone: its image load then has no one to fetch for.
        if (heldOrdinaryTasks)
            pf::BackgroundTaskScheduler::shared().setTasksOfKindEnabled(pf::BackgroundTaskScheduler::kOrdinaryTasks,
                                                                       *heldOrdinaryTasks);
        accounts.setCurrentAccount(nullptr);
    }

    // The stream's background image load is an ordinary background task: it starts as soon as
    // the main loop runs after the set-up, and its fetch of a new photo sits in the process's
    // fetch queue until the download fails. A test that counts on the queue holding only its own
    // fetches holds that load off until it ends.
    void holdTheBackgroundImageLoad() {
        auto& scheduler = pf::BackgroundTaskScheduler::shared();
        // The earlier setting is saved so that TearDown restores it instead of assuming it was on.
        // Call this once per test and before start(): a second call would save the switched-off
        // value as the one to restore.
        heldOrdinaryTasks = scheduler.tasksOfKindEnabled(pf::BackgroundTaskScheduler::kOrdinaryTasks);
        scheduler.setTasksOfKindEnabled(pf::BackgroundTaskScheduler::kOrdinaryTasks, false);
    }

    // Three photos: the first 4000 x 3000 with two derived renditions.
    void serveThreePhotos() {
        // The service lists c1, c2, c3, but their content dates are 4, 5 and 3 May. The expected
        // order, oldest first, is therefore c3, c1, c2, which differs from the order served and so
        // shows that the stream sorts. Tests that index into the records rely on it: 0 is c3, 1 is
        // c1, 2 is c2.
        cloud.writeFile(hashOf("c1") + ".jpg", vtest::markedJPEG(4000, 3000));
        cloud.writeFile(hashOf("c2") + ".jpg", vtest::markedJPEG(64, 48));
        cloud.writeFile(hashOf("c3") + ".jpg", vtest::markedJPEG(64, 48));
        pf::Value collections = pf::Value::array({
            vtest::fixtureCollection("c1", vtest::fixtureAsset(hashOf("c1"), 4000, 3000, 489336, "2013-05-04T12:30:00Z")),
            vtest::fixtureCollection("c2", vtest::fixtureAsset(hashOf("c2"), 64, 48, 1000, "2013-05-05T08:00:00Z")),
            vtest::fixtureCollection("c3", vtest::fixtureAsset(hashOf("c3"), 64, 48, 1000, "2013-05-03T08:00:00Z")),
        });
        cloud.setFixture(pf::Value::dictionary({{"collections", collections}}));
    }

    // Can be called again in one test once the earlier stream is gone; the delegate, and with it
    // the count of changes, carries over. An empty serviceURL means the fake service's own
    // address.
    void start(const std::string& personID = "123", const std::string& serviceURL = {}) {
        account = vtest::signInCloudAccount(accounts, personID, serviceURL.empty() ? cloud.url("") : serviceURL);
        pf::Ref<pf::SystemAccount> record = account->zeltoAccount();
        pf::Ref<RecordingDelegate> listener = delegate;
        // The factory captures its own references to the account record and the listener, so it
        // does not reach into the fixture. The delegate is set before the object is handed to the
        // synchronizer, so that no early notice is missed, and it is passed as a weak reference,
        // with the fixture's own member keeping it alive.
        sync = KRXHalvernAOSynchronizer::syncAccessObjectWithFactory([record, listener] {
            auto object = KRXHalvernMyZFAccessObject::accessObjectWithZeltoAccount(record);
            object->setDelegate(pf::IWeak<KRXHalvernMyZFAccessObjectDelegate>(listener));
            return pf::Ref<KRXHalvernAccessObject>(object);
        });
    }

    pf::Ref<KRXHalvernMyZFAccessObject> stream() {
        // Needs a live synchronizer, so it cannot be used after a test has set sync to null.
        return pf::dynamicCast<KRXHalvernMyZFAccessObject>(sync->accessObject());
    }
    // Runs on the shared queue and waits for it.
    void onQueue(const std::function<void(KRXHalvernMyZFAccessObject*)>& block) {
        // The reference is taken before the hop to the queue and keeps the object alive until the
        // block has run. As the call waits, blocks may capture the caller's locals by reference.
        pf::Ref<KRXHalvernMyZFAccessObject> object = stream();
        KRXHalvernAOSynchronizer::sharedQueue()->sync([&] { block(object.get()); });
    }
    // Gives "id:state" texts in the order the stream keeps its records, for example "c1:2". It is
    // a snapshot: with the background load running, two calls in a row may show different states.
    std::vector<std::string> recordsWithStates() {
        std::vector<std::string> result;
        onQueue([&](KRXHalvernMyZFAccessObject* object) {
            for (const auto& record : object->assets())
                result.push_back(record->assetID() + ":" + std::to_string(record->state()));
        });
        return result;
    }
    // The background image load may have asked for the newest already (state 1, memory only).
    std::vector<std::string> recordIDs() {
        std::vector<std::string> result;
        // Cuts at the last colon, so "c1:2" gives "c1" and an identifier that itself held a colon
        // would stay whole.
        for (const auto& entry : recordsWithStates()) result.push_back(entry.substr(0, entry.rfind(':')));
        return result;
    }
    // A retrieval request of `count` photos of `size` bytes, a minute apart ("<prefix>1000" the
    // oldest), handed over newest first so that the order kept is the content date's.
    void offerPhotos(const std::string& prefix, int count, int64_t size) {
        std::vector<pf::Ref<pf::CloudAssetCollection>> collections;
        // With a count of 700 the first photo handed over has i = 699, which gives the identifier
        // "<prefix>1699" and the time 11:39, and the last has i = 0, "<prefix>1000" and 00:00. The
        // hour is i / 60, so a count above 1440 would run past the end of the day.
        for (int i = count - 1; i >= 0; --i) {
            char date[32];
            snprintf(date, sizeof date, "2013-01-01T%02d:%02d:00Z", i / 60, i % 60);
            std::string id = prefix + std::to_string(1000 + i);
            collections.push_back(pf::CloudAssetCollection::collectionWithJSON(
                vtest::fixtureCollection(id, vtest::fixtureAsset(hashOf(id), 64, 48, size, date))));
        }
        // Hands the collections straight to the stream as the daemon's subscriber would, without
        // going through the fake service, so no fixture is needed.
        stream()->subscriberDidRequestAssetRetrievalForAssetCollectionsStreamID(nullptr, collections, "123");
    }
    // The count runs from the start of the test and is never reset, so pass the total expected so
    // far and not the number of new changes.
    bool waitForChanges(int count) { return vtest::spinUntil([&] { return delegate->changes.load() >= count; }); }
    // The file is named after the person identifier when that can be a file name, otherwise after
    // its digest, which the caller then passes as the name.
    std::string databasePath(const std::string& name = "123") { return cachePath() + "/HalvernDB/" + name + ".db"; }

    // Members are destroyed in reverse order: the synchronizer goes before the delegate it reports
    // to, and the test root goes last, after the objects that work with files.
    vtest::TestRoot root;
    vtest::CloudAccountManager accounts;
    vtest::FakeCloud cloud;
    pf::Ref<KRXParvelAccount> account;
    pf::Ref<RecordingDelegate> delegate = pf::make<RecordingDelegate>();
    pf::Ref<KRXHalvernAOSynchronizer> sync;
    // Whether ordinary background tasks ran before the test held them off.
    std::optional<bool> heldOrdinaryTasks;
};

TEST_F(HalvernPersonalStreamTest, SetUpPollsAndStoresTheCollectionsInContentDateOrder) {
    serveThreePhotos();
    start();
    ASSERT_TRUE(waitForChanges(1));

    EXPECT_EQ(recordIDs(), (std::vector<std::string>{"c3", "c1", "c2"}));
    // The background load may already be at work, one photo at a time and newest first: in content
    // date order the states never fall (new, then at most one requested, then the fetched ones).
    std::vector<int> states;
    // Takes the number after the last colon, so "c1:2" gives 2. The whole list comes from one
    // snapshot, which the check on the order of states needs.
    for (const auto& entry : recordsWithStates()) states.push_back(std::stoi(entry.substr(entry.rfind(':') + 1)));
    EXPECT_TRUE(std::is_sorted(states.begin(), states.end())) << testing::PrintToString(recordsWithStates());
    // A requested photo is a state of memory only: a row is new or fetched.
    auto stored = rows(databasePath(), "SELECT id, state, dateContentCreated FROM asset ORDER BY dateContentCreated");
    // Stops the test before the rows are indexed if one is missing.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1][0], "c1");
    // The service's "2013-05-04T12:30:00Z" is stored with a space and without the zone letter, a
    // form that sorts by time when compared as text.
    EXPECT_EQ(stored[1][2], "2013-05-04 12:30:00");
    std::vector<std::string> storedStates;
    for (const auto& row : stored) {
        EXPECT_TRUE(row[1] == "0" || row[1] == "2") << row[0] << " " << row[1];
        storedStates.push_back(row[1]);
    }
    // The states are compared as text, which works because they are single digits: "0" sorts
    // before "2".
    EXPECT_TRUE(std::is_sorted(storedStates.begin(), storedStates.end())) << testing::PrintToString(storedStates);
    auto polls = cloud.requestsEndingWith("/stream/poll");
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_EQ(polls[0].header("Authorization"), "Token token-123");
    EXPECT_NE(polls[0].body.find("\"123\""), std::string::npos);

    // Named again by a later request, a known collection keeps its one record and row.
    auto again = pf::CloudAssetCollection::collectionWithJSON(pf::Value::dictionary(
        {{"id", "c1"}, {"master", vtest::fixtureAsset(hashOf("other"), 100, 100, 10, "2020-01-01T00:00:00Z")}}));
    ASSERT_TRUE(again);
    // The collection is repeated within the request as well as being known already, and it carries
    // another hash and a date in 2020. The identifier alone decides that it is the same photo.
    stream()->subscriberDidRequestAssetRetrievalForAssetCollectionsStreamID(nullptr, {again, again}, "123");
    ASSERT_TRUE(waitForChanges(2));
    EXPECT_EQ(recordsWithStates().size(), 3u);
    EXPECT_EQ(rows(databasePath(), "SELECT id FROM asset WHERE id = 'c1'").size(), 1u);
}

struct DisplayCase {
    bool fullHD;
    int width, height;
};

class HalvernPersonalStreamFetchTest : public HalvernPersonalStreamTest,
                                       public testing::WithParamInterface<DisplayCase> {};

TEST_P(HalvernPersonalStreamFetchTest, AFetchedPhotoIsCachedAtDisplaySizeAndItsRowMarked) {
    // Replaces the device file SetUp wrote. It has to happen before start(), so that the stream is
    // built under the display being tested.
    vtest::writeDeviceFile(GetParam().fullHD);
    serveThreePhotos();
    start();
    ASSERT_TRUE(waitForChanges(1));

    std::atomic<bool> done{false};
    pf::Ref<KRXImage> image;
    sync->queueOperation([&](KRXHalvernAccessObject* object) {
        object->fetchImageForAssetIDCompletionHandler("c1", [&](pf::Ref<KRXImage> fetched) {
            // The image is stored before the flag is set: the test thread reads it only after
            // seeing the atomic flag, so it finds the finished value.
            image = fetched;
            done = true;
        });
    });
    ASSERT_TRUE(vtest::spinUntil([&] { return done.load(); }));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelBounds().size.width, GetParam().width);
    EXPECT_EQ(image->pixelBounds().size.height, GetParam().height);
    // These checks follow without further waiting, so the row's state and the cached file must be
    // in place by the time the completion handler runs.
    EXPECT_EQ(rows(databasePath(), "SELECT state FROM asset WHERE id = 'c1'")[0][0], "2");
    std::optional<std::string> cached;
    onQueue([&](KRXHalvernMyZFAccessObject* object) { cached = object->_imagePathForAssetID("c1"); });
    ASSERT_TRUE(cached);
    pf::Ref<KRXImage> onDisk = KRXImage::imageWithPath(*cached);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->pixelBounds().size.width, GetParam().width);
    EXPECT_EQ(recordsWithStates()[1], "c1:2");
    // Asked again, the cache answers without a download.
    size_t downloads = cloud.requestsEndingWith(hashOf("c1")).size();
    done = false;
    sync->queueOperation([&](KRXHalvernAccessObject* object) {
        object->fetchImageForAssetIDCompletionHandler("c1", [&](pf::Ref<KRXImage> fetched) {
            image = fetched;
            done = true;
        });
    });
    ASSERT_TRUE(vtest::spinUntil([&] { return done.load(); }));
    EXPECT_TRUE(image);
    EXPECT_EQ(cloud.requestsEndingWith(hashOf("c1")).size(), downloads);
}

// Both sizes keep the 4:3 shape of the 4000 x 3000 master: scaled by 0.396 it gives 1584 x 1188,
// and by 0.264 it gives 1056 x 792.
INSTANTIATE_TEST_SUITE_P(Displays, HalvernPersonalStreamFetchTest,
                         testing::Values(DisplayCase{true, 1584, 1188}, DisplayCase{false, 1056, 792}));

TEST_F(HalvernPersonalStreamTest, AFetchBeforeTheSubscriberIsAssignedFailsAtOnce) {
    // The poll never gets an answer, so the subscriber stays unassigned for the whole test, and
    // the photo has to be offered directly to give the stream a record at all.
    cloud.setScript(pf::Value::dictionary({{"poll", pf::Value::dictionary({{"hang", true}})}}));
    start();
    auto collection = pf::CloudAssetCollection::collectionWithJSON(
        vtest::fixtureCollection("p1", vtest::fixtureAsset(hashOf("p1"), 64, 48, 100, "2014-01-01T00:00:00Z")));
    stream()->subscriberDidRequestAssetRetrievalForAssetCollectionsStreamID(nullptr, {collection}, "123");
    ASSERT_TRUE(waitForChanges(1));

    std::atomic<bool> done{false};
    // Starts as true so that only a handler called with a null image can turn it false.
    bool gotImage = true;
    sync->queueOperation([&](KRXHalvernAccessObject* object) {
        object->fetchImageForAssetIDCompletionHandler("p1", [&](pf::Ref<KRXImage> image) {
            gotImage = bool(image);
            done = true;
        });
    });
    ASSERT_TRUE(vtest::spinUntil([&] { return done.load(); }, 5));
    EXPECT_FALSE(gotImage);
    // The refused fetch leaves no trace: the record is still new, not requested, and so can be
    // asked for again.
    EXPECT_EQ(recordsWithStates(), std::vector<std::string>{"p1:0"});
    EXPECT_TRUE(KRXHalvernAccessObject::fetchQueueForTesting().empty());
}

TEST_F(HalvernPersonalStreamTest, TheListKeepsTheNewestWithinTwoHundredEightyMebibytes) {
    start();
    ASSERT_TRUE(vtest::spinUntil([&] { return cloud.requestsEndingWith("/poll").size() == 1; }));
    offerPhotos("t", 700, 489336);
    ASSERT_TRUE(waitForChanges(1));

    std::vector<std::string> kept = recordIDs();
    // 280 MiB is 293,601,280 bytes. 600 photos of 489,336 bytes come to 293,601,600, which is 320
    // bytes too many, so 599 fit. Of t1000 to t1699 the newest 599 begin at t1101, and t1100 is
    // the first one dropped.
    ASSERT_EQ(kept.size(), 599u);
    EXPECT_EQ(kept.front(), "t1101");
    EXPECT_EQ(kept.back(), "t1699");
    EXPECT_EQ(rows(databasePath(), "SELECT id FROM asset").size(), 599u);
    EXPECT_TRUE(rows(databasePath(), "SELECT id FROM asset WHERE id = 't1100'").empty());
}

TEST_F(HalvernPersonalStreamTest, TheListKeepsTheNewestThousandOfSmallFiles) {
    start();
    ASSERT_TRUE(vtest::spinUntil([&] { return cloud.requestsEndingWith("/poll").size() == 1; }));
    offerPhotos("s", 1005, 1000);
    ASSERT_TRUE(waitForChanges(1));

    std::vector<std::string> kept = recordIDs();
    // 1005 files of 1000 bytes are about 1 MB, far below the size limit, so here the limit on the
    // number of photos decides. The five oldest, s1000 to s1004, go.
    ASSERT_EQ(kept.size(), 1000u);
    EXPECT_EQ(kept.front(), "s1005");
    EXPECT_EQ(kept.back(), "s2004");
    EXPECT_EQ(rows(databasePath(), "SELECT id FROM asset").size(), 1000u);
    EXPECT_TRUE(rows(databasePath(), "SELECT id FROM asset WHERE id IN ('s1000', 's1004')").empty());
}

TEST_F(HalvernPersonalStreamTest, ARestartLoadsTheStoredRowsAndDropsTheOnesThatFailTheChecks) {
    std::string folder = cachePath() + "/Halvern";
    auto asset = pf::make<pf::CloudStreamAsset>();
    asset->setMasterAssetHash({1, 2, 3});
    asset->setFileHash({1, 2, 3});
    asset->setPixelSize(64, 48);
    asset->setType("public.jpeg");
    asset->setPath(folder + "/010203");
    pf::Bytes good = *KRXHalvernMyZFAccessObject::encodeStreamAsset(*asset, folder);
    // Each of the two bad blobs is the good one with a single value changed, so a dropped row can
    // only be due to that value. The first names a file outside the image folder, the second has a
    // size below zero.
    pf::Value outside = pf::propertyListWithData(good);
    outside.setObjectForKey("../x", "fileName");
    pf::Value negative = pf::propertyListWithData(good);
    negative.setObjectForKey(int64_t(-5), "fileSize");
    pf::Bytes outsideBlob = *pf::dataWithPropertyList(outside, pf::PropertyListFormat::Binary);
    pf::Bytes negativeBlob = *pf::dataWithPropertyList(negative, pf::PropertyListFormat::Binary);

    // The database is built by hand before the stream exists, in the place and with the columns
    // the stream looks for, to stand in for what an earlier run left behind.
    ASSERT_TRUE(pf::createDirectory(cachePath() + "/HalvernDB", true));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath().c_str(), &db), SQLITE_OK);
    sqlite3_exec(db,
                 "CREATE TABLE asset (id TEXT PRIMARY KEY, state INTEGER NOT NULL, dateContentCreated DATETIME, "
                 "ms_asset BLOB)",
                 nullptr, nullptr, nullptr);
    auto insert = [&](const char* id, int state, const char* date, const pf::Bytes* blob) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO asset VALUES (?, ?, ?, ?)", -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, id, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 2, state);
        sqlite3_bind_text(statement, 3, date, -1, SQLITE_TRANSIENT);
        // A null blob pointer stores an SQL NULL, the case of a row without any asset data.
        // SQLITE_TRANSIENT has SQLite take its own copy of the bound bytes.
        if (blob) sqlite3_bind_blob(statement, 4, blob->data(), int(blob->size()), SQLITE_TRANSIENT);
        else sqlite3_bind_null(statement, 4);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
    };
    pf::Bytes garbage = {0xde, 0xad};
    // The later photo is inserted first, so the loaded order must come from the dates. The rows
    // expected to be dropped are dated between the two good ones and would show up in the middle
    // of the list if they were kept.
    insert("newer", 2, "2013-06-01 00:00:00", &good);
    insert("older", 0, "2013-05-01 00:00:00", &good);
    insert("null", 0, "2013-05-02 00:00:00", nullptr);
    insert("garbage", 0, "2013-05-02 00:00:00", &garbage);
    insert("outside", 0, "2013-05-02 00:00:00", &outsideBlob);
    insert("negative", 0, "2013-05-02 00:00:00", &negativeBlob);
    sqlite3_close(db);

    // "older" is new, so the background load would fetch it; this test's fetch is the only one.
    holdTheBackgroundImageLoad();
    start();
    // Read without waiting for a change notice: stored rows must be there once the shared queue is
    // reached, whatever the poll brings.
    EXPECT_EQ(recordsWithStates(), (std::vector<std::string>{"older:0", "newer:2"}));
    onQueue([&](KRXHalvernMyZFAccessObject* object) {
        // The folder given to encodeStreamAsset and the file name in the blob make up the full
        // path again on loading.
        EXPECT_EQ(object->assets()[0]->asset()->path(), folder + "/010203");
        EXPECT_EQ(object->assets()[0]->asset()->masterAssetHash(), (pf::Bytes{1, 2, 3}));
    });
    // A loaded record whose image is not in the cache answers nil at once, with no download.
    std::atomic<bool> done{false};
    sync->queueOperation([&](KRXHalvernAccessObject* object) {
        object->fetchImageForAssetIDCompletionHandler("newer", [&](pf::Ref<KRXImage> image) {
            EXPECT_FALSE(image);
            done = true;
        });
    });
    ASSERT_TRUE(vtest::spinUntil([&] { return done.load(); }));
    EXPECT_TRUE(KRXHalvernAccessObject::fetchQueueForTesting().empty());
}

TEST_F(HalvernPersonalStreamTest, APushForTheStreamTopicPollsAgain) {
    start();
    // The poll made at start has to be seen first, so that the second one can be put down to the
    // push.
    ASSERT_TRUE(vtest::spinUntil([&] { return cloud.requestsEndingWith("/poll").size() == 1; }));
    EXPECT_TRUE(KRXPushNotificationServer::sharedInstance()->deliverMessageForTopicUserInfo(
        KRXHalvernMyZFAccessObject::kSubscriptionPushTopic, pf::Value::dictionary()));
    EXPECT_TRUE(vtest::spinUntil([&] { return cloud.requestsEndingWith("/poll").size() == 2; }));
}

TEST_F(HalvernPersonalStreamTest, ARefusedTokenMarksTheAccountForAuthentication) {
    cloud.setScript(pf::Value::dictionary({{"poll", pf::Value::dictionary({{"status", 401}})}}));
    start();
    EXPECT_TRUE(vtest::spinUntil([&] { return account->forceAuthentication(); }));
}

TEST_F(HalvernPersonalStreamTest, RemovingAPhotoSendsItsMasterHashAndTheAnswerDropsTheRecord) {
    serveThreePhotos();
    start();
    ASSERT_TRUE(waitForChanges(1));
    onQueue([](KRXHalvernMyZFAccessObject* object) {
        // An identifier without a record is ignored: the single delete request checked below is
        // the one for c2.
        object->removeAssetForAssetID("unknown");
        object->removeAssetForAssetID("c2");
    });
    ASSERT_TRUE(waitForChanges(2));
    auto deletes = cloud.requestsEndingWith("/stream/delete");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_NE(deletes[0].body.find(hashOf("c2")), std::string::npos);
    EXPECT_EQ(recordIDs(), (std::vector<std::string>{"c3", "c1"}));
    EXPECT_TRUE(rows(databasePath(), "SELECT id FROM asset WHERE id = 'c2'").empty());
}

// Three photos download at a time and the rest wait. A photo removed while its download hangs
// hands its place to a waiting one at once: nothing else would start it, as a waiting fetch has
// no time-out of its own.
TEST_F(HalvernPersonalStreamTest, RemovingAPhotoBeingFetchedStartsTheNextWaitingDownload) {
    holdTheBackgroundImageLoad();
    const std::vector<std::string> ids = {"c1", "c2", "c3", "c4"};
    pf::Value collections = pf::Value::array();
    // The dates rise with the identifiers, 1 May for c1 to 4 May for c4.
    for (size_t i = 0; i < ids.size(); ++i) {
        cloud.writeFile(hashOf(ids[i]) + ".jpg", vtest::markedJPEG(64, 48));
        collections.append(vtest::fixtureCollection(
            ids[i], vtest::fixtureAsset(hashOf(ids[i]), 64, 48, 1000, "2013-05-0" + std::to_string(i + 1) + "T08:00:00Z")));
    }
    cloud.setFixture(pf::Value::dictionary({{"collections", collections}}));
    cloud.setScript(pf::Value::dictionary({{"download", pf::Value::dictionary({{"hang", true}})}}));
    start();
    ASSERT_TRUE(waitForChanges(1));
    std::atomic<int> answered{0};
    sync->queueOperation([&](KRXHalvernAccessObject* object) {
        // The four fetches are queued within one operation, which fixes their order in the queue
        // and decides that c4 is the one left waiting.
        for (const auto& id : ids) object->fetchImageForAssetIDCompletionHandler(id, [&](pf::Ref<KRXImage>) { ++answered; });
    });
    auto downloadsOf = [&](const std::string& id) { return cloud.requestsEndingWith(hashOf(id)).size(); };
    ASSERT_TRUE(vtest::spinUntil([&] { return downloadsOf("c1") && downloadsOf("c2") && downloadsOf("c3"); }));
    ASSERT_EQ(queueOrder(), (std::vector<std::string>{"c1*", "c2*", "c3*", "c4"}));
    EXPECT_EQ(downloadsOf("c4"), 0u);

    onQueue([](KRXHalvernMyZFAccessObject* object) { object->removeAssetForAssetID("c2"); });
    // The other downloads still hang, so the one answer can only be that of c2, whose handler is
    // called although no image came.
    ASSERT_TRUE(vtest::spinUntil([&] { return answered.load() == 1; })) << "the removed photo's fetch ends";
    EXPECT_TRUE(vtest::spinUntil([&] { return downloadsOf("c4") == 1; }));
    EXPECT_EQ(queueOrder(), (std::vector<std::string>{"c1*", "c3*", "c4*"}));
}

// The tear-down tells the daemon to forget the person; what the daemon handles after that (a poll
// answer still on its way) must not find the stream that is going as the person's plug-in, or the
// daemon keeps it as the subscriber and the next stream of the person hears nothing.
TEST_F(HalvernPersonalStreamTest, WhatTheDaemonHandlesDuringATearDownLeavesThePersonsNextStreamWhole) {
    serveThreePhotos();
    // Downloads never end, so a fetch is still waiting when the stream is torn down; the
    // tear-down ends it after the daemon has been told to forget the person.
    cloud.setScript(pf::Value::dictionary({{"download", pf::Value::dictionary({{"hang", true}})}}));
    start();
    ASSERT_TRUE(waitForChanges(1));
    // The reference is taken while the stream is up, so that the handler can still use the daemon
    // in the middle of the tear-down.
    pf::Ref<pf::CloudStreamDaemon> daemon = pf::CloudStreamDaemon::platform()->theDaemon();
    std::atomic<bool> ended{false};
    onQueue([&](KRXHalvernMyZFAccessObject* object) {
        object->fetchImageForAssetIDCompletionHandler("c2", [&](pf::Ref<KRXImage>) {
            ended = true;
            // Without an account a poll fails at once on the daemon's queue, where the daemon
            // looks for the person's plug-in: after the forget, before the tear-down is over.
            accounts.setCurrentAccount(nullptr);
            daemon->pollForSubscriptionUpdatesForPersonID("123");
            // Holds the tear-down inside this handler until the daemon has handled the failed
            // poll, which places the daemon's look-up exactly between the forget and the end of
            // the tear-down.
            daemon->waitUntilQueuedWorkRanForTesting();
        });
    });
    sync->tearDownWithHandler(nullptr);
    sync = nullptr;
    // The tear-down must have ended the waiting fetch before it returned; otherwise the moment
    // under test never came about.
    ASSERT_TRUE(ended.load());

    // The person signs in again: the new stream gets the service's photos.
    int changes = delegate->changes.load();
    start();
    ASSERT_TRUE(waitForChanges(changes + 1));
    EXPECT_EQ(recordIDs(), (std::vector<std::string>{"c3", "c1", "c2"}));
}

TEST_F(HalvernPersonalStreamTest, TearDownDeletesTheAccountsDatabaseAndImages) {
    serveThreePhotos();
    start();
    ASSERT_TRUE(waitForChanges(1));
    std::string images = cachePath() + "/HalvernImages/123";
    ASSERT_TRUE(pf::fileExists(databasePath()));
    ASSERT_TRUE(pf::fileExists(images));
    sync->tearDownWithHandler(nullptr);
    sync = nullptr;
    // Images are removed in the background, so their folder may still exist until the pending
    // purges are done.
    GXImageManager::waitForPendingPurges();
    EXPECT_FALSE(pf::fileExists(databasePath()));
    EXPECT_FALSE(pf::fileExists(images));
    // Only the account's own file goes; the folder that holds the databases stays.
    EXPECT_TRUE(pf::fileExists(cachePath() + "/HalvernDB"));
    EXPECT_FALSE(KRXHalvernMyZFAccessObject::currentInstance());
}

TEST_F(HalvernPersonalStreamTest, APersonIdentifierThatIsNoFileNameIsStoredUnderItsDigest) {
    start("../x");
    std::string digest = pf::hexString(pf::sha256(std::string("../x")));
    EXPECT_TRUE(pf::fileExists(databasePath(digest)));
    EXPECT_TRUE(pf::fileExists(cachePath() + "/HalvernImages/" + digest));
    // Used as it stands, "../x" would turn HalvernDB/../x.db into x.db directly in the cache
    // folder, which is the file looked for here. The name used instead is the full digest of 64
    // hex digits, not the short form hashOf gives.
    EXPECT_FALSE(pf::fileExists(cachePath() + "/x.db"));
}

TEST_F(HalvernPersonalStreamTest, TheTokenIsNeverSentOverPlainHTTPToAnotherHost) {
    std::string viaName = cloud.url("");
    // The nine characters replaced are the length of the numeric loopback address. The new name
    // still means this machine but is another host by its text. If the address were not found,
    // replace would throw.
    viaName.replace(viaName.find("127.0.0.1"), 9, "localhost");
    start("123", viaName);
    pf::IRef<pf::CloudStreamPlatform> platform = pf::CloudStreamDaemon::platform();
    ASSERT_TRUE(platform);
    // A missing request proves something only after the daemon has had its chance to send it, so
    // its queued work is waited for first.
    platform->theDaemon()->waitUntilQueuedWorkRanForTesting();
    EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(HalvernPersonalStreamTest, ADownloadNobodyWaitsForIsRevertedAndOneOfNoRecordIsAFailure) {
    serveThreePhotos();
    start();
    ASSERT_TRUE(waitForChanges(1));
    std::atomic<bool> done{false};
    sync->queueOperation([&](KRXHalvernAccessObject* object) {
        object->fetchImageForAssetIDCompletionHandler("c2", [&](pf::Ref<KRXImage>) { done = true; });
    });
    ASSERT_TRUE(vtest::spinUntil([&] { return done.load(); }));

    // Delivered again, when no fetch of it waits any more.
    LogCapture log({"HALVERN"});
    pf::Ref<pf::CloudStreamAsset> delivered;
    // A copy, so that setting another path does not alter the asset held by the record. Index 2 is
    // c2, the newest.
    onQueue([&](KRXHalvernMyZFAccessObject* object) { delivered = object->assets()[2]->asset()->copy(); });
    std::string file = root.pathFor("c2.jpg");
    pf::Bytes jpeg = vtest::markedJPEG(64, 48);
    ASSERT_TRUE(pf::writeFileAtomically(file, jpeg));
    delivered->setPath(file);
    stream()->subscriberDidFinishRetrievingAssetError(nullptr, delivered, nullptr);
    ASSERT_TRUE(vtest::spinUntil([&] { return log.contains(5, "HALVERN", "Reverting fetch form asset c2"); }));
    std::optional<std::string> cached;
    onQueue([&](KRXHalvernMyZFAccessObject* object) { cached = object->_imagePathForAssetID("c2"); });
    // Either no path or a path without a file will do. The cache holds no image of c2 now, yet the
    // record and its row keep state 2, so that state alone does not promise a cached image.
    EXPECT_FALSE(cached && pf::fileExists(*cached));
    EXPECT_EQ(recordsWithStates()[2], "c2:2");
    EXPECT_EQ(rows(databasePath(), "SELECT state FROM asset WHERE id = 'c2'")[0][0], "2");

    auto stranger = pf::make<pf::CloudStreamAsset>();
    // No record has this hash, so the log can name the asset only by the hash in hex, 0909.
    stranger->setMasterAssetHash({9, 9});
    stranger->setPath(file);
    stream()->subscriberDidFinishRetrievingAssetError(nullptr, stranger, nullptr);
    ASSERT_TRUE(vtest::spinUntil([&] {
        for (const auto& line : log.linesOf("HALVERN"))
            if (line.rfind("Fetch failed for asset 0909: ", 0) == 0 && line.find("1500") != std::string::npos) return true;
        return false;
    }));
}

TEST_F(HalvernPersonalStreamTest, TheSameAccountKeepsItsObjectAndAnotherOneReplacesIt) {
    serveThreePhotos();
    start();
    ASSERT_TRUE(waitForChanges(1));
    pf::Ref<KRXHalvernMyZFAccessObject> first = stream();
    // Asking again for the account already in use returns the existing object and does not build a
    // second stream over the same database.
    EXPECT_EQ(KRXHalvernMyZFAccessObject::accessObjectWithZeltoAccount(account->zeltoAccount()), first);
    EXPECT_TRUE(KRXHalvernMyZFAccessObject::subscriberPluginForPersonID("123"));
    EXPECT_FALSE(KRXHalvernMyZFAccessObject::subscriberPluginForPersonID("456"));
    EXPECT_FALSE(KRXHalvernMyZFAccessObject::deleterPluginForPersonID("456"));
    EXPECT_EQ(KRXHalvernMyZFAccessObject::personIDsForPollingTriggeredByPushNotification(),
              std::vector<std::string>{"123"});

    auto other = vtest::signInCloudAccount(accounts, "456", cloud.url(""));
    pf::Ref<KRXHalvernMyZFAccessObject> second;
    KRXHalvernAOSynchronizer::sharedQueue()->sync([&] {
        // Building the stream for another person is enough to remove the first one's database; no
        // tear-down has been called on it at this point.
        second = KRXHalvernMyZFAccessObject::accessObjectWithZeltoAccount(other->zeltoAccount());
    });
    EXPECT_NE(second, first);
    EXPECT_FALSE(pf::fileExists(databasePath()));
    EXPECT_EQ(KRXHalvernMyZFAccessObject::currentInstance(), second);
    // The old synchronizer's tear-down no longer touches the new current instance.
    sync->tearDownWithHandler(nullptr);
    sync = nullptr;
    EXPECT_EQ(KRXHalvernMyZFAccessObject::currentInstance(), second);
    // This stream was made without a synchronizer, so the fixture's TearDown does not know of it
    // and it has to be torn down here.
    second->tearDown();
}

}  // namespace
