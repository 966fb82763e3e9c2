/*
 * Finds the live object made for a parsed photo record by the record's address, and builds the
 * contexts that hold a database together with one of its records.
 */
#include "sharing/library/VQPhotoMediaContext.h"

#include "mediacore/library/LMPhotoDatabase.h"
#include "platform/services/KRXDataObject.h"
#include "sharing/library/VQLumoraPhotoDatabase.h"

pf::Ref<KRXDataObject> VQPhotoRecordSlots::objectForRecord(const void* record) const {
    auto found = _objects.find(record);
    return found == _objects.end() ? nullptr : found->second.strongRef();
}

void VQPhotoRecordSlots::setObjectForRecord(const pf::Ref<KRXDataObject>& object, const void* record) {
    // Replaces any earlier entry for the same record; an entry whose object has gone stays until
    // then.
    _objects[record] = pf::Weak<KRXDataObject>(object);
}

// Reads the ID through `album`, which must not be null.
VQPhotoMediaContext::VQPhotoMediaContext(pf::Ref<VQLumoraPhotoDatabase> database, pf::Ref<VQPhotoRecordSlots> slots,
                                         const LMPhotoAlbum* album)
    : _database(std::move(database)), _slots(std::move(slots)), _album(album), _recordID(album->albumID) {}

VQPhotoMediaContext::VQPhotoMediaContext(pf::Ref<VQLumoraPhotoDatabase> database, pf::Ref<VQPhotoRecordSlots> slots,
                                         const LMPhotoImage* image)
    : _database(std::move(database)), _slots(std::move(slots)), _image(image), _recordID(image->imageID) {}
