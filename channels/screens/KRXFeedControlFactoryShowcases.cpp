// The makers of showcases (cycling carousels of posters, in two sizes), sub-scrollers (a header
// over a column of items made all at once), photo batches, and single photos and videos shown
// from their image assets.

#include "channels/pages/KRXFeedCommentsBadgeElement.h"
#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedInitialSelectionElement.h"
#include "channels/pages/KRXFeedPhotoBatchElement.h"
#include "channels/pages/KRXFeedPhotoElement.h"
#include "channels/pages/KRXFeedShowcaseElement.h"
#include "channels/pages/KRXFeedShowcaseLockingDelegate.h"
#include "channels/pages/KRXFeedSubScrollerElement.h"
#include "channels/pages/KRXFeedSuperShowcaseElement.h"
#include "channels/pages/KRXFeedVideoElement.h"
#include "channels/screens/KRXFeedCarouselDataSource.h"
#include "channels/screens/KRXFeedCollectionLayout.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedImageAssetProxy.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedMakerValues.h"
#include "channels/screens/KRXFeedShowcaseCarouselViewUIDelegate.h"
#include "channels/screens/KRXMusicStoreScrollerDataSource.h"
#include "channels/screens/KRXPhotoBatchViewsInterface.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "merchants/KRXMerchant.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXGridView.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXResourceImageProxy.h"

namespace {

using F = KRXFeedControlFactory;

constexpr const char* kUIDelegateKey = "KRXFeedCarouselUIDelegate";
constexpr const char* kLockingDelegateKey = "KRXFeedShowcaseLockingDelegate";

void tieToView(GXControl& view, const pf::Ref<pf::Object>& object, const char* key) {
    view.setValueForKey(pf::Value(object), key);
}

pf::Ref<GXControl> unhandled(const std::string& type) {
    _KRXLog(3, kKRXFeedParserLog, "Unhandled type key '%@'", type);
    return nullptr;
}

// What a showcase reads of its page.
struct ShowcaseData {
    pf::Ref<KRXFeedCarouselDataSource> source;
    size_t itemCount = 0;
    std::optional<std::string> identifier, accessibilityLabel;
    int32_t selectedIndex = 0;
    bool locking = false;
};

pf::Ref<GXControl> makeShowcase(const ShowcaseData& data, bool superShowcase) {
    auto carousel = pf::make<KRXCarouselView>();
    carousel->setPreferredHeight(
        float(KRXNormFromHeight(GXScaleHeightToScreen(superShowcase ? 394 : 238), kKRXReferenceResolutionScreen)));
    carousel->setPreferredWidth(float(KRXNormFromWidth(superShowcase ? 1136 : 514, kKRXReferenceResolution720)));
    // A super showcase of one item would only ever cycle onto itself.
    carousel->setCyclesItems(!superShowcase || data.itemCount != 1);
    pf::Ref<KRXFeedCarouselViewUIDelegateBase> uiDelegate;
    if (superShowcase) uiDelegate = pf::make<KRXFeedSuperShowcaseCarouselViewUIDelegate>();
    else uiDelegate = pf::make<KRXFeedShowcaseCarouselViewUIDelegate>();

    carousel->setDataSource(pf::IWeak<KRXCarouselViewDataSource>(data.source));
    carousel->setDelegate(pf::IWeak<KRXCarouselViewDelegate>(data.source));
    carousel->setUIDelegate(pf::IWeak<KRXCarouselViewUIDelegate>(uiDelegate));
    carousel->setIdentifier(data.identifier.value_or(""));
    carousel->setAccessibilityLabel(data.accessibilityLabel.value_or(""));
    carousel->setSelectedIndex(data.selectedIndex);
    tieToView(*carousel, data.source, kKRXFeedCollectionDataSourceKey);
    tieToView(*carousel, uiDelegate, kUIDelegateKey);
    if (data.locking)
        tieToView(*carousel,
                  KRXFeedShowcaseLockingDelegate::initWithShocaseCarouselViewLockingAtIndex(*carousel, data.selectedIndex),
                  kLockingDelegateKey);
    return carousel;
}

pf::Ref<GXControl> setupCommonShowcase(KRXFeedElement& element, bool superShowcase) {
    auto* showcase = dynamic_cast<KRXFeedShowcaseElement*>(&element);
    if (!showcase) return unhandled(element.type());
    ShowcaseData data;
    data.source = pf::make<KRXFeedCarouselDataSource>(pf::Ref<KRXFeedElement>(&element), "showcase");
    data.itemCount = showcase->items().size();
    data.identifier = element.identifier();
    data.accessibilityLabel = element.accessibilityLabel();
    if (const pf::Ref<KRXFeedInitialSelectionElement>& initial = showcase->initialSelection())
        if (initial->indexPath() && !initial->indexPath()->empty())
            data.selectedIndex = int32_t(std::min<uint64_t>(initial->indexPath()->front(), INT32_MAX));
    data.locking = showcase->isLocking();
    return makeShowcase(data, superShowcase);
}

pf::Ref<GXControl> setupCommonShowcase(const pf::Value& dictionary, bool superShowcase) {
    if (!dictionary.isDictionary()) return nullptr;
    ShowcaseData data;
    data.source = pf::make<KRXFeedCarouselDataSource>(dictionary, "showcase");
    data.source->setMerchant(F::currentMerchant());
    data.itemCount = dictionary["items"].isArray() ? dictionary["items"].count() : 0;
    data.identifier = KRXFeedStringForKey(dictionary, "identifier");
    data.accessibilityLabel = KRXFeedStringForKey(dictionary, "accessibility-label");
    return makeShowcase(data, superShowcase);
}

}  // namespace

