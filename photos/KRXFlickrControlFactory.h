#pragma once

#include "photos/GXPhotoControlFactory.h"

// The rows and previews of photo-sharing users and collections: a list asks for menu rows
// (75-point rows with the user's icon or the key photo, and a collection's photo count), a menu
// screen for the preview of a user's latest photos. Anything else, and other data, go to the
// standard photo factory. The screen that owns the provider sets the selection handler.
class KRXFlickrControlFactory final : public GXPhotoControlFactory {
public:
    static constexpr float kRowHeight = 75;

    KRXFlickrControlFactory() = default;
    static pf::Ref<KRXFlickrControlFactory> controlFactory();
    pf::Ref<GXPhotoControlFactory> newStandardFactory() const override;

    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl, GXControl* requester) override;
    float heightForControlForData(const pf::Value& datum, GXControl* requester) override;

private:
    ~KRXFlickrControlFactory() override = default;
    pf::Ref<GXControl> accountRow(const pf::Value& datum);
    pf::Ref<GXControl> collectionRow(const pf::Value& datum);
};
