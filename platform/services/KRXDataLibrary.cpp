/*
 * Keeps a media library in memory behind one mutex. Adding an item or playlist gives it an ID,
 * removing an item also takes it out of the playlists, and each such change raises the revision.
 * contents() hands out a copy together with its revision, so a reader can work without the lock
 * and compare revisions later to see whether the copy is out of date. The photo bytes share the
 * lock but leave the revision alone.
 */
#include "platform/services/KRXDataLibrary.h"

#include "platform/services/KRXDataProperties.h"

#include <algorithm>
#include <unordered_set>

KRXDataLibrary::KRXDataLibrary() = default;

KRXDataLibrary::~KRXDataLibrary() = default;

// Moves _nextID, so the caller must hold the lock. Items and playlists draw on the same counter:
// at 1, a given ID of 10 moves it to 11, and a given 5 after that leaves it at 11.
int64_t KRXDataLibrary::takeID(pf::Value& properties) {
    if (!properties.isDictionary()) properties = pf::Value::dictionary();
    const pf::Value& given = properties[kKRXDataPropertyID];
    int64_t id = given.isInteger() ? given.intValue() : _nextID;
    _nextID = std::max(_nextID, id + 1);
    properties.setObjectForKey(id, kKRXDataPropertyID);
    return id;
}

int64_t KRXDataLibrary::addItem(pf::Value properties) {
    std::lock_guard<std::mutex> guard(_lock);
    int64_t id = takeID(properties);
    _contents.items.push_back(std::move(properties));
    ++_contents.revision;
    return id;
}

int64_t KRXDataLibrary::addPlaylist(pf::Value properties, std::vector<int64_t> itemIDs) {
    std::lock_guard<std::mutex> guard(_lock);
    int64_t id = takeID(properties);
    // One pass over the items, not one per member: playlists of large libraries hold thousands.
    std::unordered_set<int64_t> known;
    known.reserve(_contents.items.size());
    for (const pf::Value& item : _contents.items) known.insert(item[kKRXDataPropertyID].intValue());
    // The rest keep their order and repeats: with items 1 and 2, the list 2, 9, 2 becomes 2, 2.
    std::erase_if(itemIDs, [&](int64_t itemID) { return !known.count(itemID); });
    _contents.playlists.push_back({std::move(properties), std::move(itemIDs)});
    ++_contents.revision;
    return id;
}

bool KRXDataLibrary::removeItem(int64_t itemID) {
    std::lock_guard<std::mutex> guard(_lock);
    size_t removed = std::erase_if(_contents.items, [&](const pf::Value& item) {
        return item[kKRXDataPropertyID].intValue() == itemID;
    });
    // Nothing changed, so the revision stays and copies already handed out remain current.
    if (removed == 0) return false;
    for (auto& playlist : _contents.playlists) std::erase(playlist.itemIDs, itemID);
    ++_contents.revision;
    return true;
}

KRXDataLibrary::Contents KRXDataLibrary::contents() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _contents;
}

uint64_t KRXDataLibrary::revision() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _contents.revision;
}

size_t KRXDataLibrary::itemCount() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _contents.items.size();
}

void KRXDataLibrary::setPhotoDatabase(pf::Bytes bytes) {
    std::lock_guard<std::mutex> guard(_lock);
    _photoDatabase = std::move(bytes);
}

pf::Bytes KRXDataLibrary::photoDatabase() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _photoDatabase;
}

bool KRXDataLibrary::hasPhotoDatabase() const {
    std::lock_guard<std::mutex> guard(_lock);
    return !_photoDatabase.empty();
}
