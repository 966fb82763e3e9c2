/*
 * Exercises the text entry history store against a real SQLite file below a temporary root, with a
 * clock that moves when a test says so. A test opens an unshared store, registers clients for
 * behaviours, sets or deletes entries, and then compares the store's answer with what a second
 * connection finds in the file. Registration has to come first: entries for an unregistered pair
 * are dropped, and a query matching no registered pair answers none rather than an empty list.
 * Closing a store and opening another on the same path stands for the next run of the program.
 */
#include "ui/textentry/GXTextEntryHistory.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>

namespace {

using Strings = std::vector<std::string>;

// Reads the store's file with a connection of its own, as another process would.
class FileReader {
public:
    // Without SQLITE_OPEN_CREATE a missing file is not made, so looking at the store can't bring
    // its file into being. Write access is needed by the tests that take locks or create tables
    // through exec.
    explicit FileReader(const std::string& path) { sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE, nullptr); }
    ~FileReader() { sqlite3_close_v2(_db); }
    sqlite3* db() const { return _db; }

    // Gives the first column of every row, with NULL as an empty string. A statement that can't be
    // prepared gives one element naming the SQL, so a comparison fails with the cause in its
    // message instead of looking like an empty table.
    std::vector<std::string> column(const std::string& sql) const {
        std::vector<std::string> values;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return {"<" + sql + " failed>"};
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            values.push_back(text ? text : "");
        }
        // Ends the statement's hold on the file. Left open, it could keep a read lock that stands
        // in the way of the store's next write.
        sqlite3_finalize(stmt);
        return values;
    }
    // Runs several statements separated by semicolons and stops at the first that fails, so true
    // means that all of them ran.
    bool exec(const std::string& sql) const { return sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* _db = nullptr;
};

// Collects what the command writes to its standard output. Lines longer than the buffer arrive in
// pieces and are joined again; if the pipe can't be opened the result is empty.
std::string shellOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
}

class ChangeCounter {
public:
    ChangeCounter() {
        // Null for the object and the queue means posts from any sender are counted, which is why
        // lastObject is kept to tell which store posted.
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kGXTextEntryHistoryDidChange, nullptr, nullptr, [this](pf::Notification* n) {
                ++count;
                lastObject = n->object();
            });
    }
    // The block holds a bare pointer to this counter, so it has to be removed before the counter
    // goes; a later post would otherwise write to a dead object.
    ~ChangeCounter() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    int count = 0;
    // Not owned, and meant for comparing addresses only.
    pf::Object* lastObject = nullptr;

private:
    pf::Ref<pf::Object> _token;
};

// The store's answer as a value, none for a null answer.
std::optional<Strings> history(const pf::Ref<GXTextEntryHistory>& store, const Strings& clients, const Strings& behaviors) {
    // The list is copied out, so an answer kept by a test doesn't change with later calls on the
    // store. None and an empty list remain different results.
    auto answer = store->historyForClients(clients, behaviors);
    if (!answer) return std::nullopt;
    return *answer;
}

class GXTextEntryHistoryTest : public ::testing::Test {
protected:
    // Every call makes a store of its own, which lets a test close one and open the next on the
    // same file.
    pf::Ref<GXTextEntryHistory> openStore() { return GXTextEntryHistory::makeUnshared(); }
    std::string storePath() const { return GXTextEntryHistory::storeFilePath(); }
    // Reads the stored maxima as "behaviour=maximum", sorted by behaviour name so that the order
    // of rows doesn't matter. It reads the file and not the store, so it sees what has really been
    // saved.
    std::vector<std::string> maximaOf(const std::string& client) {
        FileReader reader(storePath());
        return reader.column("SELECT b.behaviorIdentifier || '=' || c.maxNumHistoryItems FROM GXTextEntryHistoryClient c"
                             " JOIN GXTextEntryHistoryBehavior b ON c.behavior = b.id WHERE c.clientIdentifier = '" +
                             client + "' ORDER BY b.behaviorIdentifier");
    }

    // Stores are locals of the test bodies while these are members of the fixture, so a store is
    // closed before the clock and the root go away.
    vtest::TestRoot root;
    ManualClockScope clock;
};

