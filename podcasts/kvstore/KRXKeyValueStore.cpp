/*
 * Keeps property-list values by key in an SQLite file and reconciles them with a remote key-value
 * service. A write is encoded, paired with the version stored for its key and sent; its row is
 * saved once the reply is in, clean if the service took it and dirty if not. A read with option 0
 * answers from the file, while another option first sends the dirty rows and then asks the service
 * for values. Rows are read and written on the serial _dbQueue, replies are handled on a global
 * queue, and _puts lets one send run at a time.
 */
#include "podcasts/kvstore/KRXKeyValueStore.h"

#include "platform/base/Check.h"
#include "platform/base/Date.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"
#include "podcasts/kvstore/KRXLumoraKeyValueStoreAPI.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <sqlite3.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <future>
#include <map>
#include <mutex>

namespace {

constexpr const char* kLog = "GXLog";
// Also the file name of the default store's database, so another value would open a different file
// and leave the present rows behind.
constexpr const char* kDefaultDomain = "com.zelto.vimmera";
constexpr const char* kQueueLabel = "KRXLumoraKeyValueStore-dbQueue";
// A conflict that is still open after this many requests stays dirty for the next read.
constexpr int kMaximumPutPasses = 3;
// What a gzip member may grow to when inflated; a larger one is not a value of ours.
constexpr size_t kMaximumInflatedLength = 32 * 1024 * 1024;

template <typename... Args> void logLine(std::string_view format, const Args&... args) {
    _KRXForceLog(5, kLog, format, args...);
}

// Compresses in a single deflate call. That works because deflateBound gives the worst-case size
// for the input, so Z_FINISH can end the stream without a second buffer; a result other than
// Z_STREAM_END gives nullopt. The window argument 15 + 16 asks zlib for a gzip header and trailer
// around a 32 KB window, the format gunzipBytes expects.
std::optional<pf::Bytes> gzipBytes(const pf::Bytes& input) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    pf::Bytes output(deflateBound(&stream, input.size()) + 32);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = deflate(&stream, Z_FINISH);
    // Cuts the buffer from the estimated bound down to the bytes written, read from the stream
    // before it is ended.
    output.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return output;
}

// Inflates 16384 bytes at a time, since the final size isn't known beforehand. Only a stream that
// reaches its end mark is returned; a truncated, damaged or oversized one gives nullopt and not
// the part inflated so far. A value of 40000 bytes takes rounds of 16384, 16384 and 7232 bytes.
std::optional<pf::Bytes> gunzipBytes(const pf::Bytes& input) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return std::nullopt;
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    pf::Bytes output;
    uint8_t chunk[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) break;
        output.insert(output.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        // Checked after each chunk, so the output passes the limit by no more than 16384 bytes
        // before the loop stops. It also overrides Z_STREAM_END, so a value that ends just past
        // the limit is refused as well.
        if (output.size() > kMaximumInflatedLength) result = Z_DATA_ERROR;
        // Input used up with room left in the chunk means the stream was cut short. A full chunk
        // is different: zlib may still hold output, so the loop goes round again.
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) result = Z_BUF_ERROR;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return output;
}

// SQLite's datetime() reads this as the same UTC instant.
std::string sqliteDateText(pf::Date date) {
    // The cast drops fractions, so 90.9 seconds gives a time of 00:01:30. The layout matches
    // CURRENT_TIMESTAMP, which fills lastupdated, so comparing the two as text also orders them by
    // time.
    const time_t seconds = static_cast<time_t>(date.timeIntervalSince1970());
    struct tm parts {};
    gmtime_r(&seconds, &parts);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// Ready comes with an open connection. Recreate has initWithDomainAtDirectoryPath delete the file,
// rows included, and open it once more; Failed leaves the file as it is.
enum class OpenResult { Ready, Recreate, Failed };

// Only a file that is not a database, is corrupt, or holds another layout is ours to replace; a
// busy or unreadable one keeps its rows (they may hold values the service never took).
bool isForeignFileError(int code) {
    // The low byte of a SQLite result is its primary code, with any detail above it:
    // SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff is 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Sets the connection only when it returns Ready, and closes its own handle on the other paths, so
// the caller may delete the file after Recreate. One query on the schema table tells a current
// layout, a foreign one and a new file apart.
OpenResult openDatabase(const std::string& directory, const std::string& path, sqlite3** connection) {
    *connection = nullptr;
    pf::Ref<pf::Error> error;
    // For /a/b/kvstore this is /a/b. It has to exist first, and only the last folder is made
    // through createPrivateDirectory.
    const std::string parent = directory.substr(0, directory.rfind('/'));
    if (!pf::createDirectory(parent, true, &error) || !pf::createPrivateDirectory(directory, &error)) {
        logLine("Couldn't create folder %@ for SQLite database. %@", directory, error);
        return OpenResult::Failed;
    }
    // Made here, not by SQLite, so that it is only ours to read and no link is followed to it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat info {};
    // The mode given to open applies only to a file it creates, so fchmod also narrows one that
    // was already there. The checks go through the descriptor and not the path, so they concern
    // the very file that was opened.
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fchmod(fd, 0600) != 0) {
        logLine("Can't open SQLite database. %d", SQLITE_CANTOPEN);
        if (fd >= 0) ::close(fd);
        return OpenResult::Failed;
    }
    ::close(fd);

    sqlite3* db = nullptr;
    // The file may have been created empty just above, which SQLite takes as a new database
    // without tables.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc != SQLITE_OK) {
        logLine("Can't open SQLite database. %d", rc);
        // SQLite can hand back a handle even when opening fails, and that handle must still be
        // closed.
        if (db) sqlite3_close_v2(db);
        return isForeignFileError(rc) ? OpenResult::Recreate : OpenResult::Failed;
    }
    // With extended codes off, the later comparisons with SQLITE_ERROR see plain primary codes.
    sqlite3_extended_result_codes(db, 0);

    char** table = nullptr;
    int rows = 0, columns = 0;
    char* message = nullptr;
    // Also the test for a new file: without the table the query fails with SQLITE_ERROR, and
    // control goes on to the creation steps.
    rc = sqlite3_get_table(db, "SELECT version FROM schema", &table, &rows, &columns, &message);
    if (rc == SQLITE_OK) {
        // sqlite3_get_table puts the column names first, so with one column table[0] is the
        // heading and table[1], that is table[columns], is the value in the first row. The text 2
        // must match the number inserted further down. Changing both makes existing files count as
        // foreign, and they are then deleted together with their dirty rows.
        const bool ready = rows >= 1 && columns >= 1 && table[columns] && std::string(table[columns]) == "2";
        sqlite3_free_table(table);
        if (ready) {
            *connection = db;
            return OpenResult::Ready;
        }
        // A schema of another version: its tables are not ours to read.
        sqlite3_close_v2(db);
        return OpenResult::Recreate;
    }
    logLine("Couldn't lookup schema version. %s", message ? message : "");
    sqlite3_free(message);
    if (rc != SQLITE_ERROR) {
        // Busy, locked, I/O: the file may be fine and hold dirty rows.
        sqlite3_close_v2(db);
        return isForeignFileError(rc) ? OpenResult::Recreate : OpenResult::Failed;
    }

    struct Step {
        const char* sql;
        const char* failure;
    };
    static const Step steps[] = {
        {"CREATE TABLE schema (version INTEGER NOT NULL)", "Couldn't create schema table. %s"},
        {"INSERT INTO schema (version) VALUES (2)", "Couldn't insert version into schema. %s"},
        {"CREATE TABLE cache (key TEXT PRIMARY KEY, value BLOB, version TEXT, dirty BOOLEAN NOT NULL DEFAULT 1, "
         "lastupdated DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP)",
         "Couldn't create cache table. %s"},
    };
    // The steps run in order and the first failure ends the attempt. A full disk, for instance,
    // gives Failed, so the file stays for a later try.
    for (const auto& step : steps) {
        rc = sqlite3_exec(db, step.sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            logLine(step.failure, message ? message : "");
            sqlite3_free(message);
            sqlite3_close_v2(db);
            // A table already there means a layout that is not ours.
            return rc == SQLITE_ERROR || isForeignFileError(rc) ? OpenResult::Recreate : OpenResult::Failed;
        }
    }
    *connection = db;
    return OpenResult::Ready;
}