pf::Ref<GXControl> F::_showcase(KRXFeedElement& element) { return setupCommonShowcase(element, false); }
pf::Ref<GXControl> F::_showcase(const pf::Value& dictionary) { return setupCommonShowcase(dictionary, false); }
pf::Ref<GXControl> F::_superShowcase(KRXFeedElement& element) { return setupCommonShowcase(element, true); }
pf::Ref<GXControl> F::_superShowcase(const pf::Value& dictionary) { return setupCommonShowcase(dictionary, true); }

// MARK: Sub-scrollers

namespace {

pf::Ref<GXControl> makeSubScroller(const pf::Ref<GXControl>& header, std::vector<pf::Ref<GXControl>> items,
                                   const std::optional<std::string>& accessibilityLabel) {
    auto scroller = pf::make<GXScrollControl>();
    scroller->setAutoChangeAnimationModes(true);
    std::vector<pf::Ref<GXControl>> column;
    if (header) {
        // The header sits indented in a row of its own, a little above the items.
        const float width = GXScaleWidthToScreen(855);
        const double height = header->sizeThatFits({0, 0}).height;
        auto wrapper = pf::make<GXControl>();
        wrapper->setFrame({0, 0, width, height});
        header->setFrame({GXScaleWidthToScreen(25), 0, width, height});
        wrapper->addSubview(header);
        column.push_back(wrapper);
        column.push_back(GXSpacerControl::spacerWithPixels(GXScaleHeightToScreen(18)));
    }
    for (pf::Ref<GXControl>& item : items) column.push_back(std::move(item));

    auto source = pf::make<KRXMusicStoreScrollerDataSource>();
    source->setControls(std::move(column));
    auto grid = pf::make<GXGridView>();
    grid->setDataSource(pf::IWeak<GXGridViewDataSource>(source));
    grid->setDelegate(pf::IWeak<GXGridViewDelegate>(source));
    tieToView(*grid, source, kKRXFeedCollectionDataSourceKey);
    grid->setFrame({{0, 0}, grid->sizeThatFits({0, 0})});
    scroller->setContent(grid);
    if (accessibilityLabel) scroller->setAccessibilityLabel(*accessibilityLabel);
    return scroller;
}

}  // namespace

pf::Ref<GXControl> F::_subScroller(KRXFeedElement& element) {
    auto* subScroller = dynamic_cast<KRXFeedSubScrollerElement*>(&element);
    if (!subScroller) return unhandled(element.type());
    pf::Ref<GXControl> header;
    if (subScroller->header()) header = controlForFeedElementTemplateName(*subScroller->header(), currentTemplateName());
    std::vector<pf::Ref<GXControl>> items;
    for (const pf::Ref<KRXFeedElement>& item : subScroller->scrollerItems()) {
        pf::Ref<GXControl> control = controlForFeedElementTemplateName(*item, currentTemplateName());
        if (control) items.push_back(control);
        else _KRXLog(3, kKRXFeedParserLog, "No item created for feed element: %@", item->description());
    }
    return makeSubScroller(header, std::move(items), element.accessibilityLabel());
}

pf::Ref<GXControl> F::_subScroller(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    const pf::Ref<GXMerchant> merchant = currentMerchant();
    const std::optional<std::string> templateName = currentTemplateName();
    pf::Ref<GXControl> header;
    const pf::Value& headerPage = dictionary["page-type"]["template-parameters"]["header"];
    if (headerPage.isDictionary()) header = controlForDictionaryMerchantTemplateName(headerPage, merchant, templateName);
    std::vector<pf::Ref<GXControl>> items;
    const pf::Value& list = dictionary["items"];
    for (size_t i = 0; list.isArray() && i < list.count(); ++i) {
        pf::Ref<GXControl> control = controlForDictionaryMerchantTemplateName(list[i], merchant, templateName);
        if (control) items.push_back(control);
        else _KRXLog(3, kKRXFeedParserLog, "No item created for item dictionary:%@", list[i]);
    }
    return makeSubScroller(header, std::move(items), std::nullopt);
}

