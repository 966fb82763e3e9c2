// The personal stream's asset database and image cache.
#include "photos/KRXHalvernMyZFAccessObject.h"

#include "channels/script/KRXHalvernMerchant.h"
#include "media/images/GXImageManager.h"
#include "photos/KRXHalvernAOSynchronizer.h"
#include "photos/KRXHalvernAsset.h"
#include "platform/base/Digest.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <sqlite3.h>

#include <cstdint>
#include <cmath>
#include <ctime>
#include <limits>
#include <openssl/rand.h>

namespace {

// The table is created only when absent, so a changed column list here doesn't reach a database
// file that already has the table.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS asset (id TEXT PRIMARY KEY, state INTEGER NOT NULL, dateContentCreated DATETIME, "
    "ms_asset BLOB)";
// The column order is a contract with _loadAssetsFromDB, which reads the columns by index 0 to 3.
constexpr const char* kSelect = "SELECT id, state, dateContentCreated, ms_asset FROM asset";
// A plain INSERT: an id that is already in the table violates the primary key, and the stored row
// stays as it was.
constexpr const char* kInsert = "INSERT INTO asset (id, state, dateContentCreated, ms_asset) values (?, ?, ?, ?)";
constexpr const char* kUpdate = "UPDATE asset SET state = ? WHERE id = ?";
constexpr const char* kDelete = "DELETE FROM asset WHERE id = ?";

// Same limits as kMaximumAssetBytes and kMaximumAssetCount in the class (280 * 1024 * 1024 =
// 293601280, and 1000), so change them together.
constexpr uint64_t kImageCacheSizeInMB = 280;
constexpr uint64_t kImageCacheCount = 1000;

// True only when both steps succeed; the second isn't tried after the first fails.
bool privateFolder(const std::string& path) {
    return pf::createDirectory(path, true, nullptr, 0700) && pf::createPrivateDirectory(path);
}

// 16 random bytes become 32 hex digits. An empty result means that the random source failed, and
// the image writer then goes without a scratch file.
std::string randomName() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    return pf::hexString(std::span<const uint8_t>(bytes, sizeof bytes));
}

}  // namespace

std::string KRXHalvernMyZFAccessObject::fileNameForPersonID(const std::string& personID) {
    // all_of is true for an empty range, so the empty identifier is ruled out separately and gets
    // hashed; otherwise the database would be named just ".db". "ab-12" stays as it is, while
    // "a/b" is hashed, so no slash or dot from an identifier reaches a path.
    bool plain = !personID.empty() && std::all_of(personID.begin(), personID.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
    if (plain) return personID;
    return pf::hexString(pf::sha256(personID));
}

std::string KRXHalvernMyZFAccessObject::_dbCachePathForPersonID(const std::string& personID) {
    std::string folder = cachePath() + "/HalvernDB";
    // Asking for the path also creates the folder, because SQLite creates the database file but
    // not its parent folder. A failure here isn't reported; it shows up when the database is
    // opened.
    privateFolder(folder);
    return folder + "/" + fileNameForPersonID(personID) + ".db";
}

// Only builds the path, unlike the database counterpart; _loadImages creates the folder.
std::string KRXHalvernMyZFAccessObject::_imageCachePathForPersonID(const std::string& personID) {
    return cachePath() + "/HalvernImages/" + fileNameForPersonID(personID);
}

std::string KRXHalvernMyZFAccessObject::formatDatabaseDate(const pf::Date& date) {
    // floor rounds towards the past also before 1970: -0.5 becomes -1, which is 1969-12-31
    // 23:59:59, where a bare cast would give 0. Fractions of a second are lost in the stored form.
    time_t seconds = time_t(std::floor(date.timeIntervalSince1970()));
    struct tm parts {};
    gmtime_r(&seconds, &parts);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::optional<pf::Date> KRXHalvernMyZFAccessObject::parseDatabaseDate(const std::string& text) {
    struct tm parts {};
    const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &parts);
    // strptime returns the first character it didn't consume, so text left over after the seconds,
    // as in "2013-05-01 10:00:00.5", makes the whole value invalid.
    if (!end || *end) return std::nullopt;
    // timegm reads the parts as UTC, matching gmtime_r in formatDatabaseDate; mktime would shift
    // each date by the local time zone.
    return pf::Date::dateWithTimeIntervalSince1970(double(timegm(&parts)));
}

std::optional<pf::Bytes> KRXHalvernMyZFAccessObject::encodeStreamAsset(const pf::CloudStreamAsset& asset,
                                                                       const std::string& streamFolder) {
    return asset.storedData(streamFolder);
}

pf::Ref<pf::CloudStreamAsset> KRXHalvernMyZFAccessObject::decodeStreamAsset(const pf::Bytes& blob,
                                                                            const std::string& streamFolder) {
    return pf::CloudStreamAsset::assetWithStoredData(blob, streamFolder);
}

// Does nothing when already open. On failure _db stays null, which the other database methods take
// as "no database", and a later call tries again.
void KRXHalvernMyZFAccessObject::_createOrOpenDB() {
    if (_db) return;
    std::string path = _dbCachePathForPersonID(personID());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and it has to be closed;
        // closing null is harmless.
        sqlite3_close(db);
        return;
    }
    char* message = nullptr;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        sqlite3_free(message);
        sqlite3_close(db);
        return;
    }
    _db = db;
}

