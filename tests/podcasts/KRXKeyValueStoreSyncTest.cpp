#include "platform/base/Strings.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDevice.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "podcasts/kvstore/KRXKeyValueStoreMigrator.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "tests/podcasts/KeyValueStoreTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"


#include <map>

using namespace kvstest;

namespace {

// The store against the stand-in key-value service, which answers what each test scripts and
// logs every request body.
class KRXKeyValueStoreSyncTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        kvs = KRXKeyValueStore::initWithDomain("com.zelto.vimmera");
        ASSERT_TRUE(kvs);
    }

    // One scripted reply per request, in turn; the last repeats.
    void script(const char* route, std::vector<pf::Value> answers) { scriptReplies(store, scripted, route, std::move(answers)); }
    // The "keys" of every request body sent to `route`, in order.
    std::vector<pf::Value> sentKeys(const std::string& route) {
        // Checks the domain and the content type of each request on the way, so the tests that use
        // it need not.
        std::vector<pf::Value> result;
        for (const auto& request : store.requestsTo(route)) {
            pf::Value body = pf::propertyListWithData(request.body);
            EXPECT_EQ(body["domain"], pf::Value("com.zelto.vimmera"));
            EXPECT_EQ(request.header("Content-Type"), "application/x-plist");
            result.push_back(body["keys"]);
        }
        return result;
    }
    // One line per row in key order, as "a|7|0": key, version, and 0 for clean or 1 for not yet
    // taken by the service.
    std::string rows() { return sqliteTool(storeFile(), "SELECT key, version, dirty FROM cache ORDER BY key"); }
    // Goes past the store, so nothing is sent and the test decides the version and the dirty flag.
    void seed(const std::string& key, const pf::Value& value, const std::string& version, bool dirty) {
        insertRow(storeFile(), key, *KRXKeyValueStore::encodeValue(value, false, nullptr), version, dirty);
    }

    // Handed to the helper by each script() call, so replies for the second route join those for
    // the first.
    pf::Value scripted = pf::Value::dictionary();
    pf::Ref<KRXKeyValueStore> kvs;
};

// A key without a row has no version of its own yet and goes out on "1". The reply takes it at
// "7", and that is what the row keeps.
TEST_F(KRXKeyValueStoreSyncTest, NewKeyIsSentWithBaseVersionOneAndStoredCleanAtTheVersionTaken) {
    script("kvs-putall", {reply({taken("a", "7")})});
    EXPECT_TRUE(writeValues(*kvs, {pf::Value("hello")}, {"a"}).empty());
    auto sent = sentKeys("/kvs-putall");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0]["key"], pf::Value("a"));
    EXPECT_EQ(sent[0][0]["base-version"], pf::Value("1"));
    EXPECT_EQ(KRXKeyValueStore::decodeValue(sent[0][0]["value"].dataValue(), nullptr), pf::Value("hello"));
    EXPECT_EQ(rows(), "a|7|0\n");
}

// The first put has "a" taken at v2 and "b" refused because the service holds v9. Only "b" is sent
// again, merged and based on v9, and it ends at v10. The completion names the keys that went
// through a conflict, not all keys written, so "a" is not in the set.
TEST_F(KRXKeyValueStoreSyncTest, ConflictGoesToTheResolverOnceAndIsSentAgainOnTheirVersion) {
    script("kvs-putall", {reply({taken("a", "v2"), conflict("b", "v9", pf::Value("theirs"))}), reply({taken("b", "v10")})});
    std::vector<std::string> calls;
    auto resolver = [&calls](const std::string& key, const pf::Value& yours, const pf::Value& theirs) {
        calls.push_back(key + ":" + yours.stringValue() + ":" + theirs.stringValue());
        return pf::Value("merged");
    };
    EXPECT_EQ(writeValues(*kvs, {pf::Value("A"), pf::Value("mine")}, {"a", "b"}, resolver),
              std::set<std::string>{"b"});
    EXPECT_EQ(calls, std::vector<std::string>{"b:mine:theirs"});
    auto sent = sentKeys("/kvs-putall");
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[1].count(), 1u);
    EXPECT_EQ(sent[1][0]["key"], pf::Value("b"));
    EXPECT_EQ(sent[1][0]["base-version"], pf::Value("v9"));
    EXPECT_EQ(KRXKeyValueStore::decodeValue(sent[1][0]["value"].dataValue(), nullptr), pf::Value("merged"));
    EXPECT_EQ(rows(), "a|v2|0\nb|v10|0\n");
    EXPECT_EQ(kvs->objectForKey("b"), pf::Value("merged"));
}

