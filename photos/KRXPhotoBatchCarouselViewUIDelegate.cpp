#include "photos/KRXPhotoBatchCarouselViewUIDelegate.h"

#include "photos/KRXPhotoBatchView.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"
#include "ui/widgets/KRXChainedAnimationGroup.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace KRXPhotoBatchCarouselLayout {

Placement place(pf::Size carousel, const std::function<std::optional<Batch>(int32_t offset)>& batchAt,
                const Constants& k, bool slides, int32_t direction, bool waiting) {
    const double B = carousel.width, G = carousel.height, K = k.gap, L = k.margin;
    Placement placement;
    const std::optional<Batch> selected = batchAt(0);
    if (!selected) return placement;
    const Batch& M = *selected;
    std::deque<pf::Size> sizes{M.size};
    uint32_t t = 0;
    int32_t n = -1, c = 1;
    bool leftDone = false, rightDone = false;
    double R = B / 2 - (K + M.focusRect.origin.x + std::floor(M.focusRect.size.width / 2));
    double Q = M.size.width + 2 * K;

    // Each round adds a batch or ends a side, so the row is done within one round per batch.
    for (;;) {
        bool finished = false;
        while (R > 0) {
            if (leftDone) {
                finished = true;
                break;
            }
            std::optional<Batch> left = batchAt(n);
            if (!left) {
                leftDone = true;
                Q -= K;
                R = L;
                break;
            }
            sizes.push_front(left->size);
            --n;
            ++t;
            R -= K + left->size.width;
            Q += K + left->size.width;
        }
        if (finished || (R <= 0 && R + Q >= B)) break;
        while (R + Q < B && !rightDone) {
            if (std::optional<Batch> right = batchAt(c)) {
                sizes.push_back(right->size);
                ++c;
                Q += K + right->size.width;
            } else {
                rightDone = true;
                if (!leftDone) {
                    // The last batch ends the margin before the right edge.
                    Q = L + Q - K;
                    R = B - Q;
                }
            }
        }
        if (R + Q < B && rightDone && leftDone) break;
    }

    double x = leftDone ? R : R + K;
    for (const pf::Size& size : sizes) {
        placement.positions.push_back({x, G - size.height, size.width, size.height});
        x += size.width + K;
    }
    if (slides && M.active) {
        const pf::Rect& now = placement.positions[t];
        const double d = (M.frame.origin.x + M.frame.size.width / 2) - (now.origin.x + now.size.width / 2);
        if (d != 0) placement.duration = std::max(std::abs(d) / (waiting ? k.waitingSpeed : k.speed), kMinimumDuration);
        placement.displacement = d;
        // The batch leaving the row keeps a place beyond it, so that it slides out of view.
        if (direction == 1 && !leftDone) {
            if (std::optional<Batch> leaving = batchAt(n); leaving && leaving->active) {
                const pf::Rect& first = placement.positions.front();
                placement.positions.insert(placement.positions.begin(),
                                           {first.origin.x - K - leaving->size.width, G - leaving->size.height,
                                            leaving->size.width, leaving->size.height});
                ++t;
            }
        } else if (direction == 2 && !rightDone) {
            if (std::optional<Batch> leaving = batchAt(c); leaving && leaving->active) {
                const pf::Rect& last = placement.positions.back();
                placement.positions.push_back({last.origin.x + last.size.width + K, G - leaving->size.height,
                                               leaving->size.width, leaving->size.height});
            }
        }
    }
    placement.focusable = t;
    return placement;
}

pf::Rect visiblePart(const pf::Rect& r, double width, double u) {
    double vx = 0, vw = r.size.width;
    if (r.origin.x < 0) {
        vx = -r.origin.x - std::max(u, 0.0);
        vw = r.size.width - vx;
    }
    if (r.origin.x + r.size.width > width) vw -= r.origin.x + r.size.width - width - std::max(-u, 0.0);
    return vw > 0 ? pf::Rect{vx, 0, vw, r.size.height} : pf::Rect::zero;
}

double captionX(const pf::Rect& r, double fadeWidth) { return r.origin.x < fadeWidth ? fadeWidth - r.origin.x : 0; }

}  // namespace KRXPhotoBatchCarouselLayout