// One maximum applies to all behaviours, and a list as long as the behaviours gives one to each in
// turn. Any other length, or no list, gives the default of 5. A value outside 1 to 20 becomes 20:
// {7, 0} for {search, logInUserName} stores 7 and 20, and {21, -1} stores 20 twice.
TEST_F(GXTextEntryHistoryTest, RegistrationGivesEachBehaviourItsMaximum) {
    struct Case {
        std::optional<std::vector<int>> maxima;
        Strings expected;
    } cases[] = {
        {std::vector<int>{7}, {"logInUserName=7", "search=7"}},
        {std::vector<int>{7, 0}, {"logInUserName=20", "search=7"}},
        {std::vector<int>{7, 8, 9}, {"logInUserName=5", "search=5"}},
        {std::nullopt, {"logInUserName=5", "search=5"}},
        {std::vector<int>{}, {"logInUserName=5", "search=5"}},
        {std::vector<int>{21, -1}, {"logInUserName=20", "search=20"}},
    };
    auto store = openStore();
    int n = 0;
    for (const auto& c : cases) {
        // A new client for every case, because registering one again would keep the maximum of the
        // case before.
        const std::string client = "client" + std::to_string(n++);
        store->registerClient(client, {"search", "logInUserName"}, c.maxima);
        EXPECT_EQ(maximaOf(client), c.expected) << client;
    }
    // Registering again keeps the stored maximum.
    store->registerClient("client0", {"search"}, std::vector<int>{3});
    EXPECT_EQ(maximaOf("client0"), (Strings{"logInUserName=7", "search=7"}));
}

TEST_F(GXTextEntryHistoryTest, RegistrationIsIgnoredWithoutClientOrBehaviourAndPostsNothing) {
    auto store = openStore();
    // Gives the file and its tables something to hold, so the reader below can tell "only this
    // client" from "no file yet".
    store->registerClient("other", {"search"}, std::nullopt);
    ChangeCounter changes;
    // The marker for all behaviours is not accepted in a registration, and it voids the whole
    // call: "search" beside it isn't registered either.
    store->registerClient("c", {"allTextEntryBehaviors", "search"}, std::nullopt);
    store->registerClient("", {"search"}, std::nullopt);
    store->registerClient("c", {}, std::nullopt);
    EXPECT_EQ(FileReader(storePath()).column("SELECT clientIdentifier FROM GXTextEntryHistoryClient"), Strings{"other"});
    // None says that the client is unknown. After the registration below, the same query answers
    // an empty list, which says that it is known and has no entries.
    EXPECT_FALSE(history(store, {"c"}, {"search"}).has_value());
    store->registerClient("c", {"search"}, std::nullopt);
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(history(store, {"c"}, {"search"}), Strings{});
}

// Registered without a maximum, the client keeps 5 entries, so "six" pushes out "one".
TEST_F(GXTextEntryHistoryTest, SixthEntryEvictsTheLeastRecentlyUsed) {
    auto store = openStore();
    store->registerClient("c", {"search"}, std::nullopt);
    for (const char* text : {"one", "two", "three", "four", "five", "six"}) {
        store->setHistoryItem(text, {"c"}, {"search"});
        clock.advance(1);
    }
    EXPECT_EQ(history(store, {"c"}, {"search"}), (Strings{"six", "five", "four", "three", "two"}));
    // Counted by the sqlite3 command in another process, which sees only committed rows. Five rows
    // prove that the evicted entry was deleted and not just left out of the answer.
    const std::string rows = shellOutput("sqlite3 '" + storePath() + "' 'SELECT COUNT(*) FROM GXTextEntryHistoryItem'");
    EXPECT_EQ(rows, "5\n");

    // Refreshing an entry makes it the newest, so the next eviction takes another one.
    store->setHistoryItem("two", {"c"}, {"search"});
    // Before this call the order is two, six, five, four, three. The entry evicted is therefore
    // "three", although "two" was first added earlier.
    store->setHistoryItem("seven", {"c"}, {"search"});
    EXPECT_EQ(history(store, {"c"}, {"search"}), (Strings{"seven", "two", "six", "five", "four"}));
}

