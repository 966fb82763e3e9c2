#pragma once

#include "platform/services/KRXBookmarkStore.h"

#include <mutex>

class KRXKeyValueStore;

// The bookmark service's records in a key-value store, each value the box's own when the
// store's service holds another. A synchronisation waits for the writes made before it, since a
// write reaches the file only after the service has answered it.
class KRXKeyValueBookmarkStore final : public KRXBookmarkStore {
public:
    explicit KRXKeyValueBookmarkStore(pf::Ref<KRXKeyValueStore> store);
    const pf::Ref<KRXKeyValueStore>& keyValueStore() const { return _store; }

    pf::Value recordForKey(const std::string& key) override;
    void setRecordForKey(const pf::Value& record, const std::string& key) override;
    void synchronizeRecordsForKeys(const std::vector<std::string>& keys,
                                   std::function<void(pf::Value records)> completion) override;
    void removeAllRecords(std::function<void()> completion) override;

private:
    ~KRXKeyValueBookmarkStore() override;
    void _writeEnded();

    const pf::Ref<KRXKeyValueStore> _store;
    std::mutex _lock;
    int _writing = 0;
    std::vector<std::function<void()>> _afterWrites;
};