namespace {

namespace C = KRXPhotoBatchCarouselLayout;

C::Constants constants() {
    return {GXScaleWidthToScreen(66), GXScaleWidthToScreen(96), GXScaleWidthToScreen(900), GXScaleWidthToScreen(800)};
}

double fadeWidth() { return GXScaleWidthToScreen(96); }

pf::Ref<PFBasicAnimation> slide(const std::string& keyPath, pf::Value from, pf::Value to, double duration,
                                bool linear) {
    auto animation = PFBasicAnimation::animationWithKeyPath(keyPath);
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    animation->setDuration(duration);
    animation->setTimingFunction(linear ? pf::TimingFunction::linear() : pf::TimingFunction::easeInEaseOut());
    return animation;
}

}  // namespace

KRXCarouselViewItemsConfig KRXPhotoBatchCarouselViewUIDelegate::carouselViewItemsConfigForContext(
    KRXCarouselView& carousel, KRXCarouselViewUIOpContext& context) {
    const pf::Size size = carousel.bounds().size;
    auto batchAt = [&](int32_t offset) -> std::optional<C::Batch> {
        pf::Ref<GXControl> item = context.itemAtOffset(offset);
        if (!item) return std::nullopt;
        C::Batch batch;
        batch.size = item->sizeThatFits(size);
        item->setBounds({0, 0, batch.size.width, batch.size.height});
        if (auto* view = dynamic_cast<KRXPhotoBatchView*>(item.get())) batch.focusRect = view->calculatedFocusRect();
        batch.frame = item->frame();
        batch.active = item->active();
        return batch;
    };
    const int32_t type = context.type();
    const bool slides = type == KRXCarouselViewUIOpTypeEvent || type == KRXCarouselViewUIOpTypeTrickle;
    const C::Placement placement =
        C::place(size, batchAt, constants(), slides, context.direction(), context.isWaitingForPreviousCompletion());
    _positions = placement.positions;
    _displacement = placement.displacement;
    return {uint32_t(_positions.size()), {placement.focusable, 1}, placement.duration};
}

pf::Ref<pf::Animation> KRXPhotoBatchCarouselViewUIDelegate::carouselViewSetPositionOfItemToPositionAtIndexContext(
    KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) {
    if (position >= _positions.size()) return nullptr;
    const pf::Rect r = _positions[position];
    const double u = _displacement;
    item.setFrame(r);
    const double duration = context.itemsConfig().animationDuration;
    const bool animating = duration > 0;
    const bool linear = context.type() == KRXCarouselViewUIOpTypeTrickle;
    pf::Ref<pf::Animation> answer;
    if (animating) {
        const pf::Point center = item.center();
        answer = slide("position", pf::valueWithPoint({center.x + u, center.y}), pf::valueWithPoint(center), duration,
                       linear);
    }
    auto* batch = dynamic_cast<KRXPhotoBatchView*>(&item);
    if (!batch) return answer;
    batch->activateBlocksInRect(C::visiblePart(r, carousel.bounds().size.width, u));

    GXControl* caption = batch->descriptionView();
    if (!caption) return answer;
    const double cx = C::captionX(r, fadeWidth());
    const pf::Size captionSize = caption->sizeThatFits(batch->descriptionArea());
    if (captionSize.width > r.size.width - cx) {
        caption->setAlpha(0);
        return answer;
    }
    // The caption's position is its anchor; its x is where its left edge stands.
    const pf::Rect frame = caption->frame();
    const double anchorOffset = caption->anchorPoint().x * frame.size.width;
    if (animating) {
        const double from = caption->alpha() == 1 ? frame.origin.x : cx;
        auto move = slide("position.x", pf::Value(from + anchorOffset), pf::Value(cx + anchorOffset), duration, linear);
        if (KRXChainedAnimationGroup* group = context.chainedAnimationGroup())
            group->addChainedAnimationForKeyInView(move.get(), "DescriptionAnimation", caption);
    }
    caption->setAlpha(1);
    caption->setFrame({cx, frame.origin.y, frame.size.width, frame.size.height});
    return answer;
}
