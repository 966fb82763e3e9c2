#pragma once

#include "platform/base/Object.h"
#include "ui/widgets/KRXCarouselViewItemsConfig.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"

#include <array>

// Lays out a showcase carousel: four positions, the selection in the middle one (one to the left
// while moving backwards), and its items side by side at fixed offsets from the centre, moving
// in 0.35 s on a press and gliding for 0.5 s of each 5.5 s automatic step. Stateless.
class KRXFeedCarouselViewUIDelegateBase : public pf::Object, public KRXCarouselViewUIDelegate {
public:
    // One position: x offset from the centre and z, in points of a 1280-wide screen; opacity.
    struct Position {
        double x, z, opacity;
    };
    using PositionTable = std::array<Position, 5>;

    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView& carousel,
                                                                 KRXCarouselViewUIOpContext& context) override;
    // Left empty on the box: the carousel keeps its own flat perspective.
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {}
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(
        KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) override;

protected:
    explicit KRXFeedCarouselViewUIDelegateBase(const PositionTable& table) : _table(table) {}
    ~KRXFeedCarouselViewUIDelegateBase() override = default;

private:
    const PositionTable& _table;
};

class KRXFeedShowcaseCarouselViewUIDelegate final : public KRXFeedCarouselViewUIDelegateBase {
public:
    KRXFeedShowcaseCarouselViewUIDelegate();

private:
    ~KRXFeedShowcaseCarouselViewUIDelegate() override = default;
};

// The super showcase's items are more than twice as wide, and so are its steps.
class KRXFeedSuperShowcaseCarouselViewUIDelegate final : public KRXFeedCarouselViewUIDelegateBase {
public:
    KRXFeedSuperShowcaseCarouselViewUIDelegate();

private:
    ~KRXFeedSuperShowcaseCarouselViewUIDelegate() override = default;
};