// Turns the service's version into the text kept in the version column: the string 7, the integer
// 7 and the real 7.0 all become 7. A missing version or one of another type gives an empty string,
// which the put reply handler treats as an entry it can't store.
std::string versionText(const pf::Value& version) {
    if (version.isString()) return version.stringValue();
    if (version.isInteger()) return std::to_string(version.intValue());
    if (version.isReal()) return pf::format("%.0f", version.doubleValue());
    return {};
}

// Rows to write after a reply, in the order they came.
struct RowBatch {
    std::vector<pf::Bytes> values;
    std::vector<std::string> versions;
    std::vector<std::string> keys;
    // Appends to the three vectors together, so that index i means the same row in each.
    // _dbSetDataValues refuses a batch whose lengths differ.
    void add(const std::string& key, const std::string& version, const pf::Bytes& value) {
        keys.push_back(key);
        versions.push_back(version);
        values.push_back(value);
    }
};

}  // namespace

// Settles a conflict in favour of the local value, whatever the service holds. _putItemsToKVS also
// falls back on it when the caller gives no resolver.
const KRXKeyValueStore::ConflictResolver kKRXConflictResolverAcceptYours =
    [](const std::string&, const pf::Value& yours, const pf::Value&) { return yours; };

// Takes over the connection, which the destructor closes. With neither connection nor queue the
// object is fit only for work on the path, such as deleteStoreCacheFile.
KRXKeyValueStore::KRXKeyValueStore(std::string domain, std::string directory, sqlite3* db,
                                   pf::Ref<pf::DispatchQueue> queue)
    : _domain(std::move(domain)), _directory(std::move(directory)), _db(db), _dbQueue(std::move(queue)),
      _puts(pf::make<KRXOneAtATime>()) {}

KRXKeyValueStore::~KRXKeyValueStore() {
    // Blocks that use the connection hold a Ref to the store, so this runs only after the last of
    // them has let go.
    if (_db) sqlite3_close_v2(_db);
}

// The first call opens the store, and call_once makes concurrent callers wait for it. The
// reference is leaked so that the store lives as long as the process. If opening fails, store
// stays null and later calls return null without another try.
pf::Ref<KRXKeyValueStore> KRXKeyValueStore::defaultStore() {
    static std::once_flag once;
    static KRXKeyValueStore* store = nullptr;
    std::call_once(once, [] {
        if (auto made = initWithDomain(kDefaultDomain)) store = made.leakRef();
    });
    return pf::Ref<KRXKeyValueStore>(store);
}

std::string KRXKeyValueStore::databaseDirectoryNamed(const std::string& component) {
    return pf::childPath(ourApplicationSupportPath(), component);
}

// The component must stay the one initWithDomain passes, or the two would name different folders.
std::string KRXKeyValueStore::_databaseDirectory() { return databaseDirectoryNamed("kvstore"); }

// The name becomes a path component. Refusing slashes and a leading dot keeps it inside its
// folder: both a/b and .. fail, while a.b passes. With -journal appended, the longest name of 200
// bytes grows to 208, still within the usual file name limit of 255.
bool KRXKeyValueStore::isValidDomain(const std::string& domain) {
    if (domain.empty() || domain.size() > 200 || domain[0] == '.') return false;
    for (char c : domain) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '-' || c == '_';
        if (!allowed) return false;
    }
    return true;
}

