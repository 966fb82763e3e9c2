/*
 * Keeps typed texts in an SQLite store and answers queries for them from a cache of one query. The
 * store is opened on first use by database(), which also notices when the file has gone and opens
 * a new one. Changes of entries go through change(): it opens a transaction, runs the change as a
 * closure, commits, rebuilds the cache and posts the notification. Closures stay in _unsaved until
 * a commit succeeds, so that they can be run again. Clients must be registered before their texts
 * are set, since an entry is only added to client records that exist.
 */
#include "ui/textentry/GXTextEntryHistory.h"

#include "platform/base/Date.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

constexpr const char* kStoreDirectory = "persistentStore";
constexpr const char* kStoreFile = "persistentStore.sqlite";

// The model: one row per behaviour, one per (client, behaviour) pair, one per entry. Deleting a
// behaviour or client takes its rows below with it.
constexpr const char* kSchema =
    "CREATE TABLE GXTextEntryHistoryBehavior ("
    " id INTEGER PRIMARY KEY,"
    " behaviorIdentifier TEXT NOT NULL UNIQUE);"
    "CREATE TABLE GXTextEntryHistoryClient ("
    " id INTEGER PRIMARY KEY,"
    " clientIdentifier TEXT NOT NULL,"
    " maxNumHistoryItems INTEGER NOT NULL CHECK (maxNumHistoryItems BETWEEN 1 AND 20),"
    " behavior INTEGER NOT NULL REFERENCES GXTextEntryHistoryBehavior(id) ON DELETE CASCADE,"
    " UNIQUE (clientIdentifier, behavior));"
    "CREATE TABLE GXTextEntryHistoryItem ("
    " id INTEGER PRIMARY KEY,"
    " historyItemString TEXT NOT NULL,"
    " lastUsedDate REAL NOT NULL,"
    " useCount INTEGER NOT NULL,"
    " client INTEGER NOT NULL REFERENCES GXTextEntryHistoryClient(id) ON DELETE CASCADE);"
    "CREATE INDEX GXTextEntryHistoryItemByClient ON GXTextEntryHistoryItem(client);";

// These names must agree with the tables kSchema creates: a name here that the schema lacks would
// have the file dropped at every start. A change of the schema also needs a new kModelVersion,
// because the tables are only created when the version differs.
constexpr const char* kTables[] = {"GXTextEntryHistoryBehavior", "GXTextEntryHistoryClient",
                                   "GXTextEntryHistoryItem"};

// Only the first place counts; a marker further down the list is taken as an ordinary identifier.
bool startsWithMarker(const std::vector<std::string>& list, const char* marker) {
    return !list.empty() && list.front() == marker;
}

// A count of 3 gives "?,?,?", one place for each value bound afterwards.
std::string placeholders(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += i ? ",?" : "?";
    return text;
}

// The handle is null when SQLite could not even allocate one; the text for the bare code needs no
// connection.
std::string sqliteMessage(sqlite3* db, int code) {
    return db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(code));
}

}  // namespace

