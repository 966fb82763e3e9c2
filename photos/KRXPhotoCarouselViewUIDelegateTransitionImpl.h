#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"

#include <cstdint>

// Lays out the photo carousel while it changes between full screen (type 1) and the comments
// row (type 2): every photo stands in its comments slot, the centre one scaled to (or from) its
// full-screen size and place, the others slid behind it and darkened in full screen. Installing
// it animates from the mode being left to the one entered; the centre photo's badge is scaled
// the other way so that it keeps its size. Main thread.
class KRXPhotoCarouselViewUIDelegateTransitionImpl final : public pf::Object, public KRXCarouselViewUIDelegate {
public:
    KRXPhotoCarouselViewUIDelegateTransitionImpl() = default;

    int32_t transitioningTo() const { return _transitioningTo; }
    void setTransitioningTo(int32_t type) { _transitioningTo = type; }
    int32_t originallyTransitioningFrom() const { return _originallyTransitioningFrom; }
    void setOriginallyTransitioningFrom(int32_t type) { _originallyTransitioningFrom = type; }
    double setupAnimationDuration() const { return _setupAnimationDuration; }
    void setSetupAnimationDuration(double duration) { _setupAnimationDuration = duration; }
    // Normalised: the centre photo's pixel size, and the size of a photo in the comments row.
    pf::Size centerImageSize() const { return _centerImageSize; }
    void setCenterImageSize(pf::Size size) { _centerImageSize = size; }
    pf::Size preferredImageSize() const { return _preferredImageSize; }
    void setPreferredImageSize(pf::Size size) { _preferredImageSize = size; }
    float reflectionAmount() const { return _reflectionAmount; }
    void setReflectionAmount(float amount) { _reflectionAmount = amount; }

    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView& carousel,
                                                                 KRXCarouselViewUIOpContext& context) override;
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView& carousel,
                                                    KRXCarouselViewUIOpContext& context) override;
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(
        KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) override;

    // Where one item stands in each mode.
    struct Placement {
        pf::Size baseSize;
        pf::Point position;
        double z = 0;
        pf::Transform3D fullScreenTransform, commentsTransform;
        pf::Transform3D fullScreenBadgeTransform, commentsBadgeTransform;
        double fullScreenShroud = 0, commentsShroud = 0;
        double leftShadow = 0, rightShadow = 0;
    };
    Placement placementForPosition(const KRXCarouselView& carousel, const GXControl& item, uint32_t position,
                                   uint32_t centrePosition) const;

private:
    ~KRXPhotoCarouselViewUIDelegateTransitionImpl() override = default;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    int32_t _transitioningTo = 0;
    int32_t _originallyTransitioningFrom = 0;
    double _setupAnimationDuration = 0;
    pf::Size _centerImageSize;
    pf::Size _preferredImageSize;
    float _reflectionAmount = 0;
};