TEST_F(GXTextEntryHistoryTest, LimitingABehaviourKeepsItsNewestEntriesAndLeavesSmallerBoundsAlone) {
    {
        auto store = openStore();
        store->registerClient("c", {"search", "logInUserName"}, std::vector<int>{20});
        // Registered for "search" alone and with a bound below 5, to show later that limiting to 5
        // doesn't raise it.
        store->registerClient("small", {"search"}, std::vector<int>{3});
        for (int i = 1; i <= 8; ++i) {
            // One call writes to every registered pair of the listed clients and behaviours;
            // "small" has no "logInUserName", so nothing is kept for that pair.
            store->setHistoryItem("text " + std::to_string(i), {"c", "small"}, {"search", "logInUserName"});
            clock.advance(1);
        }
        // Created after the entries are written, so it counts the posts of the limiting calls
        // alone.
        ChangeCounter changes;
        // Eight entries are cut to the newest five, so "text 1" to "text 3" go. The new bound is
        // stored along with it.
        store->limitClientTextEntryBehaviorsToMaxItems("c", {"search"}, 5);
        EXPECT_EQ(changes.count, 1);
        EXPECT_EQ(maximaOf("c"), (Strings{"logInUserName=20", "search=5"}));
        EXPECT_EQ(history(store, {"c"}, {"search"}), (Strings{"text 8", "text 7", "text 6", "text 5", "text 4"}));
        EXPECT_EQ(history(store, {"c"}, {"logInUserName"})->size(), 8u) << "another behaviour keeps its own";

        // Within the bound already, out of range, or not registered: nothing changes, nothing is posted.
        store->limitClientTextEntryBehaviorsToMaxItems("c", {"search"}, 5);
        store->limitClientTextEntryBehaviorsToMaxItems("small", {"search"}, 5);
        store->limitClientTextEntryBehaviorsToMaxItems("c", {"logInUserName"}, 0);
        store->limitClientTextEntryBehaviorsToMaxItems("c", {"logInUserName"}, 21);
        store->limitClientTextEntryBehaviorsToMaxItems("nobody", {"search"}, 5);
        EXPECT_EQ(changes.count, 1);
        EXPECT_EQ(maximaOf("small"), Strings{"search=3"});
        EXPECT_EQ(maximaOf("c"), (Strings{"logInUserName=20", "search=5"}));
        // Limiting an unknown client doesn't register it as a side effect.
        EXPECT_TRUE(maximaOf("nobody").empty());
    }
    // The bound is the file's: the next run keeps it, and a new entry still leaves five.
    auto store = openStore();
    // Asking for 20 has no effect on the stored bound of 5, so "text 9" pushes out "text 4".
    store->registerClient("c", {"search"}, std::vector<int>{20});
    store->setHistoryItem("text 9", {"c"}, {"search"});
    EXPECT_EQ(history(store, {"c"}, {"search"}), (Strings{"text 9", "text 8", "text 7", "text 6", "text 5"}));
}

// The clock stands still here, so all last-used dates are equal and the order must come from the
// sequence of calls. Setting "a" again moves it ahead of "b" and adds no second copy.
TEST_F(GXTextEntryHistoryTest, EntriesOfTheSameMomentOrderByUse) {
    auto store = openStore();
    store->registerClient("c", {"search"}, std::vector<int>{2});
    store->setHistoryItem("a", {"c"}, {"search"});
    store->setHistoryItem("b", {"c"}, {"search"});
    store->setHistoryItem("a", {"c"}, {"search"});
    EXPECT_EQ(history(store, {"c"}, {"search"}), (Strings{"a", "b"}));
    store->setHistoryItem("c", {"c"}, {"search"});  // "b" is the least recently used
    EXPECT_EQ(history(store, {"c"}, {"search"}), (Strings{"c", "a"}));
}

// The texts hold characters with a meaning in SQL patterns, globs, quoting or escapes, and two
// that differ in case. Each has to count as an entry of its own and be matched as plain text.
TEST_F(GXTextEntryHistoryTest, TextsAreKeptAndMatchedExactly) {
    auto store = openStore();
    store->registerClient("c", {"search"}, std::vector<int>{20});
    for (const char* text : {"abc", "ab*", "*", "a\\b", "a?c", "ABC", "50%", "it's"}) store->setHistoryItem(text, {"c"}, {"search"});
    auto all = history(store, {"c"}, {"search"});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 8u);
    // The newest comes first, so index 4 of the eight is the fourth text added.
    EXPECT_EQ(all->at(4), "a\\b");

    // As a glob this would delete everything, and "a_c" as a LIKE pattern would take "abc" and
    // "a?c". Matched exactly, the first deletes one entry and the second none; deleting "abc" then
    // leaves "ABC", so six remain.
    store->deleteHistoryItem("*", {"c"}, {"search"});
    store->deleteHistoryItem("a_c", {"c"}, {"search"});
    store->deleteHistoryItem("abc", {"c"}, {"search"});
    EXPECT_EQ(history(store, {"c"}, {"search"}), (Strings{"it's", "50%", "ABC", "a?c", "a\\b", "ab*"}));
    // An empty text is ignored, so the count stays at six.
    store->setHistoryItem("", {"c"}, {"search"});
    EXPECT_EQ(history(store, {"c"}, {"search"})->size(), 6u);
}

