#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"

#include <functional>

// Lays out the full-screen photo carousel: one photo at a time, centred on the screen by the
// frame of its image; a step slides the new photo in from one side as the old one leaves by
// the other. Any other change places the single photo without animation. Main thread.
class KRXPhotoCarouselViewUIDelegateFullScreenImpl final : public pf::Object, public KRXCarouselViewUIDelegate {
public:
    // Answers an item's bounds and the frame of its image inside them.
    using ImagePositioningDetails = std::function<void(GXControl& item, pf::Rect& bounds, pf::Rect& imageFrame)>;

    KRXPhotoCarouselViewUIDelegateFullScreenImpl() = default;

    double eventAnimationDuration() const { return _eventAnimationDuration; }
    void setEventAnimationDuration(double duration) { _eventAnimationDuration = duration; }
    const ImagePositioningDetails& imagePositioningDetails() const { return _imagePositioningDetails; }
    void setImagePositioningDetails(ImagePositioningDetails block) { _imagePositioningDetails = std::move(block); }

    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView& carousel,
                                                                 KRXCarouselViewUIOpContext& context) override;
    // Left empty on the box: a full-screen photo lies flat on the screen.
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {}
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(
        KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) override;

private:
    ~KRXPhotoCarouselViewUIDelegateFullScreenImpl() override = default;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    double _eventAnimationDuration = 0;
    ImagePositioningDetails _imagePositioningDetails;
};
