/*
 * Records message identifiers in a one-column SQLite table and looks them up there. Nothing is
 * opened at construction: the first lookup or insert calls _objectContext(), which makes the
 * folder, file and table where needed and caches the handle in _db. Later calls on the queue reuse
 * that handle until closeForTesting() drops it. Lookups block the caller for their answer, while
 * inserts are queued and keep the object alive until they have run.
 */
#include "system/messages/KRXMessagesDB.h"

#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <sqlite3.h>

#include <mutex>

namespace {

// Both statements do nothing when their object exists, so the schema can run at every opening. The
// unique index is what lets INSERT OR IGNORE recognise a duplicate.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS KRXMessageEntity (identifier TEXT NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS KRXMessageEntityIdentifier ON KRXMessageEntity (identifier);";

std::string parentFolder(const std::string& path) {
    // "/a/b/messages.db" gives "/a/b"; a bare "messages.db" gives ".", the current folder.
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// One prepared statement with its text bound; finalised when it goes.
struct Statement {
    Statement(sqlite3* db, const char* sql, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the
        // constructor. If preparing fails, stmt stays null, which callers must test before
        // stepping; finalising null is harmless.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK)
            sqlite3_bind_text(stmt, 1, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* stmt = nullptr;
};

}  // namespace

pf::Ref<KRXMessagesDB> KRXMessagesDB::sharedDB() {
    static pf::Ref<KRXMessagesDB>& db = pf::neverDestroyed(pf::make<KRXMessagesDB>(std::string()));
    return db;
}

KRXMessagesDB::KRXMessagesDB(std::string path)
    : _coreDataQueue(pf::DispatchQueue::serial("KRXMessagesDBQueue")), _path(std::move(path)) {}

KRXMessagesDB::~KRXMessagesDB() {
    // No queued insert can still be using the handle here, since each one holds a reference to
    // this object.
    if (_db) sqlite3_close_v2(_db);
}

std::string KRXMessagesDB::storePath() { return ourApplicationSupportPath() + "/messages.db"; }

sqlite3* KRXMessagesDB::_objectContext() {
    if (_db) return _db;
    const std::string path = _path.empty() ? storePath() : _path;
    if (!pf::fileExists(path)) {
        pf::Ref<pf::Error> error;
        if (!pf::createDirectory(parentFolder(path), true, &error)) {
            _KRXLog(3, kKRXSystemLog, "Couldn't create messages directory %@", error);
            return nullptr;
        }
    }
    sqlite3* db = nullptr;
    // SQLITE_OPEN_NOFOLLOW makes the opening fail when the path is a symbolic link.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails. It carries the error text and
        // must still be closed; without one, the text comes from the result code.
        _KRXLog(3, kKRXSystemLog, "Error while creating persistent store for messages. %@",
                db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Cached only after the schema has run, so a non-null _db means that the table exists.
    _db = db;
    return _db;
}

bool KRXMessagesDB::hasDisplayedMessageWithID(const std::optional<std::string>& identifier) {
    if (!identifier) return true;
    // Starts as true so that each failure path below answers "displayed"; only a query that
    // finishes without a row turns it to false.
    bool displayed = true;
    _coreDataQueue->sync([&] {
        sqlite3* db = _objectContext();
        if (!db) {
            _KRXLog(3, kKRXSystemLog, "Error executing KRXMessageEntity fetch. %@", "the store could not be opened");
            return;
        }
        Statement query(db, "SELECT 1 FROM KRXMessageEntity WHERE identifier = ?1 LIMIT 1", *identifier);
        int rc = query.stmt ? sqlite3_step(query.stmt) : SQLITE_ERROR;
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            displayed = rc == SQLITE_ROW;
            return;
        }
        _KRXLog(3, kKRXSystemLog, "Error executing KRXMessageEntity fetch. %@", std::string(sqlite3_errmsg(db)));
    });
    return displayed;
}

void KRXMessagesDB::markMessageAsDisplayedWithID(const std::optional<std::string>& identifier) {
    if (!identifier) return;
    // The record is written even when the caller lets go of the store at once.
    pf::Ref<KRXMessagesDB> keep(this);
    _coreDataQueue->async([keep, identifier = *identifier] {
        sqlite3* db = keep->_objectContext();
        if (!db) {
            _KRXLog(3, kKRXSystemLog, "Failed to save message with identifier %@. %@", identifier,
                    "the store could not be opened");
            return;
        }
        // One record per identifier: marking again keeps the one there is.
        Statement insert(db, "INSERT OR IGNORE INTO KRXMessageEntity (identifier) VALUES (?1)", identifier);
        // An ignored duplicate also ends in SQLITE_DONE, so marking a message twice logs no error.
        if (!insert.stmt || sqlite3_step(insert.stmt) != SQLITE_DONE)
            _KRXLog(3, kKRXSystemLog, "Failed to save message with identifier %@. %@", identifier,
                    std::string(sqlite3_errmsg(db)));
    });
}

void KRXMessagesDB::addPathsToSaveTo(std::set<std::string>& paths) { paths.insert(_path.empty() ? storePath() : _path); }

void KRXMessagesDB::closeForTesting() {
    _coreDataQueue->sync([this] {
        if (_db) sqlite3_close_v2(_db);
        // Without the null, _objectContext() would go on returning the closed handle.
        _db = nullptr;
    });
}
