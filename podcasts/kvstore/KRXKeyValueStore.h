#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "podcasts/kvstore/KRXOneAtATime.h"
#include "ui/textentry/KRXSettingsSaver.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
class KRXLumoraKeyValueStorePutItem;
namespace pf {
class DispatchQueue;
}

// Small property-list values under string keys, one SQLite file per domain, mirrored at the
// store's key-value service under the signed-in store account. Every statement runs on the
// store's serial queue; completions run on the global queue.
class KRXKeyValueStore final : public pf::Object, public KRXSettingsSaver {
public:
    // Takes (key, yours, theirs) and answers the value to keep and send.
    using ConflictResolver =
        std::function<pf::Value(const std::string& key, const pf::Value& yours, const pf::Value& theirs)>;
    using SetCompletion = std::function<void(std::set<std::string> resolvedKeys)>;
    // (key → value, keys new from the service, keys present but unreadable: too big or not
    // decodable). Owners never write back a key of the third set, or they would destroy it.
    using ObjectsCompletion =
        std::function<void(pf::Value objects, std::set<std::string> newKeys, std::set<std::string> unreadableKeys)>;
    using ObjectCompletion = std::function<void(pf::Value value, bool isNew)>;

    // Encoded values above this size are neither written nor decoded.
    static constexpr size_t kMaximumValueLength = 204800;

    // The store of domain "com.zelto.vimmera", made once.
    static pf::Ref<KRXKeyValueStore> defaultStore();
    // ourApplicationSupportPath() + "kvstore".
    static std::string _databaseDirectory();
    // The folder a directory component names under the application-support path.
    static std::string databaseDirectoryNamed(const std::string& component);
    // A domain names a file, so only letters, digits, '.', '-' and '_' pass, not first a '.'.
    static bool isValidDomain(const std::string& domain);

    // Null when the domain is refused, or the file cannot be opened even after one recreation.
    static pf::Ref<KRXKeyValueStore> initWithDomain(const std::string& domain);
    static pf::Ref<KRXKeyValueStore> initWithDomainDirectory(const std::string& domain,
                                                             const std::string& directoryComponent);
    // The store of the domain in a folder given by its whole path (made when missing).
    static pf::Ref<KRXKeyValueStore> initWithDomainAtDirectoryPath(const std::string& domain,
                                                                  const std::string& directory);

    const std::string& domain() const { return _domain; }
    std::string _databasePath() const;
    bool deleteStoreCacheFile();
    void addPathsToSaveTo(std::set<std::string>& paths) override;

    bool usesCompression() const { return _usesCompression; }
    void setUsesCompression(bool compress) { _usesCompression = compress; }

    void setObjectForKey(const pf::Value& value, const std::string& key);
    void setObjectsForKeys(const std::vector<pf::Value>& values, const std::vector<std::string>& keys);
    void setObjectForKeyWithConflictResolverCompletionHandler(const pf::Value& value, const std::string& key,
                                                              ConflictResolver resolver, SetCompletion completion);
    void setObjectsForKeysWithConflictResolverCompletionHandler(const std::vector<pf::Value>& values,
                                                                const std::vector<std::string>& keys,
                                                                ConflictResolver resolver, SetCompletion completion);

    // Option 0 reads the file only; any other option first synchronises the keys with the service.
    void objectsForKeysOptionWithConflictResolverCompletionHandler(const std::vector<std::string>& keys, int option,
                                                                   ConflictResolver resolver,
                                                                   ObjectsCompletion completion);
    void objectsForKeysOptionCompletionHandler(const std::vector<std::string>& keys, int option,
                                               ObjectsCompletion completion);
    void objectForKeyOptionWithConflictResolverCompletionHandler(const std::string& key, int option,
                                                                 ConflictResolver resolver,
                                                                 ObjectCompletion completion);
    void objectForKeyOptionCompletionHandler(const std::string& key, int option, ObjectCompletion completion);
    // Blocks on the database queue (never on the network); not from a block of that queue.
    pf::Value objectForKey(const std::string& key);

    void purgeCacheDataNotUpdatedSinceCompletionHandler(const pf::Value& date, std::function<void()> completion);
    void purgeCacheDataForUserSwitchWithCompletionHandler(std::function<void()> completion);
    void resetForRetailWithCompletionHandler(std::function<void()> completion);

    // The encoded form of a value (binary property list, gzip when compressing); nullopt when the
    // value has no property-list form.
    static std::optional<pf::Bytes> encodeValue(const pf::Value& value, bool compress, pf::Ref<pf::Error>* error);
    // Null when the bytes are neither a property list nor a gzip member holding one.
    static pf::Value decodeValue(const pf::Bytes& bytes, pf::Ref<pf::Error>* error);

    KRXKeyValueStore(std::string domain, std::string directory, sqlite3* db, pf::Ref<pf::DispatchQueue> queue);

private:
    ~KRXKeyValueStore() override;

    struct LocalRows {
        pf::Value values = pf::Value::dictionary();    // key → encoded bytes
        pf::Value versions = pf::Value::dictionary();  // key → version text
        std::set<std::string> dirty;
    };
    using DataHandler = std::function<void(pf::Value dataValues, std::set<std::string> newKeys)>;

    void onQueue(std::function<void()> block);
    void _objectsForKeys(std::vector<std::string> keys, int option, ConflictResolver resolver,
                         ObjectsCompletion completion);
    void _dbDataValuesForKeys(const std::vector<std::string>& keys, int option, ConflictResolver resolver,
                              DataHandler handler);
    LocalRows readRows(const std::vector<std::string>& keys);
    void _dbVersionsForKeys(std::vector<std::string> keys, std::function<void(std::optional<std::vector<std::string>>)> handler);
    void _dbSetDataValues(std::vector<pf::Bytes> values, std::vector<std::string> versions,
                          std::vector<std::string> keys, bool dirty);
    void _dbDeleteCleanRowsNotUpdatedSince(const pf::Value& date, bool includeDirty, std::function<void()> completion);
    void _dbDropAllTables();

    void _setObjects(const std::vector<pf::Value>& values, const std::vector<std::string>& keys,
                     ConflictResolver resolver, SetCompletion completion);
    using PutItems = std::vector<pf::Ref<KRXLumoraKeyValueStorePutItem>>;
    void _putItemsToKVS(PutItems items, ConflictResolver resolver, SetCompletion completion);
    void _internalPutItemsToKVS(PutItems items, std::set<std::string> resolvedKeys, int pass,
                                ConflictResolver resolver, SetCompletion completion);
    void _getItemsFromKVSWithKeys(std::vector<std::string> keys, pf::Value resultValues, pf::Value sinceVersions,
                                  DataHandler handler);

    const std::string _domain;
    const std::string _directory;
    sqlite3* _db;
    pf::Ref<pf::DispatchQueue> _dbQueue;
    bool _usesCompression = false;
    // The writes to the service, one at a time.
    const pf::Ref<KRXOneAtATime> _puts;
};

// The resolver used when a caller passes none: the box's value wins.
extern const KRXKeyValueStore::ConflictResolver kKRXConflictResolverAcceptYours;
