#include "app/vimmera/PhotoBatchViews.h"

#include "channels/pages/KRXFeedElement.h"
#include "channels/screens/KRXPhotoBatchViewsInterface.h"
#include "photos/KRXPhotoBatchDescriptionView.h"
#include "photos/KRXPhotoBatchView.h"
#include "photos/KRXPhotoCommentCountBadgeView.h"
#include "platform/graphics/PFBasicAnimation.h"

namespace {

// The channel screens know their photos as feed elements; the batch view holds them as objects.
class PhotoBatchViews final : public KRXPhotoBatchViewsInterface {
public:
    pf::Ref<GXControl> photoBatchView(PhotoSizeHandler sizeHandler, PhotoControlHandler controlHandler,
                                      std::vector<pf::Ref<KRXFeedElement>> items,
                                      const Description& description) override {
        auto view = pf::make<KRXPhotoBatchView>();
        view->setPhotoSizeHandler([sizeHandler](pf::Object& item) {
            auto* element = dynamic_cast<KRXFeedElement*>(&item);
            return element && sizeHandler ? sizeHandler(*element) : pf::Size{};
        });
        view->setPhotoControlHandler([controlHandler](pf::Object& item) -> pf::Ref<GXControl> {
            auto* element = dynamic_cast<KRXFeedElement*>(&item);
            return element && controlHandler ? controlHandler(*element) : nullptr;
        });
        auto caption = pf::make<KRXPhotoBatchDescriptionView>();
        caption->setAnchorPoint({0, 0});
        auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
        fade->setDuration(0.2);
        caption->setActions(pf::Value::dictionary({{"opacity", pf::Value(fade)}}));
        caption->setTitleBoldTitleDimmedTitle(description.title, description.boldTitle, description.dimmedTitle);
        view->setDescriptionView(caption);
        view->setItems(std::vector<pf::Ref<pf::Object>>(items.begin(), items.end()));
        return view;
    }

    pf::Ref<GXControl> commentCountBadge(std::optional<int32_t> commentStyle) override {
        auto badge = KRXPhotoCommentCountBadgeView::badgeViewWithStyle(KRXPhotoCommentCountBadgeView::kStyleSingle);
        if (commentStyle) badge->setCommentStyle(*commentStyle);
        return badge;
    }
};

}  // namespace

void installPhotoBatchViews() {
    static PhotoBatchViews views;
    KRXPhotoBatchViewsInterface::setShared(&views);
}