// Having no resolver is the same as one that returns the box's own value: it is sent again on v9,
// and the key still counts as resolved.
TEST_F(KRXKeyValueStoreSyncTest, WithoutResolverYoursIsKeptAndStillReportedResolved) {
    script("kvs-putall", {reply({conflict("b", "v9", pf::Value("theirs"))}), reply({taken("b", "v10")})});
    EXPECT_EQ(writeValues(*kvs, {pf::Value("mine")}, {"b"}), std::set<std::string>{"b"});
    EXPECT_EQ(kvs->objectForKey("b"), pf::Value("mine"));
}

// The single scripted reply repeats, so each pass meets the same conflict until the limit of three
// puts. The row then holds the service's v9 with the box's value, still dirty, and the key is
// reported although the service never took it.
TEST_F(KRXKeyValueStoreSyncTest, EndlessConflictStopsAfterThreePassesAndStaysDirty) {
    script("kvs-putall", {reply({conflict("b", "v9", pf::Value("theirs"))})});
    EXPECT_EQ(writeValues(*kvs, {pf::Value("mine")}, {"b"}), std::set<std::string>{"b"});
    EXPECT_EQ(store.requestsTo("/kvs-putall").size(), 3u);
    EXPECT_EQ(rows(), "b|v9|1\n");
    EXPECT_EQ(kvs->objectForKey("b"), pf::Value("mine"));
}

// A merge that cannot be sent, too long for the service or no property list at all, leaves the
// box's value unsynced on the version it was based on: the next synchronising read meets the
// conflict again and sends what the merge gives then.
TEST_F(KRXKeyValueStoreSyncTest, AMergeThatCannotBeSentStaysDirtyForTheNextSynchronisingRead) {
    LogCapture log;
    // The first reply answers the write, the second and third the two passes of the read further
    // down.
    script("kvs-putall", {reply({conflict("long", "v9", pf::Value("theirs")), conflict("odd", "v4", pf::Value("theirs"))}),
                          reply({conflict("long", "v9", pf::Value("theirs")), conflict("odd", "v4", pf::Value("theirs"))}),
                          reply({taken("long", "v10"), taken("odd", "v5")})});
    script("kvs-getall", {reply({})});
    std::map<std::string, int> calls;
    auto resolver = [&calls](const std::string& key, const pf::Value&, const pf::Value&) {
        // The counter is kept per key: the first call gives a value that cannot be sent, the later
        // ones "merged long" or "merged odd". The text of one character over the limit is too long
        // even before encoding, and a null value has no property list form.
        if (calls[key]++ > 0) return pf::Value("merged " + key);
        return key == "long" ? pf::Value(std::string(KRXKeyValueStore::kMaximumValueLength + 1, 'x')) : pf::Value();
    };
    EXPECT_TRUE(writeValues(*kvs, {pf::Value("mine"), pf::Value("mine too")}, {"long", "odd"}, resolver).empty())
        << "nothing was resolved";
    // With neither merge fit to send, nothing is left for a second pass.
    EXPECT_EQ(store.requestsTo("/kvs-putall").size(), 1u);
    // The rows must stay on version 1 and not move to v9 and v4. On the newer versions the next
    // put would be taken without a conflict, and the service's values would be overwritten
    // unmerged.
    EXPECT_EQ(rows(), "long|1|1\nodd|1|1\n");
    EXPECT_EQ(kvs->objectForKey("long"), pf::Value("mine"));
    EXPECT_TRUE(log.contains("Cannot send the merged value for key long (too long); it stays unsynced."));
    EXPECT_TRUE(log.contains("Cannot send the merged value for key odd (not a property list); it stays unsynced."));

    (void)readKeys(*kvs, {"long", "odd"}, 1, resolver);
    auto puts = sentKeys("/kvs-putall");
    ASSERT_EQ(puts.size(), 3u);
    // The read begins with the unmerged value on the old base, which brings the conflict back.
    // Only the put after it carries the merge and the service's version.
    EXPECT_EQ(puts[1][0]["base-version"], pf::Value("1"));
    EXPECT_EQ(KRXKeyValueStore::decodeValue(puts[1][0]["value"].dataValue(), nullptr), pf::Value("mine"));
    EXPECT_EQ(puts[2][0]["base-version"], pf::Value("v9"));
    EXPECT_EQ(KRXKeyValueStore::decodeValue(puts[2][0]["value"].dataValue(), nullptr), pf::Value("merged long"));
    EXPECT_EQ(rows(), "long|v10|0\nodd|v5|0\n");
    EXPECT_EQ(kvs->objectForKey("long"), pf::Value("merged long"));
    EXPECT_EQ(kvs->objectForKey("odd"), pf::Value("merged odd"));
}