// The markers stand for all registered clients or behaviours. Entries are kept per pair of client
// and behaviour, and a query over several pairs merges them, listing a text found in more than one
// of them once.
TEST_F(GXTextEntryHistoryTest, MarkersAndListsSelectClientRecords) {
    auto store = openStore();
    store->registerClient("tv", {"search", "logInUserName"}, std::nullopt);
    store->registerClient("music", {"search"}, std::nullopt);
    store->setHistoryItem("shared", {"tv", "music"}, {"search"});
    clock.advance(1);
    // Lands in both of tv's behaviours, which is why it is still listed after the "search" entries
    // of tv are deleted further down.
    store->setHistoryItem("tv only", {"tv"}, {"allTextEntryBehaviors"});
    clock.advance(1);
    // Only tv is registered for this behaviour, so the marker for all clients reaches tv and not
    // music.
    store->setHistoryItem("login", {"allTextEntryClients"}, {"logInUserName"});
    // A client never registered for a behaviour keeps nothing there.
    store->setHistoryItem("nowhere", {"music"}, {"logInUserName"});

    EXPECT_EQ(history(store, {"allTextEntryClients"}, {"allTextEntryBehaviors"}),
              (Strings{"login", "tv only", "shared"}));
    EXPECT_EQ(history(store, {"music"}, {"allTextEntryBehaviors"}), (Strings{"shared"}));
    // With the marker in the list, the unknown name beside it makes no difference.
    EXPECT_EQ(history(store, {"allTextEntryClients", "ignored"}, {"search"}), (Strings{"tv only", "shared"}));
    EXPECT_EQ(history(store, {"tv"}, {"logInUserName"}), (Strings{"login", "tv only"}));
    // An empty list of clients or behaviours selects nothing and is not read as "all", so the
    // answer is none, as it is for an unregistered client.
    EXPECT_FALSE(history(store, {}, {"search"}).has_value());
    EXPECT_FALSE(history(store, {"tv"}, {}).has_value());
    EXPECT_FALSE(history(store, {"radio"}, {"search"}).has_value());

    store->deleteAllHistoryItemsForClientsTextEntryBehaviors({"tv"}, {"search"});
    EXPECT_EQ(history(store, {"tv"}, {"allTextEntryBehaviors"}), (Strings{"login", "tv only"}));
    // Deletes across all behaviours of tv but keeps its registration: the next query answers an
    // empty list, not none. The copy of "shared" held for music isn't touched.
    store->deleteAllHistoryItemsForClients({"tv"});
    EXPECT_EQ(history(store, {"tv"}, {"allTextEntryBehaviors"}), Strings{});
    EXPECT_EQ(history(store, {"music"}, {"search"}), (Strings{"shared"}));
    store->deleteAllHistoryItemsForClients({"allTextEntryClients"});
    EXPECT_EQ(history(store, {"allTextEntryClients"}, {"allTextEntryBehaviors"}), Strings{});
}

// A post tells that a change was asked for, not that a row was altered. Of the five calls counted,
// just the first one finds a registered pair and stores something. Listeners therefore can't take
// a post as proof of a difference.
TEST_F(GXTextEntryHistoryTest, EveryChangePostsEvenWhenNothingMatched) {
    auto store = openStore();
    store->registerClient("c", {"search"}, std::nullopt);
    ChangeCounter changes;
    store->setHistoryItem("x", {"c"}, {"search"});
    store->setHistoryItem("x", {"unknown"}, {"search"});
    store->deleteHistoryItem("absent", {"c"}, {"search"});
    store->deleteAllHistoryItemsForClientsTextEntryBehaviors({"unknown"}, {"search"});
    store->deleteAllHistoryItemsForClients({"unknown"});
    EXPECT_EQ(changes.count, 5);
    EXPECT_EQ(changes.lastObject, store.get());
    // Ignored calls change nothing and say nothing.
    store->setHistoryItem("", {"c"}, {"search"});
    store->deleteHistoryItem("x", {}, {"search"});
    store->deleteAllHistoryItemsForClients({});
    EXPECT_EQ(changes.count, 5);
}

