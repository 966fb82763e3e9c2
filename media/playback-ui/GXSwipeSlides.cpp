/*
 * Builds and places the pictures of a swipeable photo view. A view makes its slides, gives them
 * move animations and then calls the layout function on every layout or drag; the completed flag
 * lives with the caller and lets only the first real layout skip the animations.
 */
#include "media/playback-ui/GXSwipeSlides.h"

#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <vector>

pf::Ref<GXAsyncImageControl> GXMakeSwipeSlide(pf::IRef<GXImageProxy> proxy, bool movie) {
    auto image = GXAsyncImageControl::imageControlWithImageProxy(std::move(proxy));
    image->setUseLoadingSpinner(true);
    image->setUseLoadFailureImage(true);
    if (movie) {
        auto badge = GXImageControl::imageControl();
        badge->setImageProxyAsContents(
            pf::IRef<GXImageProxy>(KRXResourceImageProxy::imageProxyWithImageNameImageType("PlayIndicator", "png")));
        image->setBadgeControlBadgePositionBadgeInset(badge, GXAsyncImageControl::BadgeCenter, {});
    }
    return image;
}

void GXGiveSwipeSlideActions(GXControl& slide) {
    // Actions set earlier are kept, so repeated calls change nothing.
    if (!slide.actions().isNull() && slide.actions().count() != 0) return;
    auto move = PFBasicAnimation::animationWithKeyPath("position");
    move->setDuration(0.5);
    move->setTimingFunction(pf::TimingFunction::easeOut());
    slide.setActions(pf::Value::dictionary({{"bounds", pf::Value(pf::Ref<pf::Object>(move))},
                                            {"position", pf::Value(pf::Ref<pf::Object>(move))}}));
}

void GXLayoutSwipeSlides(GXControl& view, float touchOffset, bool& initialLayoutCompleted) {
    const pf::Rect box = view.bounds();
    // The flag stays false here, so the first layout with a real size still jumps into place.
    if (box.size.width == 0 || box.size.height == 0) return;
    const bool first = !initialLayoutCompleted;
    if (first) {
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
    }
    const pf::Point middle{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
    const std::vector<pf::Ref<GXControl>> children = view.subviews();
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->setBounds(box);
        // The subview order matters: index 1 is the centre picture. With a width of 1280 and a
        // drag of 100, slides 0, 1 and 2 shift by -1180, 100 and 1380.
        const double shift = touchOffset + (double(i) - 1) * box.size.width;
        children[i]->setCenter({middle.x + shift, middle.y});
    }
    if (first) {
        // Ends the transaction begun above; no return may be put between the two.
        pf::Transaction::commit();
        initialLayoutCompleted = true;
    }
}
