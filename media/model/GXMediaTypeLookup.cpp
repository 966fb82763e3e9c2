/*
 * Answers the UI framework's questions about media types by forwarding them to GXMediaType, which
 * the interface shows only as GXType. install() makes one stateless adapter the shared lookup.
 */
#include "media/model/GXMediaTypeLookup.h"

#include "media/model/GXMediaType.h"
#include "media/model/GXMediaTypeLookupInterface.h"

namespace {

class MediaTypeLookup final : public GXMediaTypeLookupInterface {
public:
    pf::Ref<GXType> mediaTypeForString(const std::string& typeString) override {
        pf::Ref<GXMediaType> type = GXMediaType::typeForString(typeString);
        // The interface promises null for a string that names no type, so the unknown type is
        // translated here.
        if (type == GXMediaType::unknown()) return nullptr;
        return type;
    }
    pf::Ref<GXType> parentMediaType(const GXType& type) override {
        auto* media = dynamic_cast<const GXMediaType*>(&type);
        return media ? pf::Ref<GXType>(media->parentType()) : nullptr;
    }
    pf::Ref<GXType> unknownMediaType() override { return GXMediaType::unknown(); }
    std::string canonicalNameOfMediaType(const GXType& type) override {
        auto* media = dynamic_cast<const GXMediaType*>(&type);
        return media ? media->canonicalName() : "unknown";
    }
};

}  // namespace

void GXMediaTypeLookup::install() {
    // Static, because the shared slot does not own it.
    static MediaTypeLookup lookup;
    GXMediaTypeLookupInterface::setShared(&lookup);
}
