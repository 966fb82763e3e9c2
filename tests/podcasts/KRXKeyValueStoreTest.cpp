/*
 * Checks the SQLite file behind the store: how it is made, which files it replaces or refuses, how
 * values are encoded, and what the size limit, the purges and the retail reset do to the rows.
 * Some tests write through the store and look at the file with a separate sqlite tool, others
 * plant rows in the file and read them through the store. Writes and purges finish in a
 * completion, and the helpers wait for it before the file is looked at. A written row stays at
 * version 1 with its dirty flag set, because nothing answers a put.
 */
#include "platform/base/Date.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "tests/podcasts/KeyValueStoreTestSupport.h"
#include "tests/support/TestRoot.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

using namespace kvstest;

namespace {

// No store service is configured here, so every write ends as a dirty row: these tests are about
// the file.
class KRXKeyValueStoreCacheTest : public testing::Test {
protected:
    // Each call makes another store object over the same file, so a test can open two at once or
    // open the file anew.
    pf::Ref<KRXKeyValueStore> makeStore(const std::string& domain = "com.zelto.vimmera") {
        return KRXKeyValueStore::initWithDomain(domain);
    }
    void writeFile(const std::string& path, const std::string& contents) {
        // The folder exists only once a store has been made, and some tests plant a file before
        // that.
        ASSERT_TRUE(pf::createDirectory(storeDirectory(), true));
        std::ofstream(path, std::ios::binary) << contents;
    }
    mode_t modeOf(const std::string& path) {
        struct stat info {};
        // lstat describes a link itself and not the file it points to, so a link in place of the
        // store's file would not pass for it.
        EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    }
    // A value whose encoded form is exactly `length` bytes: a data object and a short text, grown
    // until they fit (the format's offsets widen at some sizes, so data alone skips lengths).
    pf::Value valueOfEncodedLength(size_t length) {
        // The search starts 64 bytes below the target to leave room for what the format adds
        // around the data. For 204801 it tries data of 204737 to 204800 bytes, each with texts of
        // 0 to 15 characters. The length must be at least 64: below that the subtraction wraps
        // round and the loop never runs.
        for (size_t n = length - 64; n < length; ++n)
            for (size_t m = 0; m < 16; ++m) {
                pf::Value value = pf::Value::array({pf::Value(pf::Bytes(n, 'x')), std::string(m, 't')});
                auto bytes = KRXKeyValueStore::encodeValue(value, false, nullptr);
                if (bytes && bytes->size() == length) return value;
            }
        ADD_FAILURE() << "no value encodes to " << length << " bytes";
        return {};
    }
    pf::Bytes encodedOfLength(size_t length) {
        auto bytes = KRXKeyValueStore::encodeValue(valueOfEncodedLength(length), false, nullptr);
        // Empty bytes stand for a failed search, which has already been reported, so the test goes
        // on without dereferencing an empty result.
        return bytes ? *bytes : pf::Bytes();
    }

    vtest::TestRoot root;
    LogCapture log;
};

TEST_F(KRXKeyValueStoreCacheTest, NewStoreMakesPrivateFileWithVersionTwoSchemaAndCacheTable) {
    auto store = makeStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->_databasePath(), storeFile());
    EXPECT_EQ(sqliteTool(storeFile(), "SELECT version FROM schema"), "2\n");
    const std::string schema = sqliteTool(storeFile(), ".schema");
    EXPECT_NE(schema.find("CREATE TABLE schema (version INTEGER NOT NULL)"), std::string::npos) << schema;
    // SQLite keeps the text of the statement that made a table, so even a change of spacing in the
    // store's statement shows here. The default of 1 for dirty means that a row inserted without
    // the flag counts as unsent.
    EXPECT_NE(schema.find("CREATE TABLE cache (key TEXT PRIMARY KEY, value BLOB, version TEXT, dirty BOOLEAN NOT "
                          "NULL DEFAULT 1, lastupdated DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP)"),
              std::string::npos)
        << schema;
    // Only the owner may enter the folder or open the file.
    EXPECT_EQ(modeOf(storeDirectory()), 0700u);
    EXPECT_EQ(modeOf(storeFile()), 0600u);

    std::set<std::string> paths;
    store->addPathsToSaveTo(paths);
    // The folder is named and not the file, which also covers what SQLite puts beside the
    // database, such as its journal.
    EXPECT_EQ(paths, std::set<std::string>{storeDirectory()});
}