pf::Ref<KRXKeyValueStore> KRXKeyValueStore::initWithDomain(const std::string& domain) {
    return initWithDomainDirectory(domain, "kvstore");
}

pf::Ref<KRXKeyValueStore> KRXKeyValueStore::initWithDomainDirectory(const std::string& domain,
                                                                    const std::string& directoryComponent) {
    // The folder component is held to the same rule as the domain, since it too is appended to a
    // path.
    if (!isValidDomain(domain) || !isValidDomain(directoryComponent)) {
        logLine("Refusing key value store domain %@.", domain);
        return nullptr;
    }
    return initWithDomainAtDirectoryPath(domain, databaseDirectoryNamed(directoryComponent));
}

pf::Ref<KRXKeyValueStore> KRXKeyValueStore::initWithDomainAtDirectoryPath(const std::string& domain,
                                                                         const std::string& directory) {
    // Only the domain has to be a plain name here; the directory is a whole path, so slashes are
    // expected in it.
    if (!isValidDomain(domain)) {
        logLine("Refusing key value store domain %@.", domain);
        return nullptr;
    }
    if (directory.empty()) return nullptr;
    const std::string path = directory + "/" + domain;

    sqlite3* db = nullptr;
    OpenResult result = openDatabase(directory, path, &db);
    // One retry only: if the second attempt doesn't give Ready either, the caller gets null. The
    // short-lived store made here has no connection or queue and just lends its path to the
    // deletion. openDatabase has already closed its handle by then, so the file isn't in use by
    // this call.
    if (result == OpenResult::Recreate) {
        logLine("Failure trying to open database. Removing file and trying again");
        auto removed = pf::make<KRXKeyValueStore>(domain, directory, nullptr, nullptr)->deleteStoreCacheFile();
        if (removed) result = openDatabase(directory, path, &db);
    }
    if (result != OpenResult::Ready || !db) {
        logLine("Still unable to open database file. Giving up.");
        return nullptr;
    }
    return pf::make<KRXKeyValueStore>(domain, directory, db, pf::DispatchQueue::serial(kQueueLabel));
}

std::string KRXKeyValueStore::_databasePath() const { return _directory + "/" + _domain; }

// A file that isn't there counts as deleted. False is returned only when the database file itself
// can't be removed, and the caller then doesn't reopen it. No connection to the file should be
// open, since SQLite would go on working with the removed one.
bool KRXKeyValueStore::deleteStoreCacheFile() {
    const std::string path = _databasePath();
    if (!pf::attributesOfItem(path)) return true;
    pf::Ref<pf::Error> error;
    if (!pf::removeItem(path, &error)) {
        logLine("Unable to remove database file %@. %@", path, error);
        return false;
    }
    // A journal left beside the old file would be played into the new one.
    if (pf::attributesOfItem(path + "-journal")) (void)pf::removeItem(path + "-journal");
    return true;
}

void KRXKeyValueStore::addPathsToSaveTo(std::set<std::string>& paths) {
    // Being a set, it takes a folder shared by several stores once.
    if (!_directory.empty()) paths.insert(_directory);
}

// MARK: - Value encoding

std::optional<pf::Bytes> KRXKeyValueStore::encodeValue(const pf::Value& value, bool compress,
                                                       pf::Ref<pf::Error>* error) {
    // Only the property list step fills in the error. If compression fails, the result is nullopt
    // and the error is left as it was.
    auto plist = pf::dataWithPropertyList(value, pf::PropertyListFormat::Binary, error);
    if (!plist || !compress) return plist;
    return gzipBytes(*plist);
}

// Tries the bytes as a plain property list first and inflates them only if that fails as corrupt.
// Nothing in a row says whether it was compressed, so this is what lets both kinds be read after
// _usesCompression changes, and values from the service too. If inflating fails, the caller gets
// the error of the first attempt; a null value is the sign of failure.
pf::Value KRXKeyValueStore::decodeValue(const pf::Bytes& bytes, pf::Ref<pf::Error>* error) {
    pf::Ref<pf::Error> readError;
    pf::Value value = pf::propertyListWithData(bytes, &readError);
    if (!value.isNull()) return value;
    if (!readError || readError->code() != pf::kPFPropertyListReadCorruptError) {
        if (error) *error = readError;
        return {};
    }
    auto inflated = gunzipBytes(bytes);
    if (!inflated) {
        if (error) *error = readError;
        return {};
    }
    return pf::propertyListWithData(*inflated, error);
}

// MARK: - Queue

void KRXKeyValueStore::onQueue(std::function<void()> block) {
    // Already on the queue, the block runs at once, before the rest of the caller's code;
    // otherwise it is queued and the caller goes on. Since the queue is serial, two blocks never
    // use the connection together. Callers can't count on the work being finished when this
    // returns.
    if (pf::DispatchQueue::current() == _dbQueue.get()) {
        block();
        return;
    }
    _dbQueue->async(std::move(block));
}

// MARK: - Writing

void KRXKeyValueStore::setObjectForKey(const pf::Value& value, const std::string& key) {
    setObjectsForKeys({value}, {key});
}

void KRXKeyValueStore::setObjectsForKeys(const std::vector<pf::Value>& values, const std::vector<std::string>& keys) {
    // Nobody is told the outcome. With no resolver, a conflict is settled for the local value.
    setObjectsForKeysWithConflictResolverCompletionHandler(values, keys, nullptr, nullptr);
}

void KRXKeyValueStore::setObjectForKeyWithConflictResolverCompletionHandler(const pf::Value& value,
                                                                            const std::string& key,
                                                                            ConflictResolver resolver,
                                                                            SetCompletion completion) {
    setObjectsForKeysWithConflictResolverCompletionHandler({value}, {key}, std::move(resolver), std::move(completion));
}

