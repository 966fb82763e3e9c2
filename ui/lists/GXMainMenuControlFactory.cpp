#include "ui/lists/GXMainMenuControlFactory.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXControlFactoryHelpers.h"
#include "ui/lists/GXMainMenuSelectionHandler.h"
#include "ui/lists/GXMediaObjectButtonSelectionHandler.h"

namespace {

constexpr float kMovieCropAspectRatio = 0.66470599f;
constexpr float kSquareCropAspectRatio = 1.0f;
constexpr double kReflectionAmount = 0.1;
constexpr double kReflectionBaseline = 0.073;
constexpr double kTitleWidthScale = 1.2;
constexpr double kTitleVerticalOffset = 0.04;
constexpr int32_t kPlayOnSelect = 0;

pf::Ref<KRXImage> defaultImageOfProxy(const pf::IRef<GXImageProxy>& proxy) {
    return proxy ? proxy->defaultImageForImageSize(GXImageSizeSmall) : nullptr;
}

const std::string* titlePointer(const std::optional<std::string>& text) { return text ? &*text : nullptr; }

}  // namespace

pf::Ref<GXMainMenuControlFactory> GXMainMenuControlFactory::factory() { return pf::make<GXMainMenuControlFactory>(); }

GXMainMenuControlFactory::~GXMainMenuControlFactory() = default;

pf::Ref<GXControl> GXMainMenuControlFactory::controlForData(const pf::Value& datum, GXControl*, GXControl*) {
    pf::Ref<pf::Object> object = datum.objectValue();
    pf::Ref<GXPosterControl> poster;
    if (auto asset = mediaAssetOfDatum(datum)) poster = _posterControlForAsset(asset);
    else if (auto* collection = dynamic_cast<GXMediaCollection*>(object.get()))
        poster = _posterControlForCollection(pf::IRef<GXMediaCollection>(object, collection));
    else if (auto item = pf::dynamicCast<KRXDataItem>(object)) poster = _posterControlForMediaItem(item);
    if (!poster) return nullptr;

    pf::IRef<GXSelectionHandler> wrapped = _selectionHandler ? _selectionHandler : poster->selectionHandler();
    poster->setSelectionHandler(GXMainMenuSelectionHandler::handlerWithHandler(std::move(wrapped)));
    return poster;
}

pf::Ref<GXPosterControl> GXMainMenuControlFactory::_posterControlForAsset(const pf::IRef<GXMediaAsset>& asset) const {
    std::optional<std::string> title = asset->title();
    auto poster = GXPosterControl::posterButtonWithImageProxyTitle(nullptr, titlePointer(title));
    if (asset->mediaType() == GXMediaType::movie()) {
        poster->setCropAspectRatio(kMovieCropAspectRatio);
        poster->setReflectionBaseline(kReflectionBaseline);
    } else {
        poster->setCropAspectRatio(kSquareCropAspectRatio);
        poster->setReflectionBaseline(kReflectionBaseline);
        poster->setTitleVerticalOffset(kTitleVerticalOffset);
        if (asset->mediaType() == GXMediaType::ytVideo()) poster->setDeletterboxImage(true);
    }
    poster->setAlwaysShowTitles(false);
    pf::IRef<GXImageProxy> proxy = asset->imageProxy();
    poster->setImageProxy(proxy);
    poster->setDefaultImage(defaultImageOfProxy(proxy));
    poster->setReflectionAmount(kReflectionAmount);
    poster->setTitleWidthScale(kTitleWidthScale);
    auto handler = pf::make<GXMediaObjectButtonSelectionHandler>();
    handler->setSelectionHandlerType(kPlayOnSelect);
    poster->setSelectionHandler(handler);
    poster->setAcceptsFocus(true);
    poster->setObject(pf::Value(asset.object()));
    return poster;
}

pf::Ref<GXPosterControl> GXMainMenuControlFactory::_posterControlForCollection(
    const pf::IRef<GXMediaCollection>& collection) const {
    std::optional<std::string> title = collection->title();
    pf::Ref<GXPosterControl> poster;
    if (collection->mediaType() == GXMediaType::movie()) {
        poster = GXPosterControl::posterButtonWithImageProxyTitle(nullptr, titlePointer(title));
        poster->setCropAspectRatio(kMovieCropAspectRatio);
    } else {
        std::optional<std::string> artist = collection->artist();
        poster = GXPosterControl::twoLinePosterButtonWithImageProxyTitleSubtitle(nullptr, titlePointer(title),
                                                                                titlePointer(artist));
        poster->setCropAspectRatio(kSquareCropAspectRatio);
    }
    poster->setAlwaysShowTitles(false);
    pf::IRef<GXImageProxy> proxy = collection->imageProxy();
    poster->setImageProxy(proxy);
    if (collection->collectionType() == GXMediaCollectionType::lumoraMerrowMix())
        poster->setDefaultImage(GXThemeInfo::sharedTheme()->_krxImageForFileOfType("MerrowMixDefaultSmall", "png"));
    else
        poster->setDefaultImage(defaultImageOfProxy(proxy));
    poster->setReflectionAmount(kReflectionAmount);
    poster->setReflectionBaseline(kReflectionBaseline);
    poster->setTitleWidthScale(kTitleWidthScale);
    poster->setAcceptsFocus(true);
    poster->setObject(pf::Value(collection.object()));
    return poster;
}

pf::Ref<GXPosterControl> GXMainMenuControlFactory::_posterControlForMediaItem(const pf::Ref<KRXDataItem>& item) const {
    auto poster = GXPosterControl::control();
    poster->setPosterStyle(1);
    pf::Ref<GXMediaType> type = GXMediaUtilities::mediaTypeForKRXDataAsset(item.get());
    const char* property = type == GXMediaType::song() ? kKRXDataPropertyCollectionName : kKRXDataPropertyName;
    pf::Value name = item->valueForProperty(property);
    std::string title = name.isString() ? name.stringValue() : GXLocalizedString("UnknownAlbumTopShelfTitle");
    poster->setNonAttributedTitle(&title);
    poster->setDefaultImage(GXMediaType::defaultImageForMediaTypeForImageSize(type.get(), GXImageSizeSmall));
    poster->setImageProxy(pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(item)));
    bool movie = type == GXMediaType::movie() || type == GXMediaType::storeRentalMovie();
    poster->setCropAspectRatio(movie ? kMovieCropAspectRatio : kSquareCropAspectRatio);
    poster->setReflectionAmount(kReflectionAmount);
    poster->setReflectionBaseline(kReflectionBaseline);
    poster->setTitleVerticalOffset(kTitleVerticalOffset);
    poster->setObject(pf::Value(pf::Ref<pf::Object>(item)));
    return poster;
}