// One prepared statement; every value goes in as a bound parameter.
struct GXTextEntryHistory::Statement {
    // Without a database, or when the SQL cannot be prepared, stmt stays null. Binding then does
    // nothing, step() answers false and run() reports failure, so callers need no check of their
    // own.
    Statement(GXTextEntryHistory& store, const std::string& sql) : db(store._db) {
        ++store._statementsRun;
        if (!db) return;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            _KRXLog(3, kKRXSystemLog, "GXTextEntryHistory: unable to prepare %@: %@", sql, sqlite3_errmsg(db));
            stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLite counts parameters from 1. Each bind fills the next one, so calls must follow the
    // order of the placeholders. With numbered ones the first bind fills ?1 and the second ?2,
    // however often each appears in the SQL.
    int next = 1;
    Statement& bind(const std::string& text) {
        // SQLITE_TRANSIENT has SQLite copy the text at once, so the caller's string may go before
        // the statement runs.
        if (stmt) sqlite3_bind_text(stmt, next, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        ++next;
        return *this;
    }
    // An int must be cast before it is bound: it converts equally well to int64_t and double, and
    // the call would be ambiguous.
    Statement& bind(int64_t value) {
        if (stmt) sqlite3_bind_int64(stmt, next, value);
        ++next;
        return *this;
    }
    Statement& bind(double value) {
        if (stmt) sqlite3_bind_double(stmt, next, value);
        ++next;
        return *this;
    }
    Statement& bindAll(const std::vector<std::string>& texts) {
        for (const auto& text : texts) bind(text);
        return *this;
    }
    // True while a row is there; a failure is logged and ends the walk.
    bool step() {
        if (!stmt) return false;
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) {
            _KRXLog(3, kKRXSystemLog, "GXTextEntryHistory: statement failed with %@, %@", rc, sqlite3_errmsg(db));
            failed = true;
        }
        return false;
    }
    // For statements that give no rows. step() answers false both at a normal end and on an error,
    // so the failed flag tells the two apart.
    bool run() {
        step();
        return stmt && !failed;
    }
    // The column readers may only be used after step() has answered true.
    int64_t integer(int column) const { return sqlite3_column_int64(stmt, column); }
    std::string text(int column) const {
        // The text is fetched before its size, since fetching it may convert the value and so
        // change the byte count. A NULL column reads as an empty string.
        auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
    }

    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
    bool failed = false;
};

// The check of the old file comes before any opening, so database() never works on a file this
// check is about to remove.
GXTextEntryHistory::GXTextEntryHistory() { discardIncompatibleStoreFile(); }

GXTextEntryHistory::GXTextEntryHistory(SingletonKey) : GXTextEntryHistory() {
    GXTextEntryHistoryInterface::setShared(this);
}

GXTextEntryHistory::GXTextEntryHistory(UnsharedKey) : GXTextEntryHistory() {}

pf::Ref<GXTextEntryHistory> GXTextEntryHistory::makeUnshared() { return pf::make<GXTextEntryHistory>(UnsharedKey()); }

GXTextEntryHistory::~GXTextEntryHistory() {
    // An unshared store that goes away must leave the installed one in place.
    if (GXTextEntryHistoryInterface::shared() == this) GXTextEntryHistoryInterface::setShared(nullptr);
    sqlite3_close_v2(_db);
}

void GXTextEntryHistory::reopenForTesting() { closeStore(); }

void GXTextEntryHistory::closeStore() {
    // Closing with a transaction still open rolls it back. _unsaved is not cleared, so
    // beginChange() runs those changes again on the store opened next, where they reach only
    // clients registered there.
    sqlite3_close_v2(_db);
    _db = nullptr;
    _triedOpening = false;
    _hasFile = false;
    _openedPath.clear();
    invalidateCache();
}

// SQLite keeps writing to the file it opened, not to the path: once that file is removed (its
// folder cleared) or the application-support folder is another one, every later write fails
// as "readonly" for as long as the store stays open.
bool GXTextEntryHistory::storeStillInPlace() const {
    bool isDirectory = false;
    // The path is worked out anew at each call, because the application-support folder may have
    // changed since the file was opened. A directory in the file's place counts as gone.
    return _openedPath == storeFilePath() && pf::fileExists(_openedPath, &isDirectory) && !isDirectory;
}

std::string GXTextEntryHistory::storeFilePath() {
    return ourApplicationSupportPath() + "/" + kStoreDirectory + "/" + kStoreFile;
}

// A file written under another schema version, or that is no database of this schema, would
// only fail later: it goes now and a new one is made. A file that cannot be read for another
// reason (locked, I/O) may be sound, so it stays.
void GXTextEntryHistory::discardIncompatibleStoreFile() {
    const std::string path = storeFilePath();
    bool isDirectory = false;
    if (!pf::fileExists(path, &isDirectory) || isDirectory) return;

    sqlite3* db = nullptr;
    // Opened for reading only, so the check itself never creates a file. SQLite reads the content
    // late: a file that is no database may open well and fail at the first statement.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool mismatch = false;
    if (rc == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                mismatch = sqlite3_column_int(stmt, 0) != kModelVersion;
                // A row is success here; without this reset the check of the tables below would be
                // skipped.
                rc = SQLITE_OK;
            }
        }
        // Finalizing a null statement does nothing, so this also holds after a failed prepare.
        sqlite3_finalize(stmt);
        if (rc == SQLITE_OK && !mismatch) {
            // The version matches; so must the tables.
            int found = 0;
            rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt, nullptr);
            while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
                auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                for (const char* table : kTables)
                    if (name && std::string(name) == table) ++found;
            }
            sqlite3_finalize(stmt);
            // Each of the three names must be there: a file with two of them is dropped, while
            // further tables do no harm.
            mismatch = rc == SQLITE_OK && found != static_cast<int>(std::size(kTables));
        }
    }
    // An extended code keeps its primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267
    // & 0xff gives 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) mismatch = true;
    // The connection is closed before the file is removed, so nothing here holds it open any
    // longer.
    sqlite3_close_v2(db);

    if (!mismatch) return;
    pf::Ref<pf::Error> error;
    if (!pf::removeItem(path, &error))
        _KRXLog(3, kKRXSystemLog, "GXTextEntryHistory: unable to remove the old store %@: %@", path, error);
    // A journal left beside the dropped file would be replayed into the new one.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (pf::fileExists(path + suffix)) (void)pf::removeItem(path + suffix);
}