void KRXKeyValueStore::setObjectsForKeysWithConflictResolverCompletionHandler(const std::vector<pf::Value>& values,
                                                                              const std::vector<std::string>& keys,
                                                                              ConflictResolver resolver,
                                                                              SetCompletion completion) {
    _setObjects(values, keys, std::move(resolver), std::move(completion));
}

// Encodes the values, looks up the version each key is based on, and hands both to the put queue.
// Nothing is written to the file here: a value becomes a row only when the service has replied or
// the request has failed, so until then a read of the key still finds the old one.
void KRXKeyValueStore::_setObjects(const std::vector<pf::Value>& values, const std::vector<std::string>& keys,
                                   ConflictResolver resolver, SetCompletion completion) {
    // Runs on the caller's thread before the call returns. The set names keys whose conflict was
    // settled, so an empty one says nothing about whether the values were stored. It refers to the
    // completion by reference, so it must not be used once that has been moved into the block
    // below.
    auto abandon = [&completion] {
        if (completion) completion({});
    };
    if (values.size() != keys.size()) {
        logLine("BUG: counts don't match. %ld, %ld, %ld", (long)values.size(), (long)values.size(), (long)keys.size());
        abandon();
        return;
    }
    std::vector<pf::Bytes> encoded;
    // The whole batch is encoded before anything is sent, so one value that can't be encoded or is
    // too long drops them all and never leaves half a batch stored.
    for (size_t i = 0; i < values.size(); ++i) {
        pf::Ref<pf::Error> error;
        auto bytes = encodeValue(values[i], _usesCompression, &error);
        if (!bytes) {
            logLine("Cannot convert value to property list. %@", error);
            logLine("Error serializing object - aborting _setObjects:");
            abandon();
            return;
        }
        // Readers refuse a row this big, so storing it would only hide the key from everyone.
        if (bytes->size() > kMaximumValueLength) {
            logLine("Cannot store value for key %@: %lu bytes", keys[i], (unsigned long)bytes->size());
            abandon();
            return;
        }
        encoded.push_back(std::move(*bytes));
    }
    pf::Ref<KRXKeyValueStore> self(this);
    _dbVersionsForKeys(keys, [self, encoded = std::move(encoded), keys, resolver = std::move(resolver),
                              completion = std::move(completion)](std::optional<std::vector<std::string>> versions) {
        PutItems items;
        // On a mismatch the list stays empty but is still passed on, because an empty put ends in
        // the completion and the caller isn't left waiting.
        if (!versions || versions->size() != keys.size() || encoded.size() != keys.size()) {
            logLine("BUG: counts don't match. %ld, %ld, %ld", (long)encoded.size(),
                    (long)(versions ? versions->size() : 0), (long)keys.size());
        } else {
            for (size_t i = 0; i < keys.size(); ++i)
                items.push_back(
                    KRXLumoraKeyValueStorePutItem::putItemWithKeyValueBaseVersion(keys[i], encoded[i], (*versions)[i]));
        }
        self->_putItemsToKVS(std::move(items), resolver, [self, completion](std::set<std::string> resolved) {
            if (!completion) return;
            // Behind the writes the replies caused, so that whoever is told finds them in the file.
            self->_dbQueue->async([completion, resolved = std::move(resolved)] {
                // The caller's code runs off the database queue, where a slow completion would
                // hold up other rows and a call to objectForKey would fail its check.
                pf::DispatchQueue::global()->async([completion, resolved] { completion(resolved); });
            });
        });
    });
}

void KRXKeyValueStore::_putItemsToKVS(PutItems items, ConflictResolver resolver, SetCompletion completion) {
    // One write of this store is with the service at a time, each based on the version its caller
    // read. Writes of one box sent together would otherwise contend with each other and use up the
    // passes meant for a conflict with another device, leaving the loser's value only here.
    pf::Ref<KRXKeyValueStore> self(this);
    // The missing resolver is replaced once, here, so that the passes can call it without a test.
    _puts->run([self, items = std::move(items), resolver = resolver ? std::move(resolver) : kKRXConflictResolverAcceptYours,
                completion = std::move(completion)](std::function<void()> done) {
        self->_internalPutItemsToKVS(items, {}, 1, resolver, [completion, done](std::set<std::string> resolved) {
            // done() lets the next put start, so it must be reached on every outcome. An empty
            // batch, a failed request and the last pass all end in this callback.
            if (completion) completion(std::move(resolved));
            done();
        });
    });
}

