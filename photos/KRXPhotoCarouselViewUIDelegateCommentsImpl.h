#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"

// Lays out the photo carousel in the comments mode: the photos in a perspective row of five
// places (KRXPhotoCarouselPositionTable) with their depth, shroud and side shadows. A move slides
// every photo one place on, swings the photos entering and leaving the centre about the vertical
// axis on the way, and fades their shrouds and shadows; the photo leaving the row slides out one
// photo width and darkens, the one entering comes from one photo width beyond the end. A photo
// that swaps between picture and video gets the same decorations on both of its views.
// Main thread.
class KRXPhotoCarouselViewUIDelegateCommentsImpl final : public pf::Object, public KRXCarouselViewUIDelegate {
public:
    static constexpr double kSwingAngle = 0.5340707;
    static constexpr float kSwingShift = 80;  // 1280-wide design units
    static constexpr const char* kShroudAnimationKey = "PhotoShroudAnimation";
    static constexpr const char* kShadowAnimationKey = "PhotoShadowAnimation";
    static constexpr const char* kBadgeAnimationKey = "PhotoBadgeAnimation";

    KRXPhotoCarouselViewUIDelegateCommentsImpl() = default;

    double eventAnimationDuration() const { return _eventAnimationDuration; }
    void setEventAnimationDuration(double seconds) { _eventAnimationDuration = seconds; }
    double retriggerEventAnimationDuration() const { return _retriggerEventAnimationDuration; }
    void setRetriggerEventAnimationDuration(double seconds) { _retriggerEventAnimationDuration = seconds; }
    // Normalised.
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

private:
    ~KRXPhotoCarouselViewUIDelegateCommentsImpl() override;

    double _eventAnimationDuration = 0;
    double _retriggerEventAnimationDuration = 0;
    pf::Size _preferredImageSize;
    float _reflectionAmount = 0;
};
