/*
 * Makes the controls that show photos and photo collections, choosing the kind by who asks.
 * controlForData and heightForControlForData each walk a table of requester types and run the
 * first row that matches. A collection in a grid becomes a cycler, which later comes back as a
 * requester itself, directly or through its data source, and gets its posters from
 * _cyclerItemForDataCurrentControlRequestedBy. That method reads the collection from the cycler's
 * object and display options from its metadata, so _cyclerForData and _gridItemForData must have
 * stored them there first. The selection handler is passed on to menu items, images, cyclers and
 * posters as they are made.
 */
#include "photos/GXPhotoControlFactory.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/model/GXPhotoProviderForCollectionImpl.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "photos/GXPhotoCollectionDataSource.h"
#include "platform/base/Format.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controllers/GXMenuController.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXCyclerControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXGridControl.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediaListControl.h"
#include "ui/lists/GXMediaPreviewControlFactory.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMetadataPreviewControlFactory.h"
#include "ui/lists/GXProviderGroup.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <array>

namespace {

// The cycler keeps its data source weakly; this value on the cycler owns it for the cycler's life.
constexpr const char* kCyclerDataSourceKey = "GXPhotoCollectionDataSource";

// Heights are given in the 720-line design space.
constexpr float kDesignHeight = 720;
// These are scaled by the real screen height: on a 1080-line screen a faces tile is 202 * 1080 /
// 720 = 303 high, a single photo 219 and a shelf item 378.
constexpr float kFacesTileHeight = 202;
constexpr float kCollectionTileHeight = 259;
constexpr float kPhotoTileHeight = 146;
constexpr float kShelfItemHeight = 252;

// Also true for classes derived from T, which is why row order matters in the tables. A null
// control matches nothing, so a null requester ends up with no control and height 0.
template <class T>
bool isA(GXControl* control) {
    return dynamic_cast<T*>(control) != nullptr;
}

// The result is a borrowed pointer, usable as long as the datum keeps the object alive. It is null
// when the value holds no object or one of another type.
template <class T>
T* objectOf(const pf::Value& datum) {
    return dynamic_cast<T*>(datum.objectValue().get());
}

// Without a main screen this is 0, and so are the grid and shelf heights computed from it.
float screenHeight() { return GXScreen::hasMainScreen() ? float(GXScreen::drawingBounds().size.height) : 0; }

// An asset counts as video when its type is a kind of movie, while a collection must have exactly
// the video type. An asset without a type, a null value or any other object is not a video.
bool isVideo(const pf::Value& object) {
    if (auto* asset = objectOf<GXMediaAsset>(object)) {
        auto type = asset->mediaType();
        return type && type->isKindOfMediaType(GXMediaType::movie().get());
    }
    if (auto* collection = objectOf<GXMediaCollection>(object))
        return collection->collectionType() == GXMediaCollectionType::video();
    return false;
}

bool isCollectionOfType(const GXPhotoMediaCollection& collection, const pf::Ref<GXMediaCollectionType>& type) {
    return collection.collectionType() == type;
}

std::string countText(const char* key) { return GXLocalizedString(key); }
std::string countText(const char* key, size_t n) { return pf::format(GXLocalizedString(key), int64_t(n)); }
std::string countText(const char* key, size_t a, size_t b) {
    return pf::format(GXLocalizedString(key), int64_t(a), int64_t(b));
}

using Maker = pf::Ref<GXControl> (*)(GXPhotoControlFactory&, const pf::Value&, GXControl*, GXControl*);
// The lambdas in the table capture nothing, so they convert to plain function pointers; what they
// need, the factory included, has to come in as arguments.
struct MakerRow {
    bool (*matches)(GXControl*);
    Maker make;
};

// Tried in order: the first kind the requester is decides.
const std::array<MakerRow, 6>& makerTable() {
    static const std::array<MakerRow, 6> table{{
        {isA<GXListControl>, [](GXPhotoControlFactory& f, const pf::Value& d, GXControl*, GXControl*) {
             return f._menuItemForData(d);
         }},
        {isA<GXGridControl>, [](GXPhotoControlFactory& f, const pf::Value& d, GXControl*, GXControl*) {
             return f._gridItemForData(d);
         }},
        {isA<GXGridView>, [](GXPhotoControlFactory& f, const pf::Value& d, GXControl*, GXControl*) {
             return f._gridItemForData(d);
         }},
        {isA<GXCyclerControl>, [](GXPhotoControlFactory& f, const pf::Value& d, GXControl* current, GXControl* requester) {
             return f._cyclerItemForDataCurrentControlRequestedBy(d, current, requester);
         }},
        {isA<GXMenuController>, [](GXPhotoControlFactory& f, const pf::Value& d, GXControl*, GXControl*) {
             return f._previewControlForData(d);
         }},
        {isA<GXMediaShelfView>, [](GXPhotoControlFactory& f, const pf::Value& d, GXControl* current, GXControl* requester) {
             return f._shelfItemForDataCurrentControlRequestedBy(d, current, requester);
         }},
    }};
    return table;
}

using HeightRule = float (*)(const GXPhotoControlFactory&, const pf::Value&, GXControl*);
struct HeightRow {
    bool (*matches)(GXControl*);
    HeightRule height;
};

// Kept apart from the maker table, and the two differ: cyclers, grid views and menu controllers
// have no height row of their own, and GXMediaListControl has no maker row of its own.
const std::array<HeightRow, 4>& heightTable() {
    static const std::array<HeightRow, 4> table{{
        {isA<GXListControl>, [](const GXPhotoControlFactory& f, const pf::Value&, GXControl*) {
             auto theme = GXThemeInfo::sharedTheme();
             // Rows without thumbnails are lower. The same setting makes _menuItemForData leave
             // out the image, so the two must agree.
             return f.useMinumumImages() ? theme->textImageNoThumbnailRowHeight() : theme->textImageRowHeight();
         }},
        {isA<GXMediaListControl>, [](const GXPhotoControlFactory&, const pf::Value& d, GXControl* requester) {
             return GXMetadataPreviewControlFactory::factory()->heightForControlForData(d, requester);
         }},
        {isA<GXGridControl>, [](const GXPhotoControlFactory&, const pf::Value& d, GXControl*) {
             // Anything that is not a photo collection, a null datum included, gets the height of
             // a single photo.
             float design = kPhotoTileHeight;
             if (auto* collection = objectOf<GXPhotoMediaCollection>(d))
                 design = isCollectionOfType(*collection, GXMediaCollectionType::pixendraFaces()) ? kFacesTileHeight
                                                                                                  : kCollectionTileHeight;
             return screenHeight() * design / kDesignHeight;
         }},
        {isA<GXMediaShelfView>, [](const GXPhotoControlFactory&, const pf::Value&, GXControl*) {
             return screenHeight() * kShelfItemHeight / kDesignHeight;
         }},
    }};
    return table;
}

}  // namespace