// Prepares a statement on first use and keeps it in its slot until closeDB. A failed prepare
// leaves the slot null, so the next call tries again. Callers must reset the statement after
// stepping, since it is shared by later calls.
sqlite3_stmt* KRXHalvernMyZFAccessObject::statement(sqlite3_stmt** slot, const char* text) {
    if (!_db) return nullptr;
    if (!*slot && sqlite3_prepare_v2(_db, text, -1, slot, nullptr) != SQLITE_OK) {
        sqlite3_finalize(*slot);
        *slot = nullptr;
    }
    return *slot;
}

std::optional<std::vector<pf::Ref<KRXHalvernMyZFAsset>>> KRXHalvernMyZFAccessObject::_loadAssetsFromDB() {
    std::vector<pf::Ref<KRXHalvernMyZFAsset>> records;
    if (!_db) return records;
    sqlite3_stmt* select = statement(&_selectStatement, kSelect);
    if (!select) return std::nullopt;
    // The same folder that _insertDBAsset passes when encoding; the stored form is relative to it,
    // so the two must agree.
    const std::string folder = KRXHalvernMerchant::halvernMediaPath();
    while (sqlite3_step(select) == SQLITE_ROW) {
        auto record = pf::make<KRXHalvernMyZFAsset>();
        // Each column's type is checked before it is read, so a NULL or unexpected type leaves
        // that field of the record at its default.
        if (sqlite3_column_type(select, 0) == SQLITE_TEXT)
            record->setAssetID(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
        if (sqlite3_column_type(select, 1) == SQLITE_INTEGER) record->setState(int32_t(sqlite3_column_int(select, 1)));
        if (sqlite3_column_type(select, 2) == SQLITE_TEXT)
            record->setDateContentCreated(parseDatabaseDate(reinterpret_cast<const char*>(sqlite3_column_text(select, 2))));
        if (sqlite3_column_type(select, 3) == SQLITE_BLOB) {
            const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(select, 3));
            pf::Bytes blob(bytes, bytes + sqlite3_column_bytes(select, 3));
            record->setAsset(decodeStreamAsset(blob, folder));
        }
        // A record needs both an identifier and a decodable asset. Other rows are left out of the
        // result but stay in the table.
        if (record->assetID().empty() || !record->asset()) continue;
        records.push_back(record);
    }
    // Ends the read and makes the cached statement ready to run again from the first row.
    sqlite3_reset(select);
    // Undated records come first, then oldest to newest: (none, day 9, day 4) becomes (none, day
    // 4, day 9). Two undated records compare as equal, which keeps the ordering strict, and the
    // stable sort leaves them in row order.
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        std::optional<pf::Date> left = a->dateContentCreated(), right = b->dateContentCreated();
        if (!right) return false;
        if (!left) return true;
        return *left < *right;
    });
    return records;
}

