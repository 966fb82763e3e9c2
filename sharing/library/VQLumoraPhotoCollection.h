#pragma once

#include "platform/services/KRXDataCollection.h"

struct LMPhotoAlbum;
struct LMPhotoImage;
class VQLumoraPhotoItem;
class VQPhotoMediaContext;
class VQPhotoRecordSlots;
class VQLumoraPhotoDatabase;

// One album, event or faces album of a computer's photo database, with its photos as items under
// kKRXDataPropertyCollectionMediaItems and its context under kKRXDataPropertyContext.
class VQLumoraPhotoCollection final : public KRXDataCollection {
public:
    VQLumoraPhotoCollection(const pf::Ref<KRXDataClient>& client, pf::Ref<VQPhotoMediaContext> context);
    const pf::Ref<VQPhotoMediaContext>& context() const { return _context; }

    // The collection of the album, with its items (those already made for its images are reused).
    static pf::Ref<VQLumoraPhotoCollection> collectionForAlbum(const pf::Ref<KRXDataClient>& client,
                                                               const pf::Ref<VQLumoraPhotoDatabase>& database,
                                                               const pf::Ref<VQPhotoRecordSlots>& slots,
                                                               const LMPhotoAlbum* album);
    // The items of the album's photos in album order.
    pf::Value mediaItems() const;
    // The item of the album's key photo (its first photo when it names none); null when that
    // photo has no item.
    pf::Ref<VQLumoraPhotoItem> _primaryPhoto() const;

protected:
    ~VQLumoraPhotoCollection() override = default;
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "VQLumoraPhotoCollection"; }

private:
    const pf::Ref<VQPhotoMediaContext> _context;
};
