#include "app/vimmera/PhotoBatchViews.h"

#include "channels/pages/KRXFeedElement.h"
#include "channels/screens/KRXPhotoBatchViewsInterface.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "photos/KRXPhotoBatchBrowserView.h"
#include "photos/KRXPhotoBatchDescriptionView.h"
#include "photos/KRXPhotoBatchView.h"
#include "photos/KRXPhotoCommentCountBadgeView.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/controls/GXPanelControl.h"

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

    // The media browser: the photo feature's batch browser view, its grid and header.
    pf::Ref<GXControl> browserView() override { return pf::make<KRXPhotoBatchBrowserView>(); }
    GXGridView* browserGrid(GXControl& view) override {
        auto* browser = dynamic_cast<KRXPhotoBatchBrowserView*>(&view);
        return browser ? browser->grid() : nullptr;
    }
    void configureBrowserGrid(GXControl& view) override {
        if (auto* browser = dynamic_cast<KRXPhotoBatchBrowserView*>(&view)) browser->configureGridAsPhotoContainer();
    }
    void focusBrowserGridAtIndex(GXControl& view, int32_t index) override {
        if (auto* browser = dynamic_cast<KRXPhotoBatchBrowserView*>(&view)) browser->focusGridControlAtIndex(index);
    }
    void setBrowserHeader(GXControl& view, const BrowserHeader& header) override {
        GXPhotoBrowserHeaderControl* control = headerOf(view);
        if (!control) return;
        control->setTitle(header.title.value_or(""));
        control->setCount(int64_t(header.count));
        control->setSubtitle(header.subtitle.value_or(""));
        control->setIcon(header.icon);
        setBrowserHeaderButtons(view, header.buttons);
    }
    void setBrowserHeaderButtons(GXControl& view, const std::vector<pf::Ref<GXControl>>& buttons) override {
        GXPhotoBrowserHeaderControl* control = headerOf(view);
        if (!control) return;
        GXPhotoBrowserHeaderControl::Buttons banner;
        for (const pf::Ref<GXControl>& button : buttons)
            if (auto made = pf::dynamicCast<GXPhotoBrowserBannerButton>(button)) banner.push_back(made);
        control->setButtons(banner);
    }
    void setBrowserHeaderAcceptsFocus(GXControl& view, bool accepts) override {
        if (GXPhotoBrowserHeaderControl* control = headerOf(view)) control->setAcceptsFocus(accepts);
    }
    pf::Ref<GXControl> bannerButton(const std::optional<std::string>& text, pf::Ref<KRXImage> focusedImage,
                                    pf::Ref<KRXImage> unfocusedImage) override {
        auto button = GXPhotoBrowserBannerButton::button();
        button->setText(text.value_or(""));
        button->setFocusedImage(std::move(focusedImage));
        button->setUnFocusedImage(std::move(unfocusedImage));
        return button;
    }

private:
    static GXPhotoBrowserHeaderControl* headerOf(GXControl& view) {
        auto* browser = dynamic_cast<KRXPhotoBatchBrowserView*>(&view);
        return browser ? browser->header() : nullptr;
    }
};

}  // namespace

void installPhotoBatchViews() {
    static PhotoBatchViews views;
    KRXPhotoBatchViewsInterface::setShared(&views);
}