// MARK: Photo batches, photos and videos

namespace {

pf::Value assetsOf(KRXFeedElement& item) {
    const std::optional<std::vector<pf::Ref<KRXFeedElement>>>* assets = nullptr;
    if (auto* photo = dynamic_cast<KRXFeedPhotoElement*>(&item)) assets = &photo->assets();
    else if (auto* video = dynamic_cast<KRXFeedVideoElement*>(&item)) assets = &video->previewImages();
    pf::Value list = pf::Value::array();
    if (assets && *assets)
        for (const pf::Ref<KRXFeedElement>& asset : **assets) list.append(pf::Value(pf::Ref<pf::Object>(asset)));
    return list;
}

pf::Ref<GXAsyncImageControl> asyncImage(KRXFeedElement& element, const pf::Value& assets,
                                        const std::optional<std::vector<pf::Ref<KRXFeedElement>>>& badges) {
    // Mixed pages show whole photos; elsewhere photos fill their cells.
    const bool scaledToFill = F::currentConfigurationName() != "mixed";
    auto proxy = pf::make<KRXFeedImageAssetProxy>(pf::Value(pf::Ref<pf::Object>(&element)), assets,
                                                  pf::dynamicCast<KRXMerchant>(F::currentMerchant()));
    proxy->setImageIsScaledToFill(scaledToFill);
    auto control = GXAsyncImageControl::imageControlWithImageProxy(pf::IRef<GXImageProxy>(proxy));
    control->setAcceptsFocus(true);
    control->setObject(pf::Value(pf::Ref<pf::Object>(&element)));
    control->setCropAndFill(scaledToFill);
    if (dynamic_cast<KRXFeedPhotoBatchElement*>(element.parent().get())) {
        control->setBackgroundColor(pf::Ref<PFColor>(GXColorGray10()));
        control->setFocusCursorHaloAdjustment(float(KRXNormToWidth(KRXNormFromWidth(-2, kKRXReferenceResolution1080))));
    } else {
        control->setDefaultImage(proxy->defaultImageForImageSize(0));
    }
    if (badges && !badges->empty()) {
        KRXPhotoBatchViewsInterface* views = KRXPhotoBatchViewsInterface::shared();
        auto* badge = dynamic_cast<KRXFeedCommentsBadgeElement*>(badges->front().get());
        std::optional<int32_t> commentStyle;
        if (badge && badge->style() == 1) commentStyle = 2;
        else if (badge && badge->style() == 0) commentStyle = 1;
        if (pf::Ref<GXControl> view = views ? views->commentCountBadge(commentStyle) : nullptr)
            control->setBadgeControlBadgePositionBadgeInset(view, 2, {0, 0});
    }
    return control;
}

}  // namespace

pf::Ref<GXControl> F::_photoBatch(KRXFeedElement& element) {
    auto* batch = dynamic_cast<KRXFeedPhotoBatchElement*>(&element);
    if (!batch) return unhandled(element.type());
    KRXPhotoBatchViewsInterface* views = KRXPhotoBatchViewsInterface::shared();
    if (!views) {
        _KRXLog(4, kKRXFeedParserLog, "No photo batch view for %@", element.type());
        return nullptr;
    }
    auto sizeOf = [](KRXFeedElement& item) { return KRXFeedImageAssetSize(KRXFeedLargestImageAsset(assetsOf(item))); };
    // The template of the moment the batch asks, as the factory's other makers read it.
    auto controlOf = [](KRXFeedElement& item) { return controlForFeedElementTemplateName(item, currentTemplateName()); };
    return views->photoBatchView(sizeOf, controlOf, batch->items().value_or(std::vector<pf::Ref<KRXFeedElement>>{}),
                                 {batch->title(), batch->boldTitle(), batch->dimmedTitle()});
}

pf::Ref<GXControl> F::_photoBatch(const pf::Value& dictionary) { return unhandled(dictionary["type"].stringValue()); }

pf::Ref<GXControl> F::_photo(KRXFeedElement& element) {
    auto* photo = dynamic_cast<KRXFeedPhotoElement*>(&element);
    if (!photo) return unhandled(element.type());
    return asyncImage(element, assetsOf(element), photo->badges());
}

pf::Ref<GXControl> F::_video(KRXFeedElement& element) {
    auto* video = dynamic_cast<KRXFeedVideoElement*>(&element);
    if (!video) return unhandled(element.type());
    pf::Ref<GXAsyncImageControl> control = asyncImage(element, assetsOf(element), video->badges());
    auto mark = GXImageControl::imageControl();
    mark->setImageProxy(pf::IRef<GXImageProxy>(KRXResourceImageProxy::imageProxyWithImageNameImageType("PlayIndicator", "png")));
    control->setBadgeControlBadgePositionBadgeInset(mark, 0, {0, 0});
    return control;
}
