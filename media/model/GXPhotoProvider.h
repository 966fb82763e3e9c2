#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXProvider.h"

#include <vector>

class GXPhotoMediaCollection;

// Hands photo collections to the lists and grids that show them. Main thread.
class GXPhotoProvider : public pf::Object, public GXProvider {
public:
    GXPhotoProvider(std::vector<pf::Ref<GXPhotoMediaCollection>> collections, pf::IRef<GXControlFactory> controlFactory);
    static pf::Ref<GXPhotoProvider> providerWithCollectionsControlFactory(
        std::vector<pf::Ref<GXPhotoMediaCollection>> collections, pf::IRef<GXControlFactory> controlFactory);

    int32_t dataCount() const override;
    // The collection; null outside 0 ..< dataCount.
    pf::Value dataAtIndex(int32_t index) const override;
    // The collection's identifier.
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override { return _controlFactory; }
    void setControlFactory(pf::IRef<GXControlFactory> factory) { _controlFactory = std::move(factory); }

protected:
    ~GXPhotoProvider() override;

private:
    const std::vector<pf::Ref<GXPhotoMediaCollection>> _collections;
    pf::IRef<GXControlFactory> _controlFactory;
};