// Sends one batch and calls itself with what was in conflict. Say key k is sent based on version 1
// and the reply carries version 7 with a value: the resolver merges the two, and pass 2 sends the
// result based on 7. If that reply has version 8 and no value, k is stored clean at 8. With
// kMaximumPutPasses at 3, a conflict in the third reply isn't sent again but stored dirty.
void KRXKeyValueStore::_internalPutItemsToKVS(PutItems items, std::set<std::string> resolvedKeys, int pass,
                                              ConflictResolver resolver, SetCompletion completion) {
    // Where the recursion ends, and also the way out for a read that had no dirty rows to send.
    if (items.empty()) {
        if (completion) completion(resolvedKeys);
        return;
    }
    pf::Ref<KRXKeyValueStore> self(this);
    KRXLumoraKeyValueStoreAPI::putAllRequestDomainQueueHandler(
        items, _domain, pf::DispatchQueue::global(),
        [self, items, resolvedKeys, pass, resolver, completion](pf::Value values) mutable {
            // No reply at all: the values are kept dirty on the versions they were based on, so a
            // later synchronising read sends them again on the same terms. Keys already stored by
            // an earlier pass aren't in items and stay as they are.
            if (values.isNull()) {
                RowBatch dirty;
                for (const auto& item : items) dirty.add(item->key(), item->baseVersion(), item->value());
                self->_dbSetDataValues(std::move(dirty.values), std::move(dirty.versions), std::move(dirty.keys), true);
                if (completion) completion(resolvedKeys);
                return;
            }
            // If a key was sent twice, the later item is the one matched with the reply.
            std::map<std::string, pf::Ref<KRXLumoraKeyValueStorePutItem>> sent;
            for (const auto& item : items) sent[item->key()] = item;
            std::set<std::string> answered;
            RowBatch clean, dirty;
            PutItems nextPass;
            for (const auto& entry : values.arrayValue()) {
                const std::string key = entry["key"].stringValue();
                const std::string version = versionText(entry["version"]);
                auto found = sent.find(key);
                if (!entry["key"].isString() || found == sent.end()) {
                    logLine("BUG: Couldn't find put data for key %@. This is most unexpected.", key);
                    continue;
                }
                const auto& item = found->second;
                // Left out of answered, so the value is saved dirty after the loop. Without a
                // version it can't be stored as synced.
                if (version.empty()) {
                    logLine("BUG: A nil object prevented the storage arrays from being updated %p, %p, %p.",
                            static_cast<const void*>(nullptr), static_cast<const void*>(key.c_str()),
                            static_cast<const void*>(item->value().data()));
                    continue;
                }
                // An entry without a value means ours was taken, and its version is the one to
                // base the next write on. An entry with a value is a conflict, and that value is
                // what the service holds.
                if (!entry["value"].isData()) {
                    answered.insert(key);
                    clean.add(key, version, item->value());
                    continue;
                }
                if (pass >= kMaximumPutPasses) {
                    // Still contested: keep ours for the next synchronising read, based on theirs.
                    answered.insert(key);
                    resolvedKeys.insert(key);
                    dirty.add(key, version, item->value());
                    continue;
                }
                // Either side is null if its bytes can't be decoded, so a resolver has to cope
                // with null.
                const pf::Value yours = decodeValue(item->value(), nullptr);
                const pf::Value theirs = decodeValue(entry["value"].dataValue(), nullptr);
                auto encoded = encodeValue(resolver(key, yours, theirs), self->_usesCompression, nullptr);
                if (!encoded || encoded->size() > kMaximumValueLength) {
                    // Not sent, and not answered: ours stays dirty on the version it was based on,
                    // so the next synchronising read meets the conflict again and merges afresh.
                    logLine("Cannot send the merged value for key %@ (%@); it stays unsynced.", key,
                            std::string(encoded ? "too long" : "not a property list"));
                    continue;
                }
                answered.insert(key);
                resolvedKeys.insert(key);
                // Based on the service's version, since the merged value already takes theirs into
                // account. The merge isn't in the file yet; the next pass writes it, clean or
                // dirty, even if its request fails.
                nextPass.push_back(
                    KRXLumoraKeyValueStorePutItem::putItemWithKeyValueBaseVersion(key, std::move(*encoded), version));
            }
            // A sent value the reply does not mention was not taken.
            for (const auto& item : items)
                if (!answered.count(item->key())) dirty.add(item->key(), item->baseVersion(), item->value());
            // Two calls, because the dirty flag holds for a whole batch.
            if (!clean.keys.empty())
                self->_dbSetDataValues(std::move(clean.values), std::move(clean.versions), std::move(clean.keys), false);
            if (!dirty.keys.empty())
                self->_dbSetDataValues(std::move(dirty.values), std::move(dirty.versions), std::move(dirty.keys), true);
            // Must come after the rows are queued. With no conflicts left it calls the completion
            // directly, and the block _setObjects then queues has to land behind those rows.
            self->_internalPutItemsToKVS(std::move(nextPass), std::move(resolvedKeys), pass + 1, resolver, completion);
        });
}

// MARK: - Reading

void KRXKeyValueStore::objectsForKeysOptionWithConflictResolverCompletionHandler(const std::vector<std::string>& keys,
                                                                                 int option, ConflictResolver resolver,
                                                                                 ObjectsCompletion completion) {
    _objectsForKeys(keys, option, std::move(resolver), std::move(completion));
}

void KRXKeyValueStore::objectsForKeysOptionCompletionHandler(const std::vector<std::string>& keys, int option,
                                                             ObjectsCompletion completion) {
    _objectsForKeys(keys, option, nullptr, std::move(completion));
}

void KRXKeyValueStore::objectForKeyOptionWithConflictResolverCompletionHandler(const std::string& key, int option,
                                                                               ConflictResolver resolver,
                                                                               ObjectCompletion completion) {
    // The second argument of the completion is true only if the value came from the service during
    // this read and could be decoded.
    _objectsForKeys({key}, option, std::move(resolver),
                    [key, completion = std::move(completion)](pf::Value objects, std::set<std::string> newKeys,
                                                              std::set<std::string>) {
                        if (completion) completion(objects[key], newKeys.count(key) > 0);
                    });
}

void KRXKeyValueStore::objectForKeyOptionCompletionHandler(const std::string& key, int option,
                                                           ObjectCompletion completion) {
    objectForKeyOptionWithConflictResolverCompletionHandler(key, option, nullptr, std::move(completion));
}

// Blocks the calling thread until the row has been read. Option 0 limits it to the file, so no
// request is made, and a value just set shows up only when its row has been saved. The promise is
// shared because std::function needs a callable that can be copied.
pf::Value KRXKeyValueStore::objectForKey(const std::string& key) {
    // The answer passes through the database queue on its way back, so waiting for it on that
    // queue would never end.
    PF_CHECK(pf::DispatchQueue::current() != _dbQueue.get());
    auto answer = std::make_shared<std::promise<pf::Value>>();
    auto future = answer->get_future();
    objectForKeyOptionCompletionHandler(key, 0, [answer](pf::Value value, bool) { answer->set_value(value); });
    return future.get();
}

