#pragma once

#include "channels/screens/KRXPhotoBatchViewsInterface.h"
#include "ui/core/controls/GXControl.h"

#include <optional>
#include <vector>

namespace vtest {

// Stands in for the photo feature's batch views: keeps what the makers gave it and answers
// plain controls.
class RecordingPhotoBatchViews final : public KRXPhotoBatchViewsInterface {
public:
    pf::Ref<GXControl> photoBatchView(PhotoSizeHandler size, PhotoControlHandler control,
                                      std::vector<pf::Ref<KRXFeedElement>> batchItems,
                                      const Description& batchDescription) override {
        sizeHandler = std::move(size);
        controlHandler = std::move(control);
        items = std::move(batchItems);
        description = batchDescription;
        made = pf::make<GXControl>();
        return made;
    }
    pf::Ref<GXControl> commentCountBadge(std::optional<int32_t> commentStyle) override {
        badgeStyles.push_back(commentStyle);
        return pf::make<GXControl>();
    }

    PhotoSizeHandler sizeHandler;
    PhotoControlHandler controlHandler;
    std::vector<pf::Ref<KRXFeedElement>> items;
    Description description;
    pf::Ref<GXControl> made;
    std::vector<std::optional<int32_t>> badgeStyles;
};

}  // namespace vtest