TEST_F(KRXKeyValueStoreCacheTest, FilesThatAreNotOursAreReplacedByAnEmptyStore) {
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    // Three ways of being foreign: the right tables under an older version number, a file that is
    // no database, and a database with a cache table but no schema table. Each must give a working
    // store with version 2 and no rows.
    const Case cases[] = {
        {"schema version 1",
         [&] {
             ASSERT_TRUE(pf::createDirectory(storeDirectory(), true));
             sqliteTool(storeFile(), "CREATE TABLE schema (version INTEGER NOT NULL); INSERT INTO schema VALUES (1);"
                                     "CREATE TABLE cache (key TEXT PRIMARY KEY, value BLOB, version TEXT, dirty "
                                     "BOOLEAN NOT NULL DEFAULT 1, lastupdated DATETIME); INSERT INTO cache (key) "
                                     "VALUES ('old');");
         }},
        {"random bytes", [&] { writeFile(storeFile(), std::string(8192, '\x5a') + "not a database"); }},
        {"a table of someone else", [&] {
             ASSERT_TRUE(pf::createDirectory(storeDirectory(), true));
             sqliteTool(storeFile(), "CREATE TABLE cache (key TEXT); INSERT INTO cache VALUES ('old');");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)pf::removeItem(storeFile());
        c.plant();
        auto store = makeStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(sqliteTool(storeFile(), "SELECT version FROM schema"), "2\n");
        EXPECT_EQ(sqliteTool(storeFile(), "SELECT count(*) FROM cache"), "0\n");
    }
}

// A locked file is still the store's own. If the failed opening were treated like that of a
// foreign file, the rows not yet sent would be deleted with it.
TEST_F(KRXKeyValueStoreCacheTest, BusyFileGivesNoStoreAndKeepsItsRows) {
    // The store is let go at once; only the file it made is needed.
    ASSERT_TRUE(makeStore());
    insertRow(storeFile(), "pending", pf::Bytes{1, 2, 3}, "4", true);

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile().c_str(), &holder), SQLITE_OK);
    // The exclusive transaction of this second connection keeps every other one out until the
    // COMMIT.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(makeStore());
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    EXPECT_EQ(sqliteTool(storeFile(), "SELECT key, version, dirty FROM cache"), "pending|4|1\n");
}

TEST_F(KRXKeyValueStoreCacheTest, RefusesDomainsThatWouldNameAnotherFileAndLinksAtItsPath) {
    // The domain becomes part of a file name, so a name that is empty, begins with a dot, or holds
    // a slash, space, semicolon or quote gives no store.
    for (const char* domain : {"", "..", "../escape", "a/b", ".hidden", "with space", "semi;colon", "quote'd"}) {
        EXPECT_FALSE(makeStore(domain)) << domain;
    }
    EXPECT_TRUE(makeStore("com.zelto.podcasts"));

    const std::string target = root.pathFor("elsewhere");
    writeFile(target, "keep me");
    // The link lies exactly where the store would open its file. Following it would let the store
    // replace the target as a foreign file, so the text is read back afterwards.
    ASSERT_EQ(symlink(target.c_str(), storeFile("com.zelto.linked").c_str()), 0);
    EXPECT_FALSE(makeStore("com.zelto.linked"));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
}

// The answer tells whether the file is gone, not whether this call removed it, so the second call
// also says yes.
TEST_F(KRXKeyValueStoreCacheTest, DeleteStoreCacheFileAnswersYesWhenTheFileIsGone) {
    auto store = makeStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->deleteStoreCacheFile());
    EXPECT_FALSE(pf::fileExists(storeFile()));
    EXPECT_TRUE(store->deleteStoreCacheFile());
}