GXPhotoControlFactory::GXPhotoControlFactory() = default;
GXPhotoControlFactory::~GXPhotoControlFactory() = default;

pf::Ref<GXPhotoControlFactory> GXPhotoControlFactory::make() { return pf::make<GXPhotoControlFactory>(); }

// The new factory does not take over this one's selection handler; _cyclerForData sets it
// afterwards.
pf::Ref<GXPhotoControlFactory> GXPhotoControlFactory::newStandardFactory() const { return make(); }

// Each call of the maker creates a separate factory, so a handler set on one does not reach the
// others.
void GXInstallStandardPhotoControlFactory() {
    GXPhotoControlFactory::setMaker([]() -> pf::IRef<GXControlFactory> { return GXPhotoControlFactory::make(); });
}

pf::IRef<GXSelectionHandler> GXPhotoControlFactory::selectionHandler() const { return _selectionHandler; }

void GXPhotoControlFactory::setSelectionHandler(pf::IRef<GXSelectionHandler> handler) {
    _selectionHandler = std::move(handler);
}

// Built on first use and then kept, so the reference stays good as long as the factory lives.
const GXDateSkeletonFormatter& GXPhotoControlFactory::formatter() {
    if (!_formatter) _formatter = std::make_unique<GXDateSkeletonFormatter>("yMMMd", "", "");
    return *_formatter;
}