sqlite3* GXTextEntryHistory::database() {
    if (_triedOpening) {
        // When an earlier attempt gave no file, its result stands, be it the store in memory or
        // null. Only a store with a file is checked for being still in place.
        if (!_hasFile || storeStillInPlace()) return _db;
        _KRXLog(4, kKRXSystemLog, "GXTextEntryHistory: the store at %@ is gone; a new one is made", _openedPath);
        closeStore();
    }
    // Set before the attempt, so that a failure is not tried again at every call; closeStore()
    // clears it.
    _triedOpening = true;

    const std::string directory = ourApplicationSupportPath() + "/" + kStoreDirectory;
    pf::Ref<pf::Error> error;
    if (!pf::createDirectory(directory, true, &error)) {
        _KRXLog(3, kKRXSystemLog, "Error creating application support directory at %@ : %@", directory, error);
        return _db;
    }
    if (openDatabase(storeFilePath())) {
        _hasFile = true;
        _openedPath = storeFilePath();
        return _db;
    }
    // The file is kept for a later run; this run keeps its history in memory.
    openDatabase(":memory:");
    return _db;
}

bool GXTextEntryHistory::openDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        // execute() and Statement work on _db, so the new handle is put there for the setup and
        // taken out again until the outcome is known.
        _db = db;
        // Foreign keys are off by default for a connection and cannot be switched inside a
        // transaction, so this comes before the schema. The cascading deletes depend on it.
        if (!execute("PRAGMA foreign_keys = ON") || !createSchema()) {
            rc = sqlite3_extended_errcode(db);
            // The rollback in createSchema() may have succeeded and reset the error code; the
            // setup failed all the same.
            if (rc == SQLITE_OK) rc = SQLITE_ERROR;
        }
        _db = nullptr;
    }
    if (rc != SQLITE_OK) {
        _KRXLog(3, kKRXSystemLog, "GXTextEntryHistory: unresolved error %@, %@ while creating the persistent store",
                rc, sqliteMessage(db, rc));
        // SQLite may hand out a handle even when opening fails, and that one has to be closed too.
        sqlite3_close_v2(db);
        return false;
    }
    _db = db;
    Statement counter(*this, "SELECT COALESCE(MAX(useCount), 0) FROM GXTextEntryHistoryItem");
    // Numbering goes on from the highest stored value: if that is 41, the next entry gets 42 and
    // still sorts as newer than the old ones.
    if (counter.step()) _useCounter = counter.integer(0);
    return true;
}