TEST_F(GXTextEntryHistoryTest, RepeatedQueryIsAnsweredFromTheCache) {
    auto store = openStore();
    store->registerClient("c", {"search"}, std::nullopt);
    store->setHistoryItem("x", {"c"}, {"search"});
    history(store, {"d"}, {"search"});
    const auto first = history(store, {"c"}, {"search"});
    // The number of SQL statements run so far. If the repeated query leaves it as it was, the
    // answer came from memory.
    const uint64_t before = store->statementsRun();
    EXPECT_EQ(history(store, {"c"}, {"search"}), first);
    EXPECT_EQ(store->statementsRun(), before);
    // A change or a registration is seen by the next query.
    store->setHistoryItem("y", {"c"}, {"search"});
    EXPECT_EQ(history(store, {"c"}, {"search"}), (Strings{"y", "x"}));
    // Asked before the registration on purpose, so that a remembered none would show up as a wrong
    // answer afterwards. Registering has to discard remembered answers even though it posts
    // nothing.
    EXPECT_FALSE(history(store, {"new"}, {"search"}).has_value());
    store->registerClient("new", {"search"}, std::nullopt);
    EXPECT_EQ(history(store, {"new"}, {"search"}), Strings{});
}

// The inner block closes the first store, so what the second one lists must have come from the
// file.
TEST_F(GXTextEntryHistoryTest, EntriesSurviveIntoTheNextRun) {
    {
        auto store = openStore();
        store->registerClient("c", {"search"}, std::nullopt);
        store->setHistoryItem("kept", {"c"}, {"search"});
        clock.advance(1);
    }
    auto store = openStore();
    // True before this store has written anything, since it took up the file already there.
    EXPECT_TRUE(store->hasFile());
    store->setHistoryItem("newer", {"c"}, {"search"});
    EXPECT_EQ(history(store, {"c"}, {"search"}), (Strings{"newer", "kept"}));
    std::set<std::string> paths;
    store->addPathsToSaveTo(paths);
    EXPECT_EQ(paths, std::set<std::string>{storePath()});
    EXPECT_NE(storePath().find("/persistentStore/persistentStore.sqlite"), std::string::npos);
}

// A running store whose file goes, or whose application-support folder becomes another, writes
// to a new file there at the next change instead of failing every write from then on.
TEST_F(GXTextEntryHistoryTest, AStoreWhoseFileGoesWritesANewOne) {
    struct Case {
        const char* name;
        bool newRoot;
    } cases[] = {{"its folder cleared", false}, {"another box root", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = openStore();
        store->registerClient("c", {"search"}, std::nullopt);
        store->setHistoryItem("before", {"c"}, {"search"});
        ASSERT_TRUE(store->hasFile());
        const std::string first = storePath();
        // Creating a second root makes storePath() lead to another folder while the store is still
        // running. It is optional so that the other case keeps the first root.
        std::optional<vtest::TestRoot> other;
        if (c.newRoot)
            other.emplace();
        else
            ASSERT_TRUE(pf::removeItem(first.substr(0, first.rfind('/'))));
        ASSERT_FALSE(pf::fileExists(storePath()));
        // Registered again before the entry is set, as the new file has no clients from the old
        // one. The answer then holds "after" alone: nothing is carried over from the file that
        // went.
        store->registerClient("c", {"search"}, std::nullopt);
        store->setHistoryItem("after", {"c"}, {"search"});
        EXPECT_TRUE(store->hasFile());
        EXPECT_EQ(history(store, {"c"}, {"search"}), Strings{"after"});
        // Read from the path as it is now, which proves that the write went to the new place and
        // not to a file still open under the old one.
        EXPECT_EQ(FileReader(storePath()).column("SELECT historyItemString FROM GXTextEntryHistoryItem"), Strings{"after"});
    }
}

// A save that fails (here the file is held by a reader, as a full disk would refuse it) loses
// nothing: the entry is listed at once and reaches the file with the next change that saves.
TEST_F(GXTextEntryHistoryTest, AnEntryWhoseSaveFailsIsKeptForTheNextSave) {
    auto store = openStore();
    store->registerClient("c", {"search"}, std::nullopt);
    store->setHistoryItem("before", {"c"}, {"search"});
    {
        FileReader reader(storePath());
        // BEGIN by itself takes no lock. The SELECT after it takes a shared lock, and the open
        // transaction keeps it even when the statement is finished, so the store can't commit its
        // write.
        ASSERT_TRUE(reader.exec("BEGIN"));
        ASSERT_EQ(reader.column("SELECT historyItemString FROM GXTextEntryHistoryItem"), Strings{"before"});
        LogCapture log({kKRXSystemLog});
        clock.advance(1);
        store->setHistoryItem("while refused", {"c"}, {"search"});
        const auto lines = log.linesOf(kKRXSystemLog);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("while saving managed object context") != std::string::npos;
        }));
        // Listed although the save was refused, so the answer can be ahead of the file.
        EXPECT_EQ(history(store, {"c"}, {"search"}), (Strings{"while refused", "before"}));
        // Gives up the lock; without this the next save would be refused as well.
        ASSERT_TRUE(reader.exec("COMMIT"));
    }
    clock.advance(1);
    store->setHistoryItem("after", {"c"}, {"search"});
    // Sorted by date, the refused entry stands between the other two. It was saved with the time
    // it was used, not with the time of the save that finally took it.
    EXPECT_EQ(FileReader(storePath()).column("SELECT historyItemString FROM GXTextEntryHistoryItem ORDER BY lastUsedDate"),
              (Strings{"before", "while refused", "after"}));
}