TEST_F(KRXKeyValueStoreCacheTest, ValuesComeBackEqualWithIntegerAndBooleanApart) {
    auto store = makeStore();
    ASSERT_TRUE(store);
    // The keys and the values below are parallel lists and must keep the same order and length.
    const std::vector<std::string> keys = {"dict", "array", "date", "data", "int", "bool", "text"};
    const std::vector<pf::Value> values = {
        pf::Value::dictionary({{"title", "Show"}, {"seasons", pf::Value::array({1, 2})}}),
        pf::Value::array({"a", 2.5, false}),
        pf::Value(pf::Date::dateWithTimeIntervalSince1970(1700000000)),
        pf::Value(pf::Bytes{0, 1, 2, 255}),
        pf::Value(int64_t(1)),
        pf::Value(true),
        pf::Value("Grüße"),
    };
    EXPECT_TRUE(writeValues(*store, values, keys).empty());

    auto read = readKeys(*store, keys, 0);
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(read.objects[keys[i]], values[i]) << keys[i];
    // Integer 1 and true are easily confused when stored, so the types are checked as well as the
    // values.
    EXPECT_TRUE(read.objects["int"].isInteger());
    EXPECT_TRUE(read.objects["bool"].isBool());
    EXPECT_TRUE(read.newKeys.empty());
    EXPECT_TRUE(read.unreadableKeys.empty());
    EXPECT_EQ(store->objectForKey("int"), pf::Value(int64_t(1)));
    EXPECT_TRUE(store->objectForKey("missing").isNull());
}

// Compression is a setting of the store that writes, not of the file. Both stores share one file,
// and each must read what the other wrote.
TEST_F(KRXKeyValueStoreCacheTest, CompressedAndPlainRowsAreReadByEitherKindOfStore) {
    auto plain = makeStore();
    auto compressing = makeStore();
    ASSERT_TRUE(plain && compressing);
    compressing->setUsesCompression(true);
    const pf::Value big = pf::Value::dictionary({{"text", std::string(5000, 'z')}});
    writeValues(*compressing, {big}, {"packed"});
    writeValues(*plain, {big}, {"unpacked"});

    // 5000 equal characters shrink to well under 1000 bytes, and 1F8B is the mark that a gzip
    // stream begins with.
    EXPECT_LT(std::stoi(sqliteTool(storeFile(), "SELECT length(value) FROM cache WHERE key='packed'")), 1000);
    EXPECT_EQ(sqliteTool(storeFile(), "SELECT hex(substr(value, 1, 2)) FROM cache WHERE key='packed'"), "1F8B\n");
    for (auto* store : {plain.get(), compressing.get()}) {
        auto read = readKeys(*store, {"packed", "unpacked"}, 0);
        EXPECT_EQ(read.objects["packed"], big);
        EXPECT_EQ(read.objects["unpacked"], big);
    }
}

TEST_F(KRXKeyValueStoreCacheTest, RowsOverTheLimitAreListedUnreadableAndNeverWritten) {
    auto store = makeStore();
    ASSERT_TRUE(store);
    // The limit itself is still allowed: 204800 bytes are readable, 204801 are not. The third row
    // is short enough but does not decode.
    insertRow(storeFile(), "fits", encodedOfLength(KRXKeyValueStore::kMaximumValueLength), "3", false);
    insertRow(storeFile(), "tooBig", encodedOfLength(KRXKeyValueStore::kMaximumValueLength + 1), "3", false);
    insertRow(storeFile(), "garbage", pf::Bytes{'n', 'o', 'p', 'e'}, "3", false);

    auto read = readKeys(*store, {"fits", "tooBig", "garbage", "absent"}, 0);
    EXPECT_TRUE(read.objects.containsKey("fits"));
    // "absent" is in neither the objects nor the unreadable keys, so a key without a row can be
    // told from one whose row is bad.
    EXPECT_EQ(read.objects.count(), 1u);
    EXPECT_EQ(read.unreadableKeys, (std::set<std::string>{"tooBig", "garbage"}));
    EXPECT_TRUE(store->objectForKey("tooBig").isNull());

    const pf::Value tooLarge = valueOfEncodedLength(KRXKeyValueStore::kMaximumValueLength + 1);
    // One value over the limit refuses the whole call: "other" would fit, but it is not written
    // either.
    EXPECT_TRUE(writeValues(*store, {pf::Value("small"), tooLarge}, {"other", "huge"}).empty());
    EXPECT_TRUE(log.contains("Cannot store value for key huge: 204801 bytes"));
    EXPECT_EQ(sqliteTool(storeFile(), "SELECT count(*) FROM cache WHERE key IN ('other', 'huge')"), "0\n");
}

TEST_F(KRXKeyValueStoreCacheTest, EmptyKeyListAnswersEmptyWithoutTouchingTheFile) {
    auto store = makeStore();
    ASSERT_TRUE(store);
    // The reset takes the tables away, so any query would fail and be logged. The log without that
    // line shows that an empty key list is answered before the file is reached, even for a
    // synchronising read.
    waitForBlock([&](std::function<void()> done) { store->resetForRetailWithCompletionHandler(done); });
    auto read = readKeys(*store, {}, 1);
    EXPECT_EQ(read.objects, pf::Value::dictionary());
    EXPECT_TRUE(read.newKeys.empty());
    EXPECT_FALSE(log.contains("Error preparing get value statement"));
}