bool GXTextEntryHistory::createSchema() {
    Statement version(*this, "PRAGMA user_version");
    if (!version.step()) return false;
    // A new file or a store in memory has version 0 and goes on to get its tables.
    if (version.integer(0) == kModelVersion) return true;
    if (!begin()) return false;
    if (!execute(kSchema) || !execute(("PRAGMA user_version = " + std::to_string(kModelVersion)).c_str())) {
        execute("ROLLBACK");
        return false;
    }
    return execute("COMMIT");
}

bool GXTextEntryHistory::execute(const char* sql) {
    ++_statementsRun;
    if (!_db) return false;
    char* message = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        _KRXLog(3, kKRXSystemLog, "GXTextEntryHistory: %@ failed: %@", sql, message ? message : "");
        sqlite3_free(message);
        return false;
    }
    return true;
}

// IMMEDIATE takes the write lock at once, so a locked file shows here and not halfway through a
// change.
bool GXTextEntryHistory::begin() { return execute("BEGIN IMMEDIATE"); }

void GXTextEntryHistory::commit() {
    ++_statementsRun;
    char* message = nullptr;
    const int rc = _db ? sqlite3_exec(_db, "COMMIT", nullptr, nullptr, &message) : SQLITE_MISUSE;
    if (rc == SQLITE_OK) {
        // The saved closures must go, or a later beginChange() would apply them a second time.
        _unsaved.clear();
        return;
    }
    _KRXLog(3, kKRXSystemLog, "GXTextEntryHistory: unresolved error %@, %@ while saving managed object context", rc,
            message ? message : "");
    sqlite3_free(message);
    // The changes are kept for the next save (a full disk may have room again by then): the
    // transaction stays open when SQLite kept it, and they are made again when it did not.
}

bool GXTextEntryHistory::beginChange() {
    // With autocommit off, the transaction of a failed save is still open and already holds the
    // unsaved changes, so they are not run again.
    if (_db && !sqlite3_get_autocommit(_db)) return true;
    if (!begin()) return false;
    // Run in their first order, since adding a text and then deleting it ends differently from the
    // reverse. Each closure looks up its records afresh, and texts set again get the time of this
    // run.
    for (const auto& unsaved : _unsaved) unsaved();
    return true;
}

void GXTextEntryHistory::change(const std::vector<std::string>& clients, const std::vector<std::string>& behaviors,
                                std::function<void()> body) {
    // Called first because it may replace a store whose file is gone; the transaction must begin
    // on the new one.
    if (!database()) return;
    if (!beginChange()) {
        // The change waits for the next one that can begin. Neither the cache nor the observers
        // hear of it until then.
        _unsaved.push_back(std::move(body));
        return;
    }
    body();
    // Added only after beginChange(), which would otherwise run it once more, and before
    // finishChange(), whose commit empties the list on success.
    _unsaved.push_back(std::move(body));
    finishChange(clients, behaviors);
}

void GXTextEntryHistory::registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(
    const std::string& client, const std::vector<std::string>& behaviors, int maxItemsPerBehavior) {
    registerClient(client, behaviors, std::vector<int>{maxItemsPerBehavior});
}

