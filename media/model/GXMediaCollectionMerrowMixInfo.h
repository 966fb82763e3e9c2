#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>

class GXMediaCollection;
class KRXImage;

// Where the media framework reaches the information of a Merrow mix (what it is based on, its
// pictures), which lives in the music component. The base answers nil and NO.
class GXMediaCollectionMerrowMixInfo : public pf::Object {
public:
    // initWithMerrowMix: of the registered class.
    using ImplementationClass =
        std::function<pf::Ref<GXMediaCollectionMerrowMixInfo>(pf::IRef<GXMediaCollection> mix)>;
    template <typename T> static ImplementationClass implementationClass() {
        return [](pf::IRef<GXMediaCollection> mix) -> pf::Ref<GXMediaCollectionMerrowMixInfo> {
            return pf::make<T>(std::move(mix));
        };
    }
    static void setImplementationClass(ImplementationClass implementation);
    // A new instance of the registered class, or null.
    static pf::Ref<GXMediaCollectionMerrowMixInfo> merrowMixInfoForMerrowMix(
        pf::IRef<GXMediaCollection> mix);

    // The base keeps nothing of the mix.
    explicit GXMediaCollectionMerrowMixInfo(pf::IRef<GXMediaCollection> mix) {}

    virtual pf::Value basedOnText() const { return {}; }
    virtual pf::Value images() const { return {}; }
    virtual pf::Ref<KRXImage> generatedImage() const;
    virtual bool isValid() const { return false; }
    virtual void setGeneratedImage(pf::Ref<KRXImage> image);

protected:
    ~GXMediaCollectionMerrowMixInfo() override;
};
