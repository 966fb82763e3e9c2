/*
 * Helpers for tests of KRXKeyValueStore that turn its completion handlers into return values and
 * reach its database from outside. readKeys, writeValues and waitForBlock start asynchronous work,
 * then block the calling thread until the handler fulfils a promise or kPatience runs out.
 * sqliteTool and insertRow open a database by path, apart from the store's own connection. The
 * reply builders put together service answers, which scriptReplies hands to a store by route.
 */
#pragma once

#include "platform/base/Strings.h"
#include "platform/services/KRXLog.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace kvstest {

// What the sqlite3 tool prints for `sql` run against `path`.
inline std::string sqliteTool(const std::string& path, const std::string& sql) {
    // The shell gets the SQL between double quotes, so text literals in it take single quotes.
    // Error messages join the output, so a failed statement returns its message. The timeout waits
    // up to ten seconds for a lock.
    std::string command = "sqlite3 -cmd '.timeout 10000' '" + path + "' \"" + sql + "\" 2>&1";
    std::string output;
    // If the pipe cannot be opened the answer is empty, just as for a query without rows.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// Writes one row as another program would, so that a test chooses its exact bytes.
inline void insertRow(const std::string& path, const std::string& key, const pf::Bytes& value,
                      const std::string& version, bool dirty) {
    sqlite3* db = nullptr;
    // A failed ASSERT leaves this function, not the calling test, and requires a void return type.
    // The cache table has to exist already: opening a new path succeeds, but preparing the INSERT
    // then fails.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO cache (key, value, version, dirty) VALUES (?, ?, ?, ?)",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    // SQLITE_TRANSIENT makes SQLite copy the data, and -1 reads a text up to its null byte. The
    // value is bound with its exact size, so it may hold null bytes.
    sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(statement, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 3, version.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 4, dirty ? 1 : 0);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

struct ReadResult {
    pf::Value objects;
    std::set<std::string> newKeys;
    std::set<std::string> unreadableKeys;
};

// A guard against a lost completion, not a measure of speed.
constexpr auto kPatience = std::chrono::seconds(60);

inline ReadResult readKeys(KRXKeyValueStore& store, const std::vector<std::string>& keys, int option,
                           KRXKeyValueStore::ConflictResolver resolver = nullptr) {
    // Shared with the handler: after a timeout this function returns, and a late handler still
    // finds a live promise. The handler may run once, as a second set_value throws.
    auto promise = std::make_shared<std::promise<ReadResult>>();
    auto future = promise->get_future();
    store.objectsForKeysOptionWithConflictResolverCompletionHandler(
        keys, option, std::move(resolver),
        [promise](pf::Value objects, std::set<std::string> newKeys, std::set<std::string> unreadable) {
            promise->set_value({objects, newKeys, unreadable});
        });
    // ADD_FAILURE lets the test go on, so the caller gets an empty result beside the recorded
    // failure.
    if (future.wait_for(kPatience) != std::future_status::ready) {
        ADD_FAILURE() << "the read never completed";
        return {};
    }
    return future.get();
}

// Waits as readKeys does. An empty set can mean a timeout as well as a completed write; the
// recorded failure tells them apart.
inline std::set<std::string> writeValues(KRXKeyValueStore& store, const std::vector<pf::Value>& values,
                                         const std::vector<std::string>& keys,
                                         KRXKeyValueStore::ConflictResolver resolver = nullptr) {
    auto promise = std::make_shared<std::promise<std::set<std::string>>>();
    auto future = promise->get_future();
    store.setObjectsForKeysWithConflictResolverCompletionHandler(
        values, keys, std::move(resolver), [promise](std::set<std::string> resolved) { promise->set_value(resolved); });
    if (future.wait_for(kPatience) != std::future_status::ready) {
        ADD_FAILURE() << "the write never completed";
        return {};
    }
    return future.get();
}

// start gets a callback that it must call or pass on. Its own return does not end the wait.
template <typename Start> void waitForBlock(Start start) {
    auto promise = std::make_shared<std::promise<void>>();
    auto future = promise->get_future();
    start([promise] { promise->set_value(); });
    if (future.wait_for(kPatience) != std::future_status::ready) ADD_FAILURE() << "the block never ran";
}

// Keeps every log line a test causes.
class LogCapture {
public:
    // The sink holds a pointer to this object, so the object must stay in place while capturing;
    // its mutex already rules out copies. The lock lets lines arrive on another thread while
    // contains() reads.
    LogCapture() {
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard lock(_mutex);
            _lines.push_back(line.message);
        });
    }
    // Clears the sink while the members still exist. An earlier sink is not brought back, so two
    // captures should not overlap.
    ~LogCapture() { KRXLogSetTestSink(nullptr); }
    bool contains(const std::string& text) {
        std::lock_guard lock(_mutex);
        for (const auto& line : _lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _lines;
};

// Replies of the stand-in key-value service.
inline std::string value64(const pf::Value& value) {
    // Uses the store's own encoding. The result is dereferenced at once, so pass a value that the
    // store can encode.
    return pf::base64Encode(*KRXKeyValueStore::encodeValue(value, false, nullptr));
}
inline pf::Value taken(const std::string& key, pf::Value version) {
    return pf::Value::dictionary({{"key", key}, {"version", std::move(version)}});
}
// Unlike taken(), this entry carries the other side's value, encoded under value64.
inline pf::Value conflict(const std::string& key, const std::string& version, const pf::Value& theirs) {
    return pf::Value::dictionary({{"key", key}, {"version", version}, {"value64", value64(theirs)}});
}
inline pf::Value reply(std::vector<pf::Value> values) {
    pf::Value list = pf::Value::array();
    for (auto& v : values) list.append(std::move(v));
    return pf::Value::dictionary({{"values", list}});
}
// One scripted reply per request to `route`, in turn; the last repeats.
template <typename Store>
void scriptReplies(Store& store, pf::Value& scripted, const char* route, std::vector<pf::Value> answers) {
    // Replaces the list for this route and leaves the other routes in scripted as they are, so use
    // the same scripted value across calls to build up several routes.
    pf::Value list = pf::Value::array();
    for (auto& answer : answers) list.append(std::move(answer));
    scripted.setObjectForKey(list, route);
    store.setScript(scripted);
}

inline std::string storeDirectory() { return ourApplicationSupportPath() + "/kvstore"; }
// The file is named by the domain alone, without an extension.
inline std::string storeFile(const std::string& domain = "com.zelto.vimmera") {
    return storeDirectory() + "/" + domain;
}

}  // namespace kvstest
