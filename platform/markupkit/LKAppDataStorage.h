#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/markupkit/LKAppDataStore.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pf {
class DispatchQueue;
}

// The text setItem raises past the quota.
inline constexpr const char* LKAppDataStorageQuotaExceeded = "Storage quota exceeded";
// Keys and values together, in bytes of UTF-8.
inline constexpr size_t kLKAppDataStorageQuota = size_t(1) << 20;

// An application's keyed strings. Changes are written in the background, once for a burst of
// them. Kept either in a file of the storage's own (an XML property list only this user may read,
// replaced atomically) or, where another store owns the file, through that store.
class LKAppDataStorage : public pf::Object {
public:
    [[nodiscard]] static pf::Ref<LKAppDataStorage> initWithFilePathIdentifier(const std::string& path,
                                                                             const std::string& identifier);
    // Null without a store or an identifier to keep the values under.
    [[nodiscard]] static pf::Ref<LKAppDataStorage> initWithStoreIdentifier(pf::IRef<LKAppDataStore> store,
                                                                          const std::string& identifier);

    std::optional<std::string> getItem(const std::string& key) const;
    // NO, changing nothing, when the storage would go past its quota.
    [[nodiscard]] bool setItem(const std::string& key, const std::string& value);
    void removeItem(const std::string& key);
    void clear();
    std::vector<std::string> keys() const;

    // Waits until every change so far is on disk.
    void synchronize();

    const std::string& filePath() const { return _path; }
    const std::string& identifier() const { return _identifier; }

    LKAppDataStorage(std::string path, std::string identifier);
    LKAppDataStorage(pf::IRef<LKAppDataStore> store, std::string identifier);

private:
    ~LKAppDataStorage() override;
    void load();
    void loadFile();
    void take(const pf::Value& list);
    void scheduleWrite();  // _lock held
    void write();

    const std::string _path;
    const std::string _identifier;
    const pf::IRef<LKAppDataStore> _store;  // null: the storage's own file
    pf::Ref<pf::DispatchQueue> _queue;
    mutable std::mutex _lock;
    std::map<std::string, std::string> _items;
    size_t _size = 0;
    bool _writePending = false;
};