// Reads the encoded values on the database queue and decodes them before they go to the caller.
// Keys without a value are missing from the result, and those whose bytes are too long or can't be
// decoded are named in the third argument. One bad value doesn't spoil the rest.
void KRXKeyValueStore::_objectsForKeys(std::vector<std::string> keys, int option, ConflictResolver resolver,
                                       ObjectsCompletion completion) {
    pf::Ref<KRXKeyValueStore> self(this);
    onQueue([self, keys = std::move(keys), option, resolver = std::move(resolver),
             completion = std::move(completion)] {
        self->_dbDataValuesForKeys(keys, option, resolver, [self, completion](pf::Value dataValues, std::set<std::string> newKeys) {
            pf::Value objects = pf::Value::dictionary();
            std::set<std::string> unreadable;
            for (const auto& [key, bytes] : dataValues.dictionaryValue()) {
                const auto& data = bytes.dataValue();
                // Applies to values fetched from the service as well, as both kinds arrive in the
                // same dictionary.
                if (data.size() > kMaximumValueLength) {
                    _KRXLog(1, kKRXSystemLog, "Property list data for key %@ is too big to deserialize. (%lu)", key,
                            (unsigned long)data.size());
                    unreadable.insert(key);
                    continue;
                }
                pf::Ref<pf::Error> error;
                pf::Value value = decodeValue(data, &error);
                if (value.isNull()) {
                    logLine("Error deserializing object. %@", error);
                    logLine("Error deserializing property list for key %@. Skipping.", key);
                    unreadable.insert(key);
                    continue;
                }
                objects.setObjectForKey(std::move(value), key);
            }
            // Leaves in newKeys only keys that are also in objects.
            for (const auto& key : unreadable) newKeys.erase(key);
            if (!completion) return;
            // Queued behind the rows a fetch has just handed over for saving, then moved to a
            // global queue so that the caller's code doesn't occupy this one.
            self->_dbQueue->async([completion, objects = std::move(objects), newKeys = std::move(newKeys),
                                   unreadable = std::move(unreadable)] {
                pf::DispatchQueue::global()->async(
                    [completion, objects, newKeys, unreadable] { completion(objects, newKeys, unreadable); });
            });
        });
    });
}

// Has to run on the database queue. A key without a row appears in none of the three results, and
// if the statement can't be prepared they are all empty, just as if nothing were stored.
KRXKeyValueStore::LocalRows KRXKeyValueStore::readRows(const std::vector<std::string>& keys) {
    LocalRows rows;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(_db, "SELECT value, version, dirty FROM cache WHERE key = ?", -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        logLine("Error preparing get value statement. %d %s", rc, sqlite3_errmsg(_db));
        return rows;
    }
    for (const auto& key : keys) {
        // One statement serves all the keys, with only the binding changing. SQLITE_TRANSIENT
        // makes SQLite copy the text.
        rc = sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) {
            logLine("Error binding parameter in get value statement. %d", rc);
        } else if ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            // The three columns are taken separately, so a row with a null value can still give
            // its version and its dirty flag. A column of an unexpected type is logged and left
            // out.
            switch (int type = sqlite3_column_type(statement, 0)) {
            case SQLITE_BLOB: {
                // The pointer is valid only until the statement is stepped or reset, so the bytes
                // are copied at once.
                const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, 0));
                const int length = sqlite3_column_bytes(statement, 0);
                rows.values.setObjectForKey(pf::Value(pf::Bytes(bytes, bytes + length)), key);
                break;
            }
            case SQLITE_NULL:
                break;
            default:
                logLine("Expected column type of SQLITE_BLOB for value but got %d in get type.", type);
            }
            switch (int type = sqlite3_column_type(statement, 1)) {
            case SQLITE_TEXT:
                rows.versions.setObjectForKey(
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                                sqlite3_column_bytes(statement, 1)),
                    key);
                break;
            case SQLITE_NULL:
                break;
            default:
                logLine("Expected column type of SQLITE_TEXT for version but got %d in get type.", type);
            }
            switch (int type = sqlite3_column_type(statement, 2)) {
            case SQLITE_INTEGER:
                if (sqlite3_column_int64(statement, 2) != 0) rows.dirty.insert(key);
                break;
            case SQLITE_NULL:
                break;
            default:
                logLine("Expected column type of SQLITE_INTEGER for dirty but got %d in get type.", type);
            }
        } else if (rc != SQLITE_DONE) {
            logLine("Error executing get value statement. %d", rc);
        }
        sqlite3_clear_bindings(statement);
        // sqlite3_reset repeats the error of a failed step, so one failure can be logged twice.
        // The loop still goes on with the next key.
        if ((rc = sqlite3_reset(statement)) != SQLITE_OK) logLine("Error resetting get value statement. %d", rc);
    }
    if ((rc = sqlite3_finalize(statement)) != SQLITE_OK)
        logLine("Finalized returned error in get value statement. %d", rc);
    return rows;
}

// Must be called on the database queue. Option 0 answers at once from the file, on this queue.
// With another option the dirty rows are sent first, then the service is asked for all the keys,
// and the handler is called from the reply.
void KRXKeyValueStore::_dbDataValuesForKeys(const std::vector<std::string>& keys, int option,
                                            ConflictResolver resolver, DataHandler handler) {
    if (keys.empty()) {
        handler(pf::Value::dictionary(), {});
        return;
    }
    LocalRows rows = readRows(keys);
    if (option == 0) {
        handler(std::move(rows.values), {});
        return;
    }
    PutItems dirtyItems;
    // Dirty rows go out before the fetch because the fetch saves what it receives as clean rows;
    // done the other way round, it could replace a local value the service has never seen.
    for (const auto& key : rows.dirty) {
        const pf::Value& value = rows.values[key];
        const pf::Value& version = rows.versions[key];
        // Such a row can't be sent, as a put needs both bytes and a base version, but its key
        // still takes part in the fetch.
        if (!value.isData() || !version.isString()) {
            logLine("BUG: dirtyValue or dirtyVersion was unexpectedly nil: %p, %p", static_cast<const void*>(&value),
                   static_cast<const void*>(&version));
            continue;
        }
        dirtyItems.push_back(
            KRXLumoraKeyValueStorePutItem::putItemWithKeyValueBaseVersion(key, value.dataValue(), version.stringValue()));
    }
    pf::Ref<KRXKeyValueStore> self(this);
    // Called even with nothing dirty, so that the fetch takes its turn behind earlier puts. The
    // captured values and versions are those read before the put, so a merged result reaches this
    // caller only through the reply to the fetch.
    _putItemsToKVS(std::move(dirtyItems), std::move(resolver),
                   [self, keys, values = rows.values, versions = rows.versions, handler](std::set<std::string>) {
                       self->_getItemsFromKVSWithKeys(keys, values, versions, handler);
                   });
}