// Each case starts with "a" clean at version 3 and no "b", then writes both. A key the reply does
// not take stays dirty on its base, 3 for "a" and 1 for "b".
TEST_F(KRXKeyValueStoreSyncTest, RepliesThatTakeNothingLeaveTheRowsDirtyAtTheirOldVersions) {
    struct Case {
        const char* name;
        pf::Value answer;
        const char* rows;
    };
    // Keys are judged one by one: in the partial reply "a" becomes clean at 4 while "b" stays
    // dirty. A numeric version is kept as its text, and a key that was not sent makes no row.
    const Case cases[] = {
        {"HTTP 500", pf::Value::dictionary({{"status", 500}}), "a|3|1\nb|1|1\n"},
        {"empty values", reply({}), "a|3|1\nb|1|1\n"},
        {"no values", pf::Value::dictionary(), "a|3|1\nb|1|1\n"},
        {"partial values", reply({taken("a", "4")}), "a|4|0\nb|1|1\n"},
        {"a number as version", reply({taken("a", 12), taken("b", 13)}), "a|12|0\nb|13|0\n"},
        {"a key not sent", reply({taken("z", "1")}), "a|3|1\nb|1|1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Versions left by the case before would change the bases, so the table is emptied first.
        sqliteTool(storeFile(), "DELETE FROM cache");
        seed("a", pf::Value("old"), "3", false);
        script("kvs-putall", {c.answer});
        writeValues(*kvs, {pf::Value("A"), pf::Value("B")}, {"a", "b"});
        EXPECT_EQ(rows(), c.rows);
    }
}

TEST_F(KRXKeyValueStoreSyncTest, UntilTheServiceAnswersReadsGiveThePreviousValue) {
    seed("a", pf::Value("before"), "3", false);
    // The service keeps its answer until the test has read.
    script("kvs-putall", {pf::Value::dictionary({{"hold", "put"}, {"values", pf::Value::array({taken("a", "4")})}})});
    waitForBlock([&](std::function<void()> done) {
        kvs->setObjectsForKeysWithConflictResolverCompletionHandler({pf::Value("after")}, {"a"}, nullptr,
                                                                    [done](std::set<std::string>) { done(); });
        // The read must come before the release, as afterwards either value could be right. It
        // also has to return while the put is unanswered; if it waited for the service, the
        // release would never be reached.
        EXPECT_EQ(kvs->objectForKey("a"), pf::Value("before"));
        store.release("put");
    });
    EXPECT_EQ(kvs->objectForKey("a"), pf::Value("after"));
}

// "a" is dirty, "c" is clean but outdated at the service, and "n" has no row. Only "a" is pushed,
// then all three are asked for.
TEST_F(KRXKeyValueStoreSyncTest, SynchronisingReadPushesDirtyRowsThenFetchesNewerValues) {
    seed("a", pf::Value("local a"), "1", true);
    seed("c", pf::Value("old c"), "v3", false);
    script("kvs-putall", {reply({taken("a", "5")})});
    // One entry for each case: "c" comes with a newer value, "n" with a version but no value, and
    // "z" was not asked for. Only "c" is stored and counted as new; the other two reach neither
    // the result nor the table.
    script("kvs-getall", {reply({pf::Value::dictionary({{"key", "c"}, {"version", "v4"}, {"value64", value64(pf::Value("new c"))}}),
                                 pf::Value::dictionary({{"key", "n"}, {"version", "v1"}}),
                                 pf::Value::dictionary({{"key", "z"}, {"version", "v1"}, {"value64", value64(pf::Value("z"))}})})});
    auto read = readKeys(*kvs, {"a", "c", "n"}, 1);

    auto puts = sentKeys("/kvs-putall");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].count(), 1u);
    EXPECT_EQ(puts[0][0]["key"], pf::Value("a"));
    auto gets = sentKeys("/kvs-getall");
    ASSERT_EQ(gets.size(), 1u);
    ASSERT_EQ(gets[0].count(), 3u);
    // The fetch still names version 1, the one "a" had before the push, although the push has just
    // brought the row to 5.
    EXPECT_EQ(gets[0][0], pf::Value::dictionary({{"key", "a"}, {"since-version", "1"}}));
    EXPECT_EQ(gets[0][1], pf::Value::dictionary({{"key", "c"}, {"since-version", "v3"}}));
    // Without a row there is no version to compare, so the entry has no since-version at all.
    EXPECT_EQ(gets[0][2], pf::Value::dictionary({{"key", "n"}}));

    EXPECT_EQ(read.objects["c"], pf::Value("new c"));
    EXPECT_EQ(read.objects["a"], pf::Value("local a"));
    EXPECT_FALSE(read.objects.containsKey("n"));
    EXPECT_FALSE(read.objects.containsKey("z"));
    EXPECT_EQ(read.newKeys, std::set<std::string>{"c"});
    EXPECT_EQ(rows(), "a|5|0\nc|v4|0\n");
}