void GXTextEntryHistory::registerClient(const std::string& client, const std::vector<std::string>& behaviors,
                                        const std::optional<std::vector<int>>& maxItems) {
    if (client.empty() || behaviors.empty() || behaviors.front() == kGXTextEntryHistoryAllBehaviors) return;
    if (!database()) return;

    // With two behaviours, {3, 8} gives 3 and 8, {3} gives 3 to both, and {3, 8, 4} fits neither
    // case and leaves the default. A 0 or a 50 becomes 20. The result has to meet the table's
    // CHECK, as INSERT OR IGNORE would skip a bad row without an error.
    auto maximumFor = [&](size_t index) {
        int value = kDefaultMaxItems;
        if (maxItems && maxItems->size() == 1) value = maxItems->front();
        else if (maxItems && maxItems->size() == behaviors.size()) value = (*maxItems)[index];
        return value >= 1 && value <= kLargestMaxItems ? value : kLargestMaxItems;
    };

    if (!beginChange()) return;
    for (size_t i = 0; i < behaviors.size(); ++i) {
        // The behaviour goes in first, since the client record below takes its id from that row.
        Statement behavior(*this, "INSERT OR IGNORE INTO GXTextEntryHistoryBehavior (behaviorIdentifier) VALUES (?)");
        if (!behavior.bind(behaviors[i]).run()) {
            _KRXLog(3, kKRXSystemLog, "Unable to add new behavior with ID %@ to our MOC", behaviors[i]);
            // This undoes the whole registration. If the transaction was left open by a failed
            // save, its entry changes go too, but they are still in _unsaved and the next change
            // makes them again.
            execute("ROLLBACK");
            return;
        }
        // A pair already registered keeps its stored maximum.
        Statement record(*this,
                         "INSERT OR IGNORE INTO GXTextEntryHistoryClient (clientIdentifier, maxNumHistoryItems, behavior)"
                         " SELECT ?, ?, id FROM GXTextEntryHistoryBehavior WHERE behaviorIdentifier = ?");
        if (!record.bind(client).bind(static_cast<int64_t>(maximumFor(i))).bind(behaviors[i]).run()) {
            _KRXLog(3, kKRXSystemLog, "Unable to add new client with ID %@ to our MOC", client);
            execute("ROLLBACK");
            return;
        }
    }
    // No entries changed, so this commits directly and posts no notification.
    commit();
    // A new client record changes what a cached query matches, though it holds no entries yet.
    invalidateCache();
}

void GXTextEntryHistory::limitClientTextEntryBehaviorsToMaxItems(const std::string& client,
                                                                 const std::vector<std::string>& behaviors,
                                                                 int maxItems) {
    if (client.empty() || behaviors.empty() || behaviors.front() == kGXTextEntryHistoryAllBehaviors) return;
    if (maxItems < 1 || maxItems > kLargestMaxItems || !database()) return;
    const std::vector<std::string> clients{client};
    // Most registrations are within the bound already: they change nothing and post nothing.
    bool above = false;
    for (int64_t record : matchingClientRecords(clients, behaviors)) {
        Statement stored(*this, "SELECT maxNumHistoryItems FROM GXTextEntryHistoryClient WHERE id = ?");
        above |= stored.bind(record).step() && stored.integer(0) > maxItems;
    }
    // With a bound of 5, stored maximums of 3 and 5 end here, while a stored 8 goes on.
    if (!above) return;
    change(clients, behaviors, [this, clients, behaviors, maxItems] {
        for (int64_t record : matchingClientRecords(clients, behaviors)) {
            // The condition on ?2 means a maximum is only ever lowered: a record at 3 stays at 3
            // under a bound of 5.
            Statement lower(*this, "UPDATE GXTextEntryHistoryClient SET maxNumHistoryItems = ?2"
                                   " WHERE id = ?1 AND maxNumHistoryItems > ?2");
            lower.bind(record).bind(static_cast<int64_t>(maxItems)).run();
            // The most recently used stay, as the eviction of a new entry would keep them.
            Statement trim(*this, "DELETE FROM GXTextEntryHistoryItem WHERE client = ?1 AND id NOT IN"
                                  " (SELECT id FROM GXTextEntryHistoryItem WHERE client = ?1"
                                  " ORDER BY lastUsedDate DESC, useCount DESC LIMIT ?2)");
            trim.bind(record).bind(static_cast<int64_t>(maxItems)).run();
        }
    });
}

// A record stands for one pair of client and behaviour, so one client registered with two
// behaviours gives two ids. The "WHERE 1" lets each condition start with AND, whichever of them is
// present.
std::vector<int64_t> GXTextEntryHistory::matchingClientRecords(const std::vector<std::string>& clients,
                                                               const std::vector<std::string>& behaviors) {
    const bool allClients = startsWithMarker(clients, kGXTextEntryHistoryAllClients);
    const bool allBehaviors = startsWithMarker(behaviors, kGXTextEntryHistoryAllBehaviors);
    std::string sql = "SELECT c.id FROM GXTextEntryHistoryClient c JOIN GXTextEntryHistoryBehavior b ON c.behavior = b.id"
                      " WHERE 1";
    if (!allClients) sql += " AND c.clientIdentifier IN (" + placeholders(clients.size()) + ")";
    if (!allBehaviors) sql += " AND b.behaviorIdentifier IN (" + placeholders(behaviors.size()) + ")";
    sql += " ORDER BY c.id";
    Statement query(*this, sql);
    // Clients are bound before behaviours because their placeholders come first in the SQL.
    if (!allClients) query.bindAll(clients);
    if (!allBehaviors) query.bindAll(behaviors);
    std::vector<int64_t> records;
    while (query.step()) records.push_back(query.integer(0));
    return records;
}

