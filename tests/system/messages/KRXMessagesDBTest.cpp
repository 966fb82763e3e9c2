/*
 * Checks the store of already displayed messages from two sides: through its own calls, and by
 * reading its SQLite file directly. The fixture gives each test a file root of its own and
 * collects log lines, since a store that fails shows it in the log and not in a return value.
 * Marks are queued, so a test closes the store before it looks at the file or opens the same path
 * again.
 */
#include "system/messages/KRXMessagesDB.h"

#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>
#include <vector>

namespace {

// The records of the store's file as SQLite reads them, without the store.
int recordsFor(const std::string& path, const std::string& identifier) {
    sqlite3* db = nullptr;
    // Read-only, so a missing file is an error and is not created by the check itself. The result
    // -1 means the file or its table could not be read, which keeps that apart from 0, no such
    // record.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
    sqlite3_stmt* stmt = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM KRXMessageEntity WHERE identifier = ?1", -1, &stmt, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, identifier.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) count = sqlite3_column_int(stmt, 0);
    }
    // Also reached when the prepare failed; SQLite accepts a null statement here.
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return count;
}

class KRXMessagesDBTest : public testing::Test {
protected:
    KRXMessagesDBTest() {
        // The sink may be called from the store's own thread, hence the lock around every use of
        // the lines.
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line.message);
        });
    }
    // The sink captures this fixture, so it has to go before the members it writes to.
    ~KRXMessagesDBTest() override { KRXLogSetTestSink(nullptr); }

    bool logged(const std::string& prefix) {
        std::lock_guard lock(mutex);
        for (const auto& line : lines)
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }

    vtest::TestRoot root;
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST_F(KRXMessagesDBTest, RemembersWhatWasSeenAcrossReopening) {
    const std::string path = KRXMessagesDB::storePath();
    {
        auto db = pf::make<KRXMessagesDB>(path);
        EXPECT_FALSE(db->hasDisplayedMessageWithID(std::string("m1")));
        db->markMessageAsDisplayedWithID(std::string("m1"));
        db->markMessageAsDisplayedWithID(std::string("m1"));
        // Asked after the marks were queued: the answer sees them.
        EXPECT_TRUE(db->hasDisplayedMessageWithID(std::string("m1")));
        EXPECT_FALSE(db->hasDisplayedMessageWithID(std::string("m2")));
        // A message without an identifier counts as displayed, and marking one below must neither
        // fail nor log an error.
        EXPECT_TRUE(db->hasDisplayedMessageWithID(std::nullopt));
        db->markMessageAsDisplayedWithID(std::nullopt);
        db->closeForTesting();
    }
    // Two marks of m1 leave one record: marking is idempotent in the file too.
    EXPECT_EQ(recordsFor(path, "m1"), 1);
    auto reopened = pf::make<KRXMessagesDB>(path);
    EXPECT_TRUE(reopened->hasDisplayedMessageWithID(std::string("m1")));
    EXPECT_FALSE(reopened->hasDisplayedMessageWithID(std::string("m2")));
    EXPECT_FALSE(logged("Error"));
}

TEST_F(KRXMessagesDBTest, AStoreThatCannotOpenAnswersYesAndRecordsNothing) {
    // The store's folder is a file: no directory can be made for it.
    const std::string folder = root.pathFor("blocked");
    ASSERT_TRUE(pf::writeFileAtomically(folder, std::string("not a folder")));
    auto db = pf::make<KRXMessagesDB>(folder + "/messages.db");
    // Without a working store the answer is yes, the opposite of what an empty store says for m1
    // in the test above.
    EXPECT_TRUE(db->hasDisplayedMessageWithID(std::string("m1")));
    EXPECT_TRUE(logged("Couldn't create messages directory "));
    db->markMessageAsDisplayedWithID(std::string("m1"));
    db->closeForTesting();
    EXPECT_TRUE(logged("Failed to save message with identifier m1. "));
}

TEST_F(KRXMessagesDBTest, TheUpgradeKeepsTheStoreFile) {
    std::set<std::string> paths;
    KRXMessagesDB::sharedDB()->addPathsToSaveTo(paths);
    EXPECT_EQ(paths, std::set<std::string>{ourApplicationSupportPath() + "/messages.db"});
}

}  // namespace