// Of the makers, those for cyclers and shelves receive currentControl and may refill it; the
// others build a new control each time. An unknown requester gets null.
pf::Ref<GXControl> GXPhotoControlFactory::controlForData(const pf::Value& datum, GXControl* currentControl,
                                                         GXControl* requester) {
    for (const MakerRow& row : makerTable())
        if (row.matches(requester)) return row.make(*this, datum, currentControl, requester);
    return nullptr;
}

float GXPhotoControlFactory::heightForControlForData(const pf::Value& datum, GXControl* requester) {
    for (const HeightRow& row : heightTable())
        if (row.matches(requester)) return row.height(*this, datum, requester);
    return 0;
}

pf::Ref<GXControl> GXPhotoControlFactory::_menuItemForData(const pf::Value& datum) {
    auto* collection = objectOf<GXPhotoMediaCollection>(datum);
    if (!collection) return nullptr;
    auto item = GXMenuItem::control();
    item->setText(collection->collectionName());
    item->setObject(datum);
    const size_t count = collection->mediaAssets().size();
    // An empty collection shows no number at all rather than "(0)"; one with 12 assets shows
    // "(12)".
    if (count > 0) item->setRightJustifiedText(pf::format("(%ld)", int64_t(count)));
    if (!_useMinimumImages) {
        if (auto key = collection->keyAsset()) item->setImageProxy(key->imageProxy());
    }
    item->setSelectionHandler(_selectionHandler);
    return item;
}

pf::Ref<GXControl> GXPhotoControlFactory::_gridItemForData(const pf::Value& datum) {
    if (auto* photo = objectOf<GXPhotoMediaAsset>(datum)) {
        auto image = GXAsyncImageControl::imageControlWithImageProxy(photo->imageProxy());
        image->setSelectionHandler(_selectionHandler);
        image->setCropAndFill(true);
        image->setDefaultImage(GXThemeInfo::sharedTheme()->emptyPhotoAlbumImage());
        image->setAcceptsFocus(true);
        image->setObject(datum);
        // Puts the play icon on movies, so a video can be told from a still in the grid.
        _decorateControlWithPlayIconForMediaObject(image.get(), datum);
        return image;
    }
    if (objectOf<GXPhotoMediaCollection>(datum)) {
        auto cycler = _cyclerForData(datum);
        // Read back in _cyclerItemForDataCurrentControlRequestedBy, which applies the value to
        // each poster it builds or refills for this cycler.
        if (cycler) cycler->setSubcontrolMetaData(pf::Value::dictionary({{"setAlwaysShowTitles", true}}));
        return cycler;
    }
    return nullptr;
}