void GXTextEntryHistory::addToClientRecord(int64_t record, const std::string& text) {
    const double now = pf::Date::now().timeIntervalSinceReferenceDate();
    // An entry already there is only moved to the front. Its useCount is not a tally of uses: it
    // takes the next number of a counter shared by the whole store, which settles the order of
    // entries with equal dates.
    Statement refresh(*this, "UPDATE GXTextEntryHistoryItem SET lastUsedDate = ?, useCount = ?"
                             " WHERE client = ? AND historyItemString = ?");
    refresh.bind(now).bind(++_useCounter).bind(record).bind(text).run();
    if (sqlite3_changes(_db) > 0) return;

    // Room for the new entry: the least recently used go (more than one only if the maximum
    // was lowered by hand in the file).
    Statement evict(*this,
                    "DELETE FROM GXTextEntryHistoryItem WHERE id IN (SELECT id FROM GXTextEntryHistoryItem WHERE client = ?1"
                    " ORDER BY lastUsedDate, useCount LIMIT MAX(0, (SELECT COUNT(*) FROM GXTextEntryHistoryItem WHERE client = ?1)"
                    " - (SELECT maxNumHistoryItems FROM GXTextEntryHistoryClient WHERE id = ?1) + 1))");
    // With a maximum of 5 and 5 entries, 5 - 5 + 1 removes one; with 3 entries the sum is -1 and
    // MAX makes it 0. That matters because SQLite takes a negative LIMIT as no limit and would
    // delete them all.
    evict.bind(record).run();
    Statement insert(*this, "INSERT INTO GXTextEntryHistoryItem (historyItemString, lastUsedDate, useCount, client)"
                            " VALUES (?, ?, ?, ?)");
    if (!insert.bind(text).bind(now).bind(_useCounter).bind(record).run())
        _KRXLog(3, kKRXSystemLog, "Unable to add new history item %@ to our MOC", text);
}

void GXTextEntryHistory::finishChange(const std::vector<std::string>& clients,
                                      const std::vector<std::string>& behaviors) {
    // The notification comes last, so an observer that asks for the same lists is answered from
    // the rebuilt cache.
    commit();
    rebuildCache(clients, behaviors);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXTextEntryHistoryDidChange, this);
}

void GXTextEntryHistory::setHistoryItem(const std::string& text, const std::vector<std::string>& clients,
                                        const std::vector<std::string>& behaviors) {
    if (clients.empty() || behaviors.empty() || text.empty()) return;
    // The closure holds copies of its arguments because it may wait in _unsaved long after this
    // call has returned.
    change(clients, behaviors, [this, text, clients, behaviors] {
        for (int64_t record : matchingClientRecords(clients, behaviors)) addToClientRecord(record, text);
    });
}

void GXTextEntryHistory::deleteHistoryItem(const std::string& text, const std::vector<std::string>& clients,
                                           const std::vector<std::string>& behaviors) {
    if (clients.empty() || behaviors.empty()) return;
    change(clients, behaviors, [this, text, clients, behaviors] {
        for (int64_t record : matchingClientRecords(clients, behaviors)) {
            Statement remove(*this, "DELETE FROM GXTextEntryHistoryItem WHERE client = ? AND historyItemString = ?");
            remove.bind(record).bind(text).run();
        }
    });
}

