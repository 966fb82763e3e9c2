#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"

#include <functional>
#include <optional>
#include <vector>

// Where batches stand in a row of the batch browser. Pure functions of sizes and frames, so the
// row is checked as tables without a screen.
namespace KRXPhotoBatchCarouselLayout {

// One batch of the row as the placement sees it.
struct Batch {
    pf::Size size;        // what it asks for in the carousel
    pf::Rect focusRect;   // its selected photo, in its own coordinates
    pf::Rect frame;       // where it stands now
    bool active = false;  // on screen, so that it can slide
};

struct Constants {
    double gap = 0;        // between batches
    double margin = 0;     // at the row's ends, under the edge fades
    double speed = 0;      // of a slide
    double waitingSpeed = 0;  // of a slide that waits for the previous one
};

struct Placement {
    std::vector<pf::Rect> positions;
    uint32_t focusable = 0;  // the selected batch's position
    double duration = 0;
    double displacement = 0;  // the selected batch's old centre x less its new one
};

// The shortest slide.
inline constexpr double kMinimumDuration = 0.2;

// Lays out the row around the selected batch (offset 0): its selected photo's centre on the
// carousel's centre line unless a row end comes into view, then the end at the margin. `batchAt`
// answers the batch at a signed offset, none beyond the first or last. `slides` for moves that
// animate (by an event or the carousel's own animation); `direction` 1 forward, 2 backward.
Placement place(pf::Size carousel, const std::function<std::optional<Batch>(int32_t offset)>& batchAt,
                const Constants& constants, bool slides, int32_t direction, bool waiting);
// The part of a batch at `frame` to present while it slides by `displacement` in a carousel
// `width` wide, in the batch's coordinates; zero when none of it shows.
pf::Rect visiblePart(const pf::Rect& frame, double width, double displacement);
// The caption's x in its batch, clear of the left fade `fadeWidth` wide.
double captionX(const pf::Rect& frame, double fadeWidth);

}  // namespace KRXPhotoBatchCarouselLayout

// The batch carousel's UI delegate: places batch views side by side with gaps, the selected
// photo centred, tells each batch which part of it shows so it makes only those photos, slides
// the row when the selection moves, and keeps each caption clear of the left fade. Main thread.
class KRXPhotoBatchCarouselViewUIDelegate final : public pf::Object, public KRXCarouselViewUIDelegate {
public:
    KRXPhotoBatchCarouselViewUIDelegate() = default;

    const std::vector<pf::Rect>& positions() const { return _positions; }
    double displacement() const { return _displacement; }

    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView& carousel,
                                                                 KRXCarouselViewUIOpContext& context) override;
    // Left empty on the box: the batch lies flat on the screen.
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {}
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(
        KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) override;

private:
    ~KRXPhotoBatchCarouselViewUIDelegate() override = default;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    std::vector<pf::Rect> _positions;
    double _displacement = 0;
};