// Builds the cycler for a collection in one of two ways. A streaming collection on a DPAP client
// gets a GXPhotoCollectionDataSource, which fetches its photos in steps; any other collection gets
// a provider over its assets. Object, focus and selection handler are set the same way for both.
pf::Ref<GXCyclerControl> GXPhotoControlFactory::_cyclerForData(const pf::Value& datum) {
    auto* collection = objectOf<GXPhotoMediaCollection>(datum);
    if (!collection) return nullptr;
    pf::Ref<GXCyclerControl> cycler;
    auto* streaming = dynamic_cast<GXStreamingPhotoCollection*>(collection);
    if (streaming && KRXDataClientIsDPAPClient(streaming->dataClient().get())) {
        auto source = pf::make<GXPhotoCollectionDataSource>(pf::Ref<GXStreamingPhotoCollection>(streaming));
        source->setSelectionHandler(_selectionHandler);
        cycler = pf::make<GXCyclerControl>();
        cycler->setDelegate(pf::IWeak<GXCyclerDelegate>(source));
        cycler->setDataSource(pf::IWeak<GXCyclerDataSource>(source));
        // This has to happen while the local reference still holds the source. The delegate and
        // data source are weak, so without the stored value both would be empty as soon as this
        // block ends.
        cycler->setValueForKey(pf::Value(pf::Ref<pf::Object>(source)), kCyclerDataSourceKey);
    }
    if (!cycler) {
        // The provider gets a factory of its own, which needs the handler so that posters made
        // through it respond to selection like those made here.
        auto factory = newStandardFactory();
        factory->setSelectionHandler(_selectionHandler);
        auto provider = GXPhotoProviderForCollectionImpl::providerForCollectionControlFactory(
            pf::Ref<GXPhotoMediaCollection>(collection), pf::IRef<GXControlFactory>(factory));
        // Pairs a reference that keeps the provider alive with a pointer to its interface part,
        // reached through GXPhotoProviderForCollection.
        pf::IRef<GXProvider> asProvider(pf::Ref<pf::Object>(provider),
                                        static_cast<GXPhotoProviderForCollection*>(provider.get()));
        cycler = GXCyclerControl::cyclerWithProvider(asProvider);
        if (auto key = collection->keyAssetID()) {
            // Wrapping the provider in a group gives a lookup from the key photo's hash to its
            // index, so the cycler opens on the key photo. If the photo is not found, the cycler
            // keeps its default start.
            const int32_t start = GXProviderGroup::groupWithProviders({asProvider})->groupIndexForHash(*key);
            if (start != GXNotFound) cycler->setStartIndex(start);
        }
    }
    cycler->setAcceptsFocus(true);
    cycler->setSelectionHandler(_selectionHandler);
    // Required, not just informative: when this cycler asks for its items, the collection is taken
    // from this object, and without it every request would return null.
    cycler->setObject(datum);
    return cycler;
}