void GXTextEntryHistory::deleteAllHistoryItemsForClientsTextEntryBehaviors(const std::vector<std::string>& clients,
                                                                           const std::vector<std::string>& behaviors) {
    if (clients.empty() || behaviors.empty()) return;
    change(clients, behaviors, [this, clients, behaviors] {
        for (int64_t record : matchingClientRecords(clients, behaviors)) {
            // Only the entries go; the client record stays, so the client remains registered with
            // its maximum.
            Statement remove(*this, "DELETE FROM GXTextEntryHistoryItem WHERE client = ?");
            remove.bind(record).run();
        }
    });
}

void GXTextEntryHistory::deleteAllHistoryItemsForClients(const std::vector<std::string>& clients) {
    if (clients.empty()) return;
    // The marker covers all behaviours, and the cache is afterwards built for this list too, so a
    // query for one named behaviour builds it again.
    const std::vector<std::string> everyBehavior{kGXTextEntryHistoryAllBehaviors};
    change(clients, everyBehavior, [this, clients, everyBehavior] {
        for (int64_t record : matchingClientRecords(clients, everyBehavior)) {
            Statement remove(*this, "DELETE FROM GXTextEntryHistoryItem WHERE client = ?");
            remove.bind(record).run();
        }
    });
}

bool GXTextEntryHistory::cacheIsValidFor(const std::vector<std::string>& clients,
                                         const std::vector<std::string>& behaviors) const {
    if (!_cacheValid) return false;
    const bool allClients = startsWithMarker(clients, kGXTextEntryHistoryAllClients);
    const bool allBehaviors = startsWithMarker(behaviors, kGXTextEntryHistoryAllBehaviors);
    if (allBehaviors != _allBehaviorsCached || allClients != _allClientsCached) return false;
    // Lists are compared in order, so {a, b} after {b, a} is a miss. Behind a marker the rest of
    // the list does not matter.
    if (!allBehaviors && behaviors != _behaviorIdentifiers) return false;
    if (!allClients && clients != _clientIdentifiers) return false;
    return true;
}

void GXTextEntryHistory::rebuildCache(const std::vector<std::string>& clients,
                                      const std::vector<std::string>& behaviors) {
    // Set before the query, so that an answer of null is cached as well and asking again for an
    // unknown client runs no SQL.
    _cacheValid = true;
    _allClientsCached = startsWithMarker(clients, kGXTextEntryHistoryAllClients);
    _allBehaviorsCached = startsWithMarker(behaviors, kGXTextEntryHistoryAllBehaviors);
    _clientIdentifiers = clients;
    _behaviorIdentifiers = behaviors;
    // Only the cache's own reference is dropped; a caller that still holds the earlier answer
    // keeps its list unchanged.
    _historyItemStringsCache.reset();
    if (clients.empty() || behaviors.empty() || !database()) return;

    const auto records = matchingClientRecords(clients, behaviors);
    // No matching record leaves null, whereas a registered client without entries gets an empty
    // list.
    if (records.empty()) return;
    // One text may be stored under several records and is given once, at its latest use: "tea"
    // used at 10 and 30 comes before "milk" used at 20.
    std::string sql = "SELECT historyItemString FROM GXTextEntryHistoryItem WHERE client IN (" +
                      placeholders(records.size()) +
                      ") GROUP BY historyItemString ORDER BY MAX(lastUsedDate) DESC, MAX(useCount) DESC";
    Statement query(*this, sql);
    for (int64_t record : records) query.bind(record);
    std::vector<std::string> strings;
    while (query.step()) strings.push_back(query.text(0));
    _historyItemStringsCache = std::make_shared<const std::vector<std::string>>(std::move(strings));
}

GXTextEntryHistory::Answer GXTextEntryHistory::historyForClients(const std::vector<std::string>& clients,
                                                                              const std::vector<std::string>& behaviors) {
    if (clients.empty() || behaviors.empty()) return nullptr;
    if (!cacheIsValidFor(clients, behaviors)) rebuildCache(clients, behaviors);
    return _historyItemStringsCache;
}

// The path is given whether or not the store has been opened or its file exists yet.
void GXTextEntryHistory::addPathsToSaveTo(std::set<std::string>& paths) { paths.insert(storeFilePath()); }
