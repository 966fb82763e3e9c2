#include "merchants/KRXPreferenceFeedResource.h"

#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXLog.h"

#include <optional>

namespace {
constexpr const char* kFeedLog = "FEED_PARSER";
}

pf::Ref<KRXPreferenceFeedResource> KRXPreferenceFeedResource::initWithPath(const std::string& path) {
    if (path.empty()) return nullptr;
    pf::Ref<pf::DispatchQueue> queue = pf::DispatchQueue::serial("com.zelto.KRXPreferenceFeedResource.write");
    if (!queue) return nullptr;
    return pf::make<KRXPreferenceFeedResource>(path, std::move(queue));
}

KRXPreferenceFeedResource::KRXPreferenceFeedResource(std::string path, pf::Ref<pf::DispatchQueue> queue)
    : _path(std::move(path)), _prefsWriteQueue(std::move(queue)) {
    if (!pf::fileExists(_path)) return;
    pf::Ref<pf::Error> error;
    pf::PropertyListFormat format = _format;
    pf::Value saved = pf::propertyListWithContentsOfFile(_path, &error, &format);
    if (!saved.isDictionary()) {
        _KRXLog(3, kFeedLog, "Could not de-serialize preference resource for path %@. Error: %@", _path, error);
        // Kept aside for a look later; the next save writes a fresh file in its place.
        (void)pf::moveItem(_path, _path + ".corrupt");
        return;
    }
    _format = format;
    _prefs = saved.dictionaryValue();
}

KRXPreferenceFeedResource::~KRXPreferenceFeedResource() {
    pf::Value snapshot;
    {
        std::lock_guard guard(_prefsLock);
        if (!_dirty) return;
        _dirty = false;
        snapshot = pf::Value(_prefs);
    }
    // Behind any write already queued, so the file ends with this, the newest snapshot.
    _prefsWriteQueue->sync([snapshot, path = _path, format = _format] { writeSnapshot(snapshot, path, format); });
}

void KRXPreferenceFeedResource::setFeedResourceNamed(const pf::Value& value, const std::string& name) {
    if (name.empty()) return;
    KRXDictionaryFeedResource::setFeedResourceNamed(value, name);
    scheduleSave();
}

void KRXPreferenceFeedResource::clearFeedResources() {
    KRXDictionaryFeedResource::clearFeedResources();
    scheduleSave();
}

void KRXPreferenceFeedResource::scheduleSave() {
    {
        std::lock_guard guard(_prefsLock);
        if (_dirty) return;
        _dirty = true;
    }
    pf::Weak<KRXPreferenceFeedResource> weak(this);
    pf::DispatchQueue::main()->async([weak] {
        // A store that went first has written its pending snapshot on the way out.
        if (pf::Ref<KRXPreferenceFeedResource> store = weak.strongRef()) store->savePrefs();
    });
}

void KRXPreferenceFeedResource::savePrefs() {
    pf::Value snapshot;
    {
        std::lock_guard guard(_prefsLock);
        if (!_dirty) return;
        _dirty = false;
        snapshot = pf::Value(_prefs);
    }
    _prefsWriteQueue->async([snapshot, path = _path, format = _format] { writeSnapshot(snapshot, path, format); });
}

bool KRXPreferenceFeedResource::synchronize() {
    std::optional<pf::Value> snapshot;
    {
        std::lock_guard guard(_prefsLock);
        if (_dirty) snapshot = pf::Value(_prefs);
        _dirty = false;
    }
    // Behind the writes already queued, so this waits for them too.
    bool written = true;
    _prefsWriteQueue->sync([&] {
        if (snapshot) written = writeSnapshot(*snapshot, _path, _format);
    });
    return written;
}

bool KRXPreferenceFeedResource::writeSnapshot(const pf::Value& snapshot, const std::string& path,
                                              pf::PropertyListFormat format) {
    pf::Ref<pf::Error> error;
    std::optional<pf::Bytes> data = pf::dataWithPropertyList(snapshot, format, &error);
    if (!data) {
        _KRXLog(3, kFeedLog, "Could serialize preferences for path %@. Error: %@", path, error);
        return false;
    }
    if (!pf::writeFileAtomically(path, *data, nullptr, 0600)) {
        _KRXLog(3, kFeedLog, "Could not write preferences to path %@.", path);
        return false;
    }
    return true;
}
