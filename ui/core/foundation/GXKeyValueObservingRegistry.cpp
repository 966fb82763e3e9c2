/*
 * Each registration becomes an entry whose address is the context given to the platform
 * observation; a change comes back with that context, which finds the entry and its handler. The
 * entry array is never altered once published: registration and compaction build a new one and
 * swap it in, so a loop over an old snapshot stays valid. Removal ends the platform observation
 * and marks the entry at once, but leaves it in place until a deferred job compacts the array.
 * Until then positions must not shift, which holds because registration only appends.
 */
#include "ui/core/foundation/GXKeyValueObservingRegistry.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyValueObserving.h"

#include <atomic>

// Starts with an empty array rather than null, as readers dereference the snapshot without a
// check.
GXKeyValueObservingRegistry::GXKeyValueObservingRegistry()
    : _observationEntries(std::make_shared<const Entries>()) {}

GXKeyValueObservingRegistry::~GXKeyValueObservingRegistry() {
    // Every platform observation ends before the registry goes.
    std::set<size_t> all;
    for (size_t i = 0; i < observationEntries()->size(); ++i) all.insert(i);
    // The destroying path schedules no compaction: the job would take a strong reference to a
    // registry that is already being destroyed.
    removeEntriesAtIndexes(all, true);
}

// The caller shares ownership of the snapshot, so it outlives a later swap but does not show that
// swap's changes.
std::shared_ptr<const GXKeyValueObservingRegistry::Entries> GXKeyValueObservingRegistry::observationEntries() const {
    return std::atomic_load(&_observationEntries);
}

void GXKeyValueObservingRegistry::setObservationEntries(std::shared_ptr<const Entries> entries) {
    std::atomic_store(&_observationEntries, std::move(entries));
}

void GXKeyValueObservingRegistry::registerObserverOfObjectForKeyPathHandler(const pf::Object* observer,
                                                                            pf::Object* object,
                                                                            const std::string& keyPath,
                                                                            Handler handler) {
    registerObserverOfObjectForKeyPathOptionsHandler(observer, object, keyPath, 0, std::move(handler));
}

void GXKeyValueObservingRegistry::registerObserverOfObjectForKeyPathOptionsHandler(
    const pf::Object* observer, pf::Object* object, const std::string& keyPath, uint32_t options,
    Handler handler) {
    auto entry = GXKeyValueObservationEntry::initWithObserverObservedObjectKeyPathHandler(observer, object, keyPath,
                                                                                         std::move(handler));
    if (!entry) return;
    auto entries = observationEntries();
    // Only a live twin is replaced: a twin already removed (still waiting for the compaction)
    // must not be taken for the live one, or a second live entry would be left behind.
    for (size_t i = 0; i < entries->size(); ++i) {
        const auto& existing = (*entries)[i];
        if (!existing->hasBeenRemoved() && existing->isEqualToObservedObject(*entry)) {
            // The twin is only marked here and keeps its position, so the replacement is appended
            // behind it and both sit in the array until compaction.
            removeEntriesAtIndexes({i}, false);
            break;
        }
    }
    pf::KeyValueObserving* observable = nullptr;
    pf::Ref<pf::Object> observed = entry->observedObject(&observable);
    // The entry's address identifies this registration in later callbacks and in the removal call,
    // so the same pointer has to be used in all three places.
    observable->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(this), keyPath, options,
                                                    entry.get());
    // The array is read again instead of reusing the earlier snapshot, so a change published in
    // the meantime is not lost. Appending keeps the positions in _indexesToRemove correct.
    auto grown = std::make_shared<Entries>(*observationEntries());
    grown->push_back(entry);
    setObservationEntries(std::move(grown));
}

