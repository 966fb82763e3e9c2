#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

struct LMPhotoAlbum;
struct LMPhotoImage;
class KRXDataObject;
class VQLumoraPhotoDatabase;

// What the photo client keeps beside one parsed database: the collection made for each album and
// the item made for each image, held weakly (the objects own the database, never the reverse), and
// the lock under which the database is read, since the media core's library has none and builds
// its lookup index on first use.
class VQPhotoRecordSlots final : public pf::Object {
public:
    std::mutex& lock() { return _lock; }
    // The live object of a record, null when none was made or it has gone. Under lock().
    pf::Ref<KRXDataObject> objectForRecord(const void* record) const;
    void setObjectForRecord(const pf::Ref<KRXDataObject>& object, const void* record);

private:
    ~VQPhotoRecordSlots() override = default;
    std::mutex _lock;
    std::unordered_map<const void*, pf::Weak<KRXDataObject>> _objects;
};

// Ties one album or one image of a parsed photo database to that database, so that a collection or
// item keeps the whole database alive: the records it points to live exactly as long as it does.
class VQPhotoMediaContext final : public pf::Object {
public:
    VQPhotoMediaContext(pf::Ref<VQLumoraPhotoDatabase> database, pf::Ref<VQPhotoRecordSlots> slots,
                        const LMPhotoAlbum* album);
    VQPhotoMediaContext(pf::Ref<VQLumoraPhotoDatabase> database, pf::Ref<VQPhotoRecordSlots> slots,
                        const LMPhotoImage* image);

    const pf::Ref<VQLumoraPhotoDatabase>& database() const { return _database; }
    const pf::Ref<VQPhotoRecordSlots>& slots() const { return _slots; }
    // The album's or the image's ID.
    uint32_t recordID() const { return _recordID; }
    // One of the two is set.
    const LMPhotoAlbum* album() const { return _album; }
    const LMPhotoImage* image() const { return _image; }

private:
    ~VQPhotoMediaContext() override = default;
    const pf::Ref<VQLumoraPhotoDatabase> _database;
    const pf::Ref<VQPhotoRecordSlots> _slots;
    const LMPhotoAlbum* const _album = nullptr;
    const LMPhotoImage* const _image = nullptr;
    const uint32_t _recordID;
};
