#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <mutex>
#include <vector>

// An in-memory media library: items (a dictionary of property values each) and playlists (their
// own values and the IDs of their items, in order). It stands in for a remote computer's library,
// the cloud library or a fixture; KRXLibraryDataClient answers queries over it. Thread-safe.
class KRXDataLibrary final : public pf::Object {
public:
    struct Playlist {
        pf::Value properties;
        std::vector<int64_t> itemIDs;
    };
    struct Contents {
        uint64_t revision = 0;
        std::vector<pf::Value> items;
        std::vector<Playlist> playlists;
    };

    KRXDataLibrary();

    // Adds the item and answers its kKRXDataPropertyID (the given one, or the next free number).
    int64_t addItem(pf::Value properties);
    // IDs that name no item are dropped.
    int64_t addPlaylist(pf::Value properties, std::vector<int64_t> itemIDs);
    // Removes the item, also from every playlist; false when there is none.
    bool removeItem(int64_t itemID);

    Contents contents() const;
    uint64_t revision() const;
    size_t itemCount() const;

    // The photo database the computer shares beside its media, as its bytes; empty when it
    // shares no photos.
    void setPhotoDatabase(pf::Bytes bytes);
    pf::Bytes photoDatabase() const;
    bool hasPhotoDatabase() const;

private:
    ~KRXDataLibrary() override;
    [[nodiscard]] int64_t takeID(pf::Value& properties);

    mutable std::mutex _lock;
    Contents _contents;
    pf::Bytes _photoDatabase;
    int64_t _nextID = 1;
};
