#pragma once

#include "platform/services/KRXDataItem.h"

class VQPhotoMediaContext;

// One photo or video of a computer's photo database, read from its image record. It holds its
// context (and with it the database) under kKRXDataPropertyContext.
class VQLumoraPhotoItem final : public KRXDataItem {
public:
    VQLumoraPhotoItem(const pf::Ref<KRXDataClient>& client, pf::Ref<VQPhotoMediaContext> context);
    const pf::Ref<VQPhotoMediaContext>& context() const { return _context; }

protected:
    ~VQLumoraPhotoItem() override = default;
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "VQLumoraPhotoItem"; }

private:
    const pf::Ref<VQPhotoMediaContext> _context;
};
