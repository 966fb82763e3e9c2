#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXDisplayInfoLoader.h"

// Loads what a menu row of a photo-sharing account (its collections) or collection (its photos)
// shows, while the row is on screen.
class KRXFlickrDisplayInfoLoader final : public pf::Object, public GXDisplayInfoLoader {
public:
    explicit KRXFlickrDisplayInfoLoader(pf::Ref<pf::Object> object) : _object(std::move(object)) {}
    static pf::Ref<KRXFlickrDisplayInfoLoader> displayInfoLoaderWithForObject(pf::Ref<pf::Object> object) {
        return pf::make<KRXFlickrDisplayInfoLoader>(std::move(object));
    }

    void loadDisplayInfo() override;
    void cancelLoadDisplayInfo() override;
    pf::Ref<KRXImage> defaultImage() override;
    const pf::Ref<pf::Object>& object() const { return _object; }

private:
    ~KRXFlickrDisplayInfoLoader() override = default;
    pf::Ref<pf::Object> _object;
};