// Starts from the local values and lays the service's entries over them. A key the reply doesn't
// mention keeps its local value and isn't counted as fetched, so an empty reply gives back the
// file's contents.
void KRXKeyValueStore::_getItemsFromKVSWithKeys(std::vector<std::string> keys, pf::Value resultValues,
                                                pf::Value sinceVersions, DataHandler handler) {
    std::vector<pf::Ref<KRXLumoraKeyValueStoreGetItem>> items;
    for (const auto& key : keys) {
        // A key with no stored version is asked for without one.
        const pf::Value& since = sinceVersions[key];
        items.push_back(KRXLumoraKeyValueStoreGetItem::getItemWithKeySinceVersion(
            key, since.isString() ? std::optional<std::string>(since.stringValue()) : std::nullopt));
    }
    pf::Ref<KRXKeyValueStore> self(this);
    KRXLumoraKeyValueStoreAPI::getAllRequestDomainQueueHandler(
        items, _domain, pf::DispatchQueue::global(),
        [self, requested = std::set<std::string>(keys.begin(), keys.end()), resultValues, handler](pf::Value values) mutable {
            std::set<std::string> fetched;
            RowBatch rows;
            for (const auto& entry : values.arrayValue()) {
                const pf::Value& value = entry["value"];
                const pf::Value& key = entry["key"];
                const std::string version = entry["version"].isString() ? entry["version"].stringValue() : "";
                // Stricter than the put reply: the version has to be a string here, and a number
                // isn't converted. A skipped entry changes neither the result nor the file.
                if (!value.isData() || !key.isString() || !entry["version"].isString()) {
                    logLine("Skipping key value store entry without key, version or value: %@", key);
                    continue;
                }
                // Otherwise the entry would overwrite a row that nobody asked to synchronise,
                // marking it clean.
                if (!requested.count(key.stringValue())) {
                    logLine("Skipping key value store entry for a key not asked for: %@", key);
                    continue;
                }
                resultValues.setObjectForKey(value, key.stringValue());
                fetched.insert(key.stringValue());
                rows.add(key.stringValue(), version, value.dataValue());
            }
            if (!rows.keys.empty())
                self->_dbSetDataValues(std::move(rows.values), std::move(rows.versions), std::move(rows.keys), false);
            // After the rows have been queued, so that _objectsForKeys queues its answer behind
            // them.
            handler(std::move(resultValues), std::move(fetched));
        });
}

// Gives one version per key, in the order of the keys, so that the caller can pair them by index.
// nullopt means the statement couldn't be prepared; trouble with a single key is logged, and that
// key gets the default.
void KRXKeyValueStore::_dbVersionsForKeys(std::vector<std::string> keys,
                                          std::function<void(std::optional<std::vector<std::string>>)> handler) {
    pf::Ref<KRXKeyValueStore> self(this);
    onQueue([self, keys = std::move(keys), handler = std::move(handler)] {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(self->_db, "SELECT version FROM cache where key = ?", -1, &statement, nullptr);
        if (rc != SQLITE_OK) {
            logLine("BUG: Error preparing select versions statement. %d %s", rc, sqlite3_errmsg(self->_db));
            handler(std::nullopt);
            return;
        }
        std::vector<std::string> versions;
        for (const auto& key : keys) {
            // The base version for a key with no row or a null version, and also when its lookup
            // fails.
            std::string version = "1";
            rc = sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (rc != SQLITE_OK) {
                logLine("Error binding parameter in select version statement. %d", rc);
            } else if ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
                const int type = sqlite3_column_type(statement, 0);
                if (type == SQLITE_TEXT)
                    version.assign(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                   sqlite3_column_bytes(statement, 0));
                else if (type != SQLITE_NULL)
                    logLine("Expected column type of SQLITE_TEXT for version but got %d in select versions.", type);
            } else if (rc != SQLITE_DONE) {
                logLine("Error executing select version statement. %d", rc);
            }
            // Added whatever happened above, or the following versions would move to the wrong
            // keys.
            versions.push_back(std::move(version));
            if (sqlite3_reset(statement) != SQLITE_OK) logLine("Error resetting select version statement");
        }
        if ((rc = sqlite3_finalize(statement)) != SQLITE_OK)
            logLine("Finalize returned error in select version statement. %d", rc);
        handler(std::move(versions));
    });
}

