/*
 * Keeps an application's strings in a map in memory and saves whole copies of it from a serial
 * queue. The constructor loads the map from the store if there is one, else from the file. After
 * that the map, its byte total and the pending flag are shared under one lock. A change updates
 * map and total, then queues a write unless one is already waiting; the write copies the map under
 * the lock and saves it after letting go, so readers never wait for the disk.
 */
#include "platform/markupkit/LKAppDataStorage.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"

#include <condition_variable>

pf::Ref<LKAppDataStorage> LKAppDataStorage::initWithFilePathIdentifier(const std::string& path,
                                                                       const std::string& identifier) {
    if (path.empty()) return nullptr;
    return pf::make<LKAppDataStorage>(path, identifier);
}

pf::Ref<LKAppDataStorage> LKAppDataStorage::initWithStoreIdentifier(pf::IRef<LKAppDataStore> store,
                                                                    const std::string& identifier) {
    if (!store || identifier.empty()) return nullptr;
    return pf::make<LKAppDataStorage>(std::move(store), identifier);
}

LKAppDataStorage::LKAppDataStorage(std::string path, std::string identifier)
    : _path(std::move(path)), _identifier(std::move(identifier)),
      _queue(pf::DispatchQueue::serial("LKAppDataStorage")) {
    // Needs no lock: nobody else can reach the object before its constructor ends.
    load();
}

LKAppDataStorage::LKAppDataStorage(pf::IRef<LKAppDataStore> store, std::string identifier)
    : _identifier(std::move(identifier)), _store(std::move(store)),
      _queue(pf::DispatchQueue::serial("LKAppDataStorage")) {
    load();
}

LKAppDataStorage::~LKAppDataStorage() = default;

void LKAppDataStorage::load() {
    if (!_store) return loadFile();
    // The store has already set aside a file it could not read.
    pf::Value saved = _store->appDataNamed(_identifier);
    if (saved.isDictionary()) take(saved);
}

void LKAppDataStorage::loadFile() {
    if (!pf::fileExists(_path)) return;
    pf::Ref<pf::Error> error;
    pf::Value list = pf::propertyListWithContentsOfFile(_path, &error);
    if (!list.isDictionary()) {
        // A broken file is kept aside for a look later; the application starts with nothing.
        _KRXLog(3, kKRXSystemLog, "Storage file %s does not parse; moved aside", _path.c_str());
        (void)pf::moveItem(_path, _path + ".corrupt");
        return;
    }
    take(list);
}

void LKAppDataStorage::take(const pf::Value& list) {
    for (const auto& [key, value] : list.dictionaryValue()) {
        if (!value.isString()) continue;
        // Loading ends at the first entry that would pass the quota, so _size never starts above
        // it.
        if (_size + key.size() + value.stringValue().size() > kLKAppDataStorageQuota) break;
        _items[key] = value.stringValue();
        _size += key.size() + value.stringValue().size();
    }
}

std::optional<std::string> LKAppDataStorage::getItem(const std::string& key) const {
    std::lock_guard lock(_lock);
    auto it = _items.find(key);
    if (it == _items.end()) return std::nullopt;
    return it->second;
}

bool LKAppDataStorage::setItem(const std::string& key, const std::string& value) {
    std::lock_guard lock(_lock);
    auto it = _items.find(key);
    size_t old = it == _items.end() ? 0 : key.size() + it->second.size();
    // The old entry's bytes come off before the new ones go on. With _size 100, changing the value
    // of "ab" from 3 to 10 bytes gives 100 - 5 + 12 = 107. A new key has old 0 and pays in full.
    size_t size = _size - old + key.size() + value.size();
    if (size > kLKAppDataStorageQuota) return false;
    _items[key] = value;
    _size = size;
    scheduleWrite();
    return true;
}

void LKAppDataStorage::removeItem(const std::string& key) {
    std::lock_guard lock(_lock);
    auto it = _items.find(key);
    // An unknown key changes nothing, so no write is queued.
    if (it == _items.end()) return;
    _size -= key.size() + it->second.size();
    _items.erase(it);
    scheduleWrite();
}

void LKAppDataStorage::clear() {
    std::lock_guard lock(_lock);
    _items.clear();
    _size = 0;
    scheduleWrite();
}

std::vector<std::string> LKAppDataStorage::keys() const {
    std::lock_guard lock(_lock);
    std::vector<std::string> keys;
    for (const auto& [key, value] : _items) keys.push_back(key);
    return keys;
}

void LKAppDataStorage::scheduleWrite() {
    if (_writePending) return;
    _writePending = true;
    // The queued block owns a reference, so the storage lives until its write is done even if
    // every other holder lets go.
    pf::Ref<LKAppDataStorage> self(this);
    _queue->async([self] { self->write(); });
}

void LKAppDataStorage::write() {
    pf::Value::Dictionary items;
    {
        std::lock_guard lock(_lock);
        // Cleared under the same lock as the copy: an earlier change is in the copy, and a later
        // one finds the flag false and queues another write.
        _writePending = false;
        for (const auto& [key, value] : _items) items[key] = value;
    }
    if (_store) {
        // A failed save is only logged. The values stay in memory, and the next change writes the
        // whole map again.
        if (!_store->setAppDataNamed(items, _identifier))
            _KRXLog(3, kKRXSystemLog, "Storage %s not saved by its store", _identifier.c_str());
        return;
    }
    pf::Ref<pf::Error> error;
    if (!pf::writePropertyListToFile(pf::Value(std::move(items)), _path, pf::PropertyListFormat::XML, &error, 0600)) {
        _KRXLog(3, kKRXSystemLog, "Storage file %s not written: %@", _path.c_str(), error);
    }
}

// Relies on the queue being serial: its block runs only after the writes queued before it. Calling
// this from the storage's own queue would wait forever.
void LKAppDataStorage::synchronize() {
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    _queue->async([&] {
        // Held during notify_all, so the waiter cannot return and destroy the signal on its stack
        // while it is still in use.
        std::lock_guard lock(doneLock);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock lock(doneLock);
    doneSignal.wait(lock, [&] { return done; });
}
