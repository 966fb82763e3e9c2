#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/KeyValueObserver.h"
#include "ui/core/foundation/GXKeyValueObservationEntry.h"

#include <memory>
#include <set>
#include <vector>

// Key-value observation as handler blocks, with the bookkeeping of who observes what. At most
// one live entry exists per (observer, observed object, key path). Removed entries are marked at
// once (they never call their handler again) and dropped from the entry array by one deferred
// job on the queue that removed them, so removal is safe while a change is being delivered.
// Used from one queue, in practice the main one.
class GXKeyValueObservingRegistry final : public pf::Object, public pf::KeyValueObserver {
public:
    using Entries = std::vector<pf::Ref<GXKeyValueObservationEntry>>;
    using Handler = GXKeyValueObservationEntry::Handler;

    GXKeyValueObservingRegistry();

    // Nothing happens without an observer, an observable object or a handler.
    void registerObserverOfObjectForKeyPathHandler(const pf::Object* observer, pf::Object* object,
                                                   const std::string& keyPath, Handler handler);
    void registerObserverOfObjectForKeyPathOptionsHandler(const pf::Object* observer, pf::Object* object,
                                                          const std::string& keyPath, uint32_t options,
                                                          Handler handler);
    void unregisterObserver(const pf::Object* observer);
    void unregisterObserversOfObject(const pf::Object* object);
    void unregisterObserversOfObjectForKeyPath(const pf::Object* object, const std::string& keyPath);
    void unregisterAll();

    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object* object,
                                                     const pf::Value& change, void* context) override;

    // The current entries, removed ones included until the compaction has run.
    std::shared_ptr<const Entries> observationEntries() const;
    // How many compaction jobs were scheduled so far (for tests).
    int scheduledCompactionCount() const { return _scheduledCompactions; }

private:
    ~GXKeyValueObservingRegistry() override;

    void setObservationEntries(std::shared_ptr<const Entries> entries);
    void removeEntriesAtIndexes(const std::set<size_t>& indexes, bool destroying);
    void compact();

    std::set<size_t> _indexesToRemove;
    std::shared_ptr<const Entries> _observationEntries;
    int _scheduledCompactions = 0;
};