void KRXHalvernMyZFAccessObject::_insertDBAssets(const std::vector<pf::Ref<KRXHalvernMyZFAsset>>& records) {
    if (!_db) return;
    // One transaction for the batch spares a separate commit for each row. A row that fails to
    // insert doesn't keep the others from being committed.
    sqlite3_exec(_db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    for (const auto& record : records) _insertDBAsset(*record);
    sqlite3_exec(_db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
}

void KRXHalvernMyZFAccessObject::_insertDBAsset(const KRXHalvernMyZFAsset& record) {
    sqlite3_stmt* insert = statement(&_insertStatement, kInsert);
    if (!insert) return;
    std::string identifier = record.assetID();
    std::optional<pf::Date> date = record.dateContentCreated();
    std::string dateText = date ? formatDatabaseDate(*date) : std::string();
    pf::Ref<pf::CloudStreamAsset> asset = record.asset();
    // Without an asset, or when encoding gives nothing, the blob column is stored as NULL, and
    // _loadAssetsFromDB skips such a row.
    std::optional<pf::Bytes> blob = asset ? encodeStreamAsset(*asset, KRXHalvernMerchant::halvernMediaPath()) : std::nullopt;
    // SQLITE_TRANSIENT makes SQLite copy the data. The cached statement keeps its bindings after
    // the reset, so pointers to these locals would dangle. All four parameters are bound each
    // time, with an explicit NULL where there is no value, so nothing carries over from the
    // previous record.
    bool bound = sqlite3_bind_text(insert, 1, identifier.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                 sqlite3_bind_int(insert, 2, record.state()) == SQLITE_OK &&
                 (date ? sqlite3_bind_text(insert, 3, dateText.c_str(), -1, SQLITE_TRANSIENT)
                       : sqlite3_bind_null(insert, 3)) == SQLITE_OK &&
                 (blob ? sqlite3_bind_blob(insert, 4, blob->data(), int(blob->size()), SQLITE_TRANSIENT)
                       : sqlite3_bind_null(insert, 4)) == SQLITE_OK;
    if (bound) sqlite3_step(insert);
    sqlite3_reset(insert);
}

// Stores the state passed in, not the one in the record, which is left unchanged. An identifier
// without a row changes nothing.
void KRXHalvernMyZFAccessObject::_updateDBAssetNewState(const KRXHalvernMyZFAsset& record, int32_t state) {
    sqlite3_stmt* update = statement(&_updateStatement, kUpdate);
    if (!update) return;
    std::string identifier = record.assetID();
    if (sqlite3_bind_int(update, 1, state) == SQLITE_OK &&
        sqlite3_bind_text(update, 2, identifier.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK)
        sqlite3_step(update);
    sqlite3_reset(update);
}

void KRXHalvernMyZFAccessObject::_removeDBAssets(const std::vector<pf::Ref<KRXHalvernMyZFAsset>>& records) {
    // Skips opening a transaction when there is nothing to delete.
    if (records.empty() || !_db) return;
    sqlite3_exec(_db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    for (const auto& record : records) _removeDBAsset(*record);
    sqlite3_exec(_db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
}

void KRXHalvernMyZFAccessObject::_removeDBAsset(const KRXHalvernMyZFAsset& record) {
    sqlite3_stmt* remove = statement(&_deleteStatement, kDelete);
    if (!remove) return;
    std::string identifier = record.assetID();
    if (sqlite3_bind_text(remove, 1, identifier.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK) sqlite3_step(remove);
    sqlite3_reset(remove);
}

void KRXHalvernMyZFAccessObject::closeDB() {
    // Statements go before the connection, because sqlite3_close refuses with SQLITE_BUSY while
    // any is unfinalised. Clearing the slots lets a reopened database prepare its own statements
    // instead of using ones tied to the old connection.
    for (sqlite3_stmt** slot : {&_selectStatement, &_insertStatement, &_updateStatement, &_deleteStatement}) {
        if (*slot) sqlite3_finalize(*slot);
        *slot = nullptr;
    }
    if (_db) sqlite3_close(_db);
    _db = nullptr;
}

void KRXHalvernMyZFAccessObject::_removeDB() {
    // Closed first so that no open connection is left on the deleted file.
    closeDB();
    (void)pf::removeItem(_dbCachePathForPersonID(personID()));
}

void KRXHalvernMyZFAccessObject::_loadImages() {
    // One cache per set-up: repeated calls keep the existing manager, whose identity pending image
    // writes compare against.
    if (_imageManager) return;
    std::string path = _imageCachePathForPersonID(personID());
    privateFolder(path);
    _imageManager = GXImageManager::create(path, false, kImageCacheSizeInMB, kImageCacheCount, 0, 1, true);
}

pf::Ref<KRXImage> KRXHalvernMyZFAccessObject::_imageForAssetID(const std::string& assetID) {
    return _imageManager ? _imageManager->imageNamed(assetID) : nullptr;
}

std::optional<std::string> KRXHalvernMyZFAccessObject::_imagePathForAssetID(const std::string& assetID) {
    return _imageManager ? _imageManager->cachedPathForImageID(assetID) : std::nullopt;
}

void KRXHalvernMyZFAccessObject::_purgeImages() {
    if (!_imageManager) return;
    _imageManager->purgeAndRemoveDirectory();
    // Clearing the member also signals image writes still under way that the cache is gone; they
    // then purge the manager they hold.
    _imageManager = nullptr;
}

// Works in three steps: the data goes to a scratch file on the calling thread, scaling and caching
// run on the global queue, and the outcome is settled back on the shared queue. The handler runs
// only if the cache current at the start is still current at the end, and gets null when no image
// was cached.
void KRXHalvernMyZFAccessObject::_writeImageFromImageDataAssetIDCompletionHandler(
    const pf::Bytes& data, const std::string& assetID, std::function<void(std::optional<std::string> path)> handler) {
    // The manager in use now is captured, since _imageManager may be cleared or replaced before
    // the work ends. The reference to this object keeps it alive across both queues.
    pf::Ref<GXImageManager> manager = _imageManager;
    pf::Ref<KRXHalvernMyZFAccessObject> self(this);
    auto finish = [self, manager, assetID, handler] {
        // If another cache has replaced the captured one, neither branch applies: the result is
        // dropped and the new cache isn't touched.
        if (self->_imageManager && self->_imageManager == manager) {
            if (handler) handler(manager ? manager->cachedPathForImageID(assetID) : std::nullopt);
        } else if (!self->_imageManager && manager) {
            // Torn down while the image was written: the cache that got it goes too.
            manager->purgeAndRemoveDirectory();
        }
    };
    if (!manager) {
        runOnSharedQueue(finish);
        return;
    }
    // The scratch file never takes its name from the asset identifier.
    std::string scratch = manager->cachePath() + "/TEMP";
    std::string name = randomName();
    std::string path = name.empty() ? std::string() : pf::childPath(scratch, name);
    pf::Ref<KRXImage> image;
    // Any failure leaves image null; the scaling is then skipped, but finish still runs.
    if (!path.empty() && privateFolder(scratch) && pf::writeFileAtomically(path, data, nullptr, 0600))
        image = KRXImage::imageWithPath(path);
    // Read here, before the switch to the global queue, and passed on by value.
    int width = 0, height = 0;
    targetImageSize(&width, &height);
    pf::DispatchQueue::global()->async([self, manager, image, assetID, path, width, height, finish] {
        if (image) {
            pf::Ref<KRXImage> scaled = manager->downSampleImageNameScaledToSizeWriteToDiskOriginalRotate(
                image, assetID, pf::Size{double(width), double(height)}, false, true, true);
            if (scaled) manager->writeImage(scaled, assetID, false);
        }
        // Queued after the write call, so that finish looks up the path once the image has been
        // handed to the cache.
        self->runOnSharedQueue(finish);
        // The image was made from this path, so the file is kept until scaling is over. It is
        // removed on failure too.
        if (!path.empty()) (void)pf::removeItem(path);
    });
}