// The last argument chooses the kind of read: 0 answers from the file alone and leaves even a
// dirty row unsent, 1 synchronises first.
TEST_F(KRXKeyValueStoreSyncTest, LocalReadSendsNothing) {
    seed("a", pf::Value("local"), "1", true);
    auto read = readKeys(*kvs, {"a", "b"}, 0);
    EXPECT_EQ(read.objects["a"], pf::Value("local"));
    EXPECT_TRUE(store.requestsTo("/kvs-").empty());
}

TEST_F(KRXKeyValueStoreSyncTest, DemoModeSendsNothingAndTakesEveryPutAtItsOldVersion) {
    // The store has been open since SetUp, so the mode has to be looked up when something is to be
    // sent and not once at opening.
    ASSERT_TRUE(pf::createDirectory(root.pathFor("etc/vimmera"), true));
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"StoreDemoMode", true}}),
                                            root.pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
    ASSERT_TRUE(KRXDevice::isStoreDemoMode());
    seed("a", pf::Value("old"), "3", false);
    writeValues(*kvs, {pf::Value("A"), pf::Value("B")}, {"a", "b"});
    // Rows become clean as if taken, but no service gave a new version: "a" keeps its 3 and the
    // new "b" has the starting 1.
    EXPECT_EQ(rows(), "a|3|0\nb|1|0\n");
    auto read = readKeys(*kvs, {"a", "b"}, 1);
    EXPECT_TRUE(read.newKeys.empty());
    EXPECT_EQ(read.objects["b"], pf::Value("B"));
    EXPECT_TRUE(store.requestsTo("/kvs-").empty());
}

TEST_F(KRXKeyValueStoreSyncTest, MigratedDirtyRowIsPushedByTheNextSynchronisingRead) {
    // SetUp has already made a store file, and the migrator moves nothing when one exists. The
    // store is let go first, so that the file is not removed under an open connection.
    kvs = nullptr;
    ASSERT_TRUE(pf::removeItem(storeFile()));
    const std::string legacy = ourApplicationSupportPath() + "/LMRSKeyStoreCache.db";
    sqliteTool(legacy, "CREATE TABLE schema (version INTEGER NOT NULL); INSERT INTO schema VALUES (2); CREATE TABLE "
                       "cache (key TEXT PRIMARY KEY, value BLOB, version TEXT, dirty BOOLEAN NOT NULL DEFAULT 1, "
                       "lastupdated DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP);");
    insertRow(legacy, "favorites", *KRXKeyValueStore::encodeValue(pf::Value("old box"), false, nullptr), "6", true);
    pf::make<KRXKeyValueStoreMigrator>()->migrateFromTo("6.9.1", "7.0.0");

    kvs = KRXKeyValueStore::initWithDomain("com.zelto.vimmera");
    ASSERT_TRUE(kvs);
    script("kvs-putall", {reply({taken("favorites", "7")})});
    // The empty reply brings no value, so what the read returns is the migrated row's own.
    script("kvs-getall", {reply({})});
    auto read = readKeys(*kvs, {"favorites"}, 1);
    EXPECT_EQ(read.objects["favorites"], pf::Value("old box"));
    auto puts = sentKeys("/kvs-putall");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0][0]["key"], pf::Value("favorites"));
    // The base is the version stored by the older release, so its change goes on from 6 and not as
    // a new key on 1.
    EXPECT_EQ(puts[0][0]["base-version"], pf::Value("6"));
    EXPECT_EQ(rows(), "favorites|7|0\n");
}

}  // namespace