// Builds or refills the poster for one turn of a cycler. The datum is the photo, whereas title,
// subtitle and style come from the collection held by the requester.
pf::Ref<GXControl> GXPhotoControlFactory::_cyclerItemForDataCurrentControlRequestedBy(const pf::Value& datum,
                                                                                    GXControl* currentControl,
                                                                                    GXControl* requester) {
    if (!requester) return nullptr;
    const pf::Value collectionValue = requester->object();
    auto* collection = objectOf<GXPhotoMediaCollection>(collectionValue);
    auto* photo = objectOf<GXPhotoMediaAsset>(datum);
    // A null datum is allowed and gives a poster without a photo, as GXPhotoCollectionDataSource
    // needs before its first photo arrives. A datum that is something other than a photo is
    // refused.
    if (!collection || (!datum.isNull() && !photo)) return nullptr;

    const auto type = collection->collectionType();
    const bool faces = type == GXMediaCollectionType::pixendraFaces();
    pf::IRef<GXImageProxy> proxy;
    // In a faces collection the image is cut to the face belonging to this collection, so a group
    // picture shows the right person.
    if (photo && faces)
        proxy = photo->subImageProxyWithRect(photo->faceRectForFaceCollectionID(collection->collectionID().value_or("")));
    else if (photo)
        proxy = photo->imageProxy();
    const std::optional<std::string> subtitle = _subtitleForCollection(*collection);
    const std::optional<std::string> name = collection->collectionName();

    // A poster passed in is refilled whatever the collection's type; the type is checked only when
    // a new one has to be made. Corner radius, image size and similar settings of a faces tile are
    // made at creation and not repeated here.
    pf::Ref<GXPosterControl> poster(dynamic_cast<GXPosterControl*>(currentControl));
    if (poster) {
        poster->setImageProxy(proxy);
        poster->setNonAttributedTitle(name ? &*name : nullptr);
        // Faces tiles get no subtitle from this factory, either when new or when refilled. One set
        // by the data source is therefore left alone here.
        if (!faces) poster->setNonAttributedSubtitle(subtitle ? &*subtitle : nullptr);
    } else if (type == GXMediaCollectionType::pixendraEvent() || type == GXMediaCollectionType::pixendraAlbum() ||
               type == GXMediaCollectionType::pixendraSlideshow()) {
        poster = GXPosterControl::tilePosterWithImageProxyTitleSubtitle(proxy, name ? &*name : nullptr,
                                                                        subtitle ? &*subtitle : nullptr);
    } else if (faces) {
        poster = GXPosterControl::tilePosterWithImageProxyTitleSubtitle(proxy, name ? &*name : nullptr, nullptr);
        poster->setCornerRadius(KRXNormFromWidth(0, kKRXReferenceResolution720));
        poster->setReflectionAmount(0.001);
        poster->setReflectionBaseline(0.14);
        poster->setImageSize(GXImageSizeLarge);
    } else {
        // Collections of other types have no tile style, so without a poster to refill they get no
        // control.
        return nullptr;
    }

    auto* cycler = dynamic_cast<GXCyclerControl*>(requester);
    // A requester that is not a cycler has no metadata, and the lookups below then run on a null
    // value.
    const pf::Value metadata = cycler ? cycler->subcontrolMetadata() : pf::Value();
    poster->setCropAspectRatio(1.0f);
    poster->setAlwaysShowTitles(metadata["setAlwaysShowTitles"].boolValue());
    poster->setIgnoreLoadAndDisplayOnDemandDisableAnimations(true);
    // An event directly inside a grid control uses the theme's empty event picture. Otherwise the
    // collection's own default image is used, and when it has no proxy the poster's default image
    // is not touched.
    if (type == GXMediaCollectionType::pixendraEvent() && dynamic_cast<GXGridControl*>(requester->parent()))
        poster->setDefaultImage(GXThemeInfo::sharedTheme()->emptyPhotoEventImage());
    else if (auto collectionProxy = collection->imageProxy())
        poster->setDefaultImage(collectionProxy->defaultImageForImageSize(GXImageSizeMedium));
    poster->setSelectionHandler(_selectionHandler);
    poster->setAcceptsFocus(true);
    // These come after the creation values so that the cycler's metadata wins. A faces tile starts
    // with a baseline of 0.14; metadata holding 0.2 replaces it, while a missing or non-numeric
    // entry leaves it.
    if (metadata["setReflectionAmount"].isNumber()) poster->setReflectionAmount(metadata["setReflectionAmount"].doubleValue());
    if (metadata["setReflectionBaseline"].isNumber())
        poster->setReflectionBaseline(metadata["setReflectionBaseline"].doubleValue());
    if (metadata["setTitleWidthScale"].isNumber()) poster->setTitleWidthScale(metadata["setTitleWidthScale"].doubleValue());
    // The badge goes by the photo, but the object set next is the collection, so selecting the
    // tile leads to the whole collection and not to the photo on show.
    _decorateControlWithPlayIconForMediaObject(poster.get(), datum);
    poster->setObject(collectionValue);
    return poster;
}

pf::Ref<GXControl> GXPhotoControlFactory::_previewControlForData(const pf::Value& datum) {
    auto* collection = objectOf<GXPhotoMediaCollection>(datum);
    if (!collection) return nullptr;
    auto previews = GXMediaPreviewControlFactory::factory();
    const auto assets = collection->mediaAssets();
    // With full images all assets go to the preview, even an empty list. With minimum images just
    // the first asset is used, so the list must be checked for being empty before front() is
    // called.
    if (!_useMinimumImages) return previews->previewControlForAssets(assets);
    return assets.empty() ? nullptr : previews->previewControlForAsset(assets.front());
}