void GXKeyValueObservingRegistry::removeEntriesAtIndexes(const std::set<size_t>& indexes, bool destroying) {
    auto entries = observationEntries();
    for (size_t index : indexes) {
        if (index >= entries->size()) continue;
        const auto& entry = (*entries)[index];
        // An entry can be matched again while it waits for compaction; skipping it keeps its
        // platform observation from being removed twice.
        if (entry->hasBeenRemoved()) continue;
        pf::KeyValueObserving* observable = nullptr;
        pf::Ref<pf::Object> observed = entry->observedObject(&observable);
        // If the observed object has gone there is nothing to detach from, but the entry is still
        // marked and dropped.
        if (observable) observable->removeObserverForKeyPathContext(this, entry->keyPath(), entry.get());
        entry->setHasBeenRemoved();
    }
    if (destroying) {
        setObservationEntries(std::make_shared<const Entries>());
        return;
    }
    // Only the removal that finds the set empty schedules a job; later ones join it. Removing
    // position 1 and then 3 before the job runs takes one compaction.
    bool wasEmpty = _indexesToRemove.empty();
    _indexesToRemove.insert(indexes.begin(), indexes.end());
    if (!wasEmpty || _indexesToRemove.empty()) return;
    ++_scheduledCompactions;
    // Without a current dispatch queue the job goes to the main queue.
    pf::DispatchQueue* queue = pf::DispatchQueue::current();
    pf::Ref<pf::DispatchQueue> target = queue ? pf::Ref<pf::DispatchQueue>(queue) : pf::DispatchQueue::main();
    // The job holds the registry strongly: positions stay valid only until it has run.
    pf::Ref<GXKeyValueObservingRegistry> protectedThis(this);
    target->async([protectedThis] { protectedThis->compact(); });
}

void GXKeyValueObservingRegistry::compact() {
    if (_indexesToRemove.empty()) return;
    auto entries = observationEntries();
    auto kept = std::make_shared<Entries>();
    // With entries A, B, C, D and the positions 1 and 3 to remove, A and C are kept in order.
    // Entries appended since the removal have other positions and are kept too.
    for (size_t i = 0; i < entries->size(); ++i)
        if (!_indexesToRemove.count(i)) kept->push_back((*entries)[i]);
    // The old positions mean nothing in the new array, and an empty set is what lets the next
    // removal schedule a job again.
    _indexesToRemove.clear();
    setObservationEntries(std::move(kept));
}

// Entries already marked may match as well; removeEntriesAtIndexes() passes over them. The
// observer is compared by address and never dereferenced.
void GXKeyValueObservingRegistry::unregisterObserver(const pf::Object* observer) {
    std::set<size_t> indexes;
    auto entries = observationEntries();
    for (size_t i = 0; i < entries->size(); ++i)
        if ((*entries)[i]->observer() == observer) indexes.insert(i);
    if (!indexes.empty()) removeEntriesAtIndexes(indexes, false);
}

// Drops the observations of this object for whichever observer and key path they were made.
void GXKeyValueObservingRegistry::unregisterObserversOfObject(const pf::Object* object) {
    std::set<size_t> indexes;
    auto entries = observationEntries();
    for (size_t i = 0; i < entries->size(); ++i)
        if ((*entries)[i]->observedObjectAddress() == object) indexes.insert(i);
    if (!indexes.empty()) removeEntriesAtIndexes(indexes, false);
}

void GXKeyValueObservingRegistry::unregisterObserversOfObjectForKeyPath(const pf::Object* object,
                                                                        const std::string& keyPath) {
    std::set<size_t> indexes;
    auto entries = observationEntries();
    for (size_t i = 0; i < entries->size(); ++i) {
        const auto& entry = (*entries)[i];
        if (entry->observedObjectAddress() == object && entry->keyPath() == keyPath) indexes.insert(i);
    }
    if (!indexes.empty()) removeEntriesAtIndexes(indexes, false);
}

void GXKeyValueObservingRegistry::unregisterAll() {
    std::set<size_t> indexes;
    for (size_t i = 0; i < observationEntries()->size(); ++i) indexes.insert(i);
    if (!indexes.empty()) removeEntriesAtIndexes(indexes, false);
}

void GXKeyValueObservingRegistry::observeValueForKeyPathOfObjectChangeContext(const std::string&, pf::Object*,
                                                                              const pf::Value& change,
                                                                              void* context) {
    // The strong reference keeps the entry alive during the call. The context is only compared by
    // address, so a pointer that matches no entry is ignored without being read.
    pf::Ref<GXKeyValueObservationEntry> entry;
    for (const auto& candidate : *observationEntries())
        if (candidate.get() == context) entry = candidate;
    // Not one of ours: nothing else in this object observes, so there is nothing to pass on to.
    if (!entry || entry->hasBeenRemoved()) return;
    Handler handler = entry->handler();  // a copy, in case the handler unregisters its entry
    handler(change);
}