TEST_F(KRXKeyValueStoreCacheTest, PurgesKeepDirtyRowsUnlessTheUserSwitches) {
    auto store = makeStore();
    ASSERT_TRUE(store);
    const auto bytes = *KRXKeyValueStore::encodeValue(pf::Value("v"), false, nullptr);
    insertRow(storeFile(), "cleanOld", bytes, "1", false);
    insertRow(storeFile(), "cleanNew", bytes, "1", false);
    insertRow(storeFile(), "dirtyOld", bytes, "1", true);
    // Moves two of the three rows 30 days back, beyond the ten-day limit used below; "cleanNew"
    // keeps its present date.
    sqliteTool(storeFile(), "UPDATE cache SET lastupdated = datetime('now', '-30 days') WHERE key != 'cleanNew'");

    const pf::Value tenDaysAgo(pf::Date::now().dateByAddingTimeInterval(-10 * 86400));
    waitForBlock([&](std::function<void()> done) { store->purgeCacheDataNotUpdatedSinceCompletionHandler(tenDaysAgo, done); });
    EXPECT_EQ(sqliteTool(storeFile(), "SELECT key FROM cache ORDER BY key"), "cleanNew\ndirtyOld\n");

    // An empty date purges nothing but still calls the completion, or this wait would not end.
    waitForBlock([&](std::function<void()> done) { store->purgeCacheDataNotUpdatedSinceCompletionHandler({}, done); });
    EXPECT_TRUE(log.contains("invalid since date - cannot be nil"));
    EXPECT_EQ(sqliteTool(storeFile(), "SELECT count(*) FROM cache"), "2\n");

    // A change of user is the one purge here that also drops unsent rows, since they belong to the
    // user who left.
    waitForBlock([&](std::function<void()> done) { store->purgeCacheDataForUserSwitchWithCompletionHandler(done); });
    EXPECT_EQ(sqliteTool(storeFile(), "SELECT count(*) FROM cache"), "0\n");
}

TEST_F(KRXKeyValueStoreCacheTest, ResetLeavesReadsEmptyUntilANewStoreRecreatesTheTables) {
    auto store = makeStore();
    ASSERT_TRUE(store);
    writeValues(*store, {pf::Value("kept")}, {"a"});
    ASSERT_EQ(store->objectForKey("a"), pf::Value("kept"));

    // The open store goes on without its tables: reads find nothing, and a write completes as
    // usual but its value is lost. Only a newly made store creates the tables again.
    waitForBlock([&](std::function<void()> done) { store->resetForRetailWithCompletionHandler(done); });
    EXPECT_EQ(readKeys(*store, {"a"}, 0).objects.count(), 0u);
    EXPECT_TRUE(writeValues(*store, {pf::Value("lost")}, {"b"}).empty());
    EXPECT_TRUE(store->objectForKey("b").isNull());
    EXPECT_EQ(sqliteTool(storeFile(), ".tables"), "");

    auto again = makeStore();
    ASSERT_TRUE(again);
    EXPECT_EQ(sqliteTool(storeFile(), "SELECT version FROM schema"), "2\n");
    EXPECT_EQ(sqliteTool(storeFile(), "SELECT count(*) FROM cache"), "0\n");
}

TEST_F(KRXKeyValueStoreCacheTest, CompletionsArriveAfterTheCallerLetGoOfTheStore) {
    // Starts with a value no answer gives, so the check for an empty set cannot pass unless the
    // completion ran.
    std::set<std::string> resolved = {"unset"};
    waitForBlock([&](std::function<void()> done) {
        // The only reference held here ends with this block, while the write may still be under
        // way. The pending work must keep what it needs alive; the row found afterwards shows that
        // the write was finished and not dropped.
        auto store = makeStore();
        store->setObjectsForKeysWithConflictResolverCompletionHandler(
            {pf::Value("x")}, {"k"}, nullptr, [&resolved, done](std::set<std::string> keys) {
                resolved = keys;
                done();
            });
    });
    EXPECT_TRUE(resolved.empty());
    EXPECT_EQ(sqliteTool(storeFile(), "SELECT key, version, dirty FROM cache"), "k|1|1\n");
}

}  // namespace