// Files that the store can't use are deleted as it opens. The version is not enough to judge by:
// the last case has version 1 but lacks the tables, while the first has one table of the right
// name and version 7.
TEST_F(GXTextEntryHistoryTest, IncompatibleFilesAreDroppedAtStart) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
    } cases[] = {
        {"another version",
         [](const std::string& path) {
             FileReader reader(path);
             reader.exec("CREATE TABLE GXTextEntryHistoryItem (x); PRAGMA user_version = 7");
         }},
        {"not a database", [](const std::string& path) { std::ofstream(path) << std::string(4096, 'z'); }},
        {"missing tables", [](const std::string& path) {
             FileReader reader(path);
             reader.exec("CREATE TABLE other (x); PRAGMA user_version = 1");
         }},
    };
    for (const auto& c : cases) {
        const std::string path = storePath();
        // No store has run yet in the first pass, so the folder may not exist.
        ASSERT_TRUE(pf::createDirectory(path.substr(0, path.rfind('/')), true));
        // From the second pass on, the store of the case before has left a good file at this path.
        if (pf::fileExists(path)) {
            ASSERT_TRUE(pf::removeItem(path));
        }
        {
            // sqlite3_open creates the file, which FileReader wouldn't do. The cases then fill an
            // existing file.
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            sqlite3_close(db);
        }
        c.write(path);
        auto store = openStore();
        // Checked before the first change: opening removes the bad file, and a new one appears
        // when there is something to write.
        EXPECT_FALSE(pf::fileExists(path)) << c.name;
        store->registerClient("c", {"search"}, std::nullopt);
        store->setHistoryItem("fresh", {"c"}, {"search"});
        EXPECT_TRUE(store->hasFile()) << c.name;
        EXPECT_EQ(history(store, {"c"}, {"search"}), Strings{"fresh"}) << c.name;
    }
}

// A file that can't be opened because of a lock is not treated as incompatible. It must not be
// deleted, since its entries are good; the store works without a file instead.
TEST_F(GXTextEntryHistoryTest, LockedFileIsKeptAndTheRunGoesOnInMemory) {
    {
        auto store = openStore();
        store->registerClient("c", {"search"}, std::nullopt);
        store->setHistoryItem("precious", {"c"}, {"search"});
    }
    FileReader locker(storePath());
    // An exclusive lock shuts out readers too, so the new store can't even look at the tables.
    ASSERT_TRUE(locker.exec("BEGIN EXCLUSIVE"));
    // Starts before the store opens, so that a line logged during the opening is caught.
    LogCapture log({kKRXSystemLog});
    auto store = openStore();
    store->registerClient("c", {"search"}, std::nullopt);
    store->setHistoryItem("this run", {"c"}, {"search"});
    // Shows that the entry set above is held in memory alone.
    EXPECT_FALSE(store->hasFile());
    EXPECT_EQ(history(store, {"c"}, {"search"}), Strings{"this run"});
    const auto lines = log.linesOf(kKRXSystemLog);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("GXTextEntryHistory: unresolved error") == 0 &&
               line.find("while creating the persistent store") != std::string::npos;
    }));
    ASSERT_TRUE(locker.exec("COMMIT"));
    // The file has its old entry and nothing else: what was set during the locked run was not
    // written to it.
    EXPECT_EQ(FileReader(storePath()).column("SELECT historyItemString FROM GXTextEntryHistoryItem"), Strings{"precious"});
}

}  // namespace