// Writes the rows with one dirty flag for the whole batch. Called from the reply handlers on a
// global queue, it only queues the work; failures are logged and not reported back.
void KRXKeyValueStore::_dbSetDataValues(std::vector<pf::Bytes> values, std::vector<std::string> versions,
                                        std::vector<std::string> keys, bool dirty) {
    pf::Ref<KRXKeyValueStore> self(this);
    onQueue([self, values = std::move(values), versions = std::move(versions), keys = std::move(keys), dirty] {
        if (keys.size() != values.size() || keys.size() != versions.size()) {
            logLine("BUG: Cannot set objects when key count. This should be true: %ld == %ld == %ld",
                    (long)keys.size(), (long)values.size(), (long)versions.size());
            return;
        }
        // The key is the primary key, so REPLACE swaps the whole row: saving a clean value also
        // clears an earlier dirty flag, and lastupdated starts afresh, which puts off a purge by
        // age.
        const char* sql = dirty ? "INSERT OR REPLACE INTO cache (key, value, version, dirty, lastupdated) values "
                                  "(?, ?, ?, 1, CURRENT_TIMESTAMP)"
                                : "INSERT OR REPLACE INTO cache (key, value, version, dirty, lastupdated) values "
                                  "(?, ?, ?, 0, CURRENT_TIMESTAMP)";
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(self->_db, sql, -1, &statement, nullptr);
        if (rc != SQLITE_OK) {
            logLine("Error preparing set value statement. %d %s", rc, sqlite3_errmsg(self->_db));
            return;
        }
        // There is no transaction around the loop, so each row is committed by itself and one that
        // fails leaves the others in place.
        for (size_t i = 0; i < keys.size(); ++i) {
            const int keyResult =
                sqlite3_bind_text(statement, 1, keys[i].data(), static_cast<int>(keys[i].size()), SQLITE_TRANSIENT);
            const int valueResult = sqlite3_bind_blob(statement, 2, values[i].data(),
                                                      static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
            const int versionResult = sqlite3_bind_text(statement, 3, versions[i].data(),
                                                        static_cast<int>(versions[i].size()), SQLITE_TRANSIENT);
            // A row with a failed binding isn't executed, as the statement could still hold the
            // previous row's value for that parameter.
            if (keyResult != SQLITE_OK || valueResult != SQLITE_OK || versionResult != SQLITE_OK) {
                logLine("Error binding parameter in set value statement. %d, %d, %d", keyResult, valueResult,
                        versionResult);
            } else if ((rc = sqlite3_step(statement)) != SQLITE_DONE) {
                logLine("Error executing set value statement. %d", rc);
            }
            if ((rc = sqlite3_reset(statement)) != SQLITE_OK) logLine("Error resetting statement. %d", rc);
        }
        if ((rc = sqlite3_finalize(statement)) != SQLITE_OK)
            logLine("Finalized returned error in set value statement. %d", rc);
    });
}

// MARK: - Maintenance

void KRXKeyValueStore::purgeCacheDataNotUpdatedSinceCompletionHandler(const pf::Value& date,
                                                                      std::function<void()> completion) {
    // Dirty rows are spared however old they are, since the service may not have their values.
    _dbDeleteCleanRowsNotUpdatedSince(date, false, std::move(completion));
}

void KRXKeyValueStore::purgeCacheDataForUserSwitchWithCompletionHandler(std::function<void()> completion) {
    // Takes dirty rows as well, so values that were never synchronised are dropped too. The
    // far-off date lets rows of any ordinary age fall before the cut-off.
    _dbDeleteCleanRowsNotUpdatedSince(pf::Value(pf::Date::distantFuture()), true, std::move(completion));
}

void KRXKeyValueStore::_dbDeleteCleanRowsNotUpdatedSince(const pf::Value& date, bool includeDirty,
                                                         std::function<void()> completion) {
    pf::Ref<KRXKeyValueStore> self(this);
    onQueue([self, date, includeDirty, completion = std::move(completion)] {
        // Without a proper date nothing is deleted, but the completion still runs.
        if (!date.isDate()) {
            logLine("invalid since date - cannot be nil");
        } else {
            // The comparison is strict: a row saved in the very second of the cut-off stays.
            const char* sql = includeDirty ? "DELETE FROM cache WHERE lastupdated < datetime(?)"
                                           : "DELETE FROM cache WHERE dirty=0 AND lastupdated < datetime(?)";
            sqlite3_stmt* statement = nullptr;
            int rc = sqlite3_prepare_v2(self->_db, sql, -1, &statement, nullptr);
            if (rc == SQLITE_OK) {
                const std::string text = sqliteDateText(date.dateValue());
                rc = sqlite3_bind_text(statement, 1, text.c_str(), -1, SQLITE_TRANSIENT);
                // rc carries the first failure down to the check below. A DELETE returns no rows,
                // so success is SQLITE_DONE, even when nothing matched.
                if (rc == SQLITE_OK) rc = sqlite3_step(statement);
            }
            if (rc != SQLITE_DONE) logLine("Error purging cache. %s", sqlite3_errmsg(self->_db));
            // Harmless if preparing failed, as finalizing a null statement does nothing.
            sqlite3_finalize(statement);
        }
        // Called after failures too, so it tells that the purge is over and not that rows were
        // removed.
        if (completion) pf::DispatchQueue::global()->async(completion);
    });
}

void KRXKeyValueStore::resetForRetailWithCompletionHandler(std::function<void()> completion) {
    pf::Ref<KRXKeyValueStore> self(this);
    // The tables go in queue order: blocks queued earlier still find them, and the completion is
    // sent off only after both drops have been tried.
    onQueue([self, completion = std::move(completion)] {
        self->_dbDropAllTables();
        if (completion) pf::DispatchQueue::global()->async(completion);
    });
}

void KRXKeyValueStore::_dbDropAllTables() {
    // Uses the connection directly, so it is only allowed inside a block on the database queue.
    PF_CHECK(pf::DispatchQueue::current() == _dbQueue.get());
    char* message = nullptr;
    // The two drops are independent, and a failure of the first doesn't stop the second. The file
    // itself remains; with the schema table gone, the next openDatabase finds no version and
    // creates both tables again.
    if (sqlite3_exec(_db, "DROP TABLE cache", nullptr, nullptr, &message) != SQLITE_OK)
        logLine("Couldn't drop cache table. %s", message ? message : "");
    sqlite3_free(message);
    // The text has just been freed, so the pointer is cleared before it is used for the second
    // statement.
    message = nullptr;
    if (sqlite3_exec(_db, "DROP TABLE schema", nullptr, nullptr, &message) != SQLITE_OK)
        logLine("Couldn't drop schema table. %s", message ? message : "");
    sqlite3_free(message);
}