// Unlike the cycler's poster, this one carries the photo itself as its object and is not made for
// a null datum.
pf::Ref<GXControl> GXPhotoControlFactory::_shelfItemForDataCurrentControlRequestedBy(const pf::Value& datum,
                                                                                   GXControl* currentControl,
                                                                                   GXControl*) {
    auto* photo = objectOf<GXPhotoMediaAsset>(datum);
    if (!photo) return nullptr;
    const std::optional<std::string> title = photo->title();
    pf::Ref<GXPosterControl> poster(dynamic_cast<GXPosterControl*>(currentControl));
    if (poster) {
        poster->setImageProxy(photo->imageProxy());
        poster->setNonAttributedTitle(title ? &*title : nullptr);
    } else {
        poster = GXPosterControl::posterButtonWithImageProxyTitle(photo->imageProxy(), title ? &*title : nullptr);
    }
    // Applied to new and refilled posters alike, so a recycled one ends up with the same look as a
    // fresh one.
    poster->setCropAspectRatio(1.0f);
    poster->setReflectionAmount(0.1);
    poster->setReflectionBaseline(0.073);
    poster->setTitleWidthScale(1.2);
    poster->setSelectionHandler(_selectionHandler);
    poster->setDefaultImage(GXThemeInfo::sharedTheme()->emptyPhotoShelfSquareImage());
    poster->setObject(datum);
    return poster;
}

// Works on posters and async images and leaves any other control untouched. The two differ in how
// the icon is given to the badge and how the badge is placed.
void GXPhotoControlFactory::_decorateControlWithPlayIconForMediaObject(GXControl* control, const pf::Value& object) {
    auto* poster = dynamic_cast<GXPosterControl*>(control);
    auto* image = dynamic_cast<GXAsyncImageControl*>(control);
    if (!poster && !image) return;
    pf::Ref<GXImageControl> badge;
    pf::IRef<GXImageProxy> icon;
    // For anything but a video the badge stays null and is still passed on below, because the
    // poster may be a refilled one that last showed a video.
    if (isVideo(object)) {
        badge = GXImageControl::imageControl();
        icon = pf::IRef<GXImageProxy>(KRXResourceImageProxy::imageProxyWithImageNameImageType("PlayIndicator", "png"));
    }
    if (poster) {
        if (badge) badge->setImageProxy(icon);
        poster->setBadgeControlAtPositionBadgeInset(badge, 0, {});
    } else {
        if (badge) badge->setImageProxyAsContents(icon);
        image->setBadgeControlBadgePositionBadgeInset(badge, GXAsyncImageControl::BadgeCenter, {});
    }
}

// Picks a label by whether there are no, one or several photos and videos. For example, 12 media
// assets of which 10 are photos leave 2 videos and give ManyPhotosManyVideosLabel with 10 and 2.
// An empty collection has no subtitle.
std::optional<std::string> GXPhotoControlFactory::_subtitleForCollection(const GXPhotoMediaCollection& collection) {
    const size_t photos = collection.photoAssets().size();
    const size_t media = collection.mediaAssets().size();
    // Whatever mediaAssets has beyond photoAssets counts as video. The sizes are unsigned, so
    // without the comparison 3 media and 5 photos would wrap to a huge number instead of 0.
    const size_t videos = media > photos ? media - photos : 0;
    if (videos == 0) {
        if (photos == 0) return std::nullopt;
        return photos == 1 ? countText("OnePhotoLabel") : countText("NumberOfPhotosLabel", photos);
    }
    // Labels for exactly one take no number, so only the plural side is formatted: 5 photos and 1
    // video pass just the 5.
    if (videos == 1) {
        if (photos == 0) return countText("OneVideoLabel");
        return photos == 1 ? countText("OnePhotoOneVideoLabel") : countText("ManyPhotosOneVideoLabel", photos);
    }
    if (photos == 0) return countText("ManyVideosLabel", videos);
    return photos == 1 ? countText("OnePhotoManyVideosLabel", videos) : countText("ManyPhotosManyVideosLabel", photos, videos);
}
