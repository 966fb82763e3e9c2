/*
 * Builds the favourite controls of a store item page, choosing by the kind of control that asks
 * and then by the item's catalog type. Lists get a row whose text, record and selection handler
 * are picked together for podcasts, movies or other items. Media lists get an artwork preview with
 * metadata, made only for types 4 and 6. Grids ask only for a height. The factory keeps no state,
 * so each call works from the datum and the current favourites alone.
 */
#include "podcastscreens/KRXFavoritesControlFactory.h"

#include "media/images/GXURLImageProxy.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "podcasts/favorites/KRXWishListFavorite.h"
#include "podcasts/favorites/KRXWishListSelectionHandler.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "podcastscreens/KRXStoreArtwork.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXMusicStoreCatalogItemProviderFactory.h"
#include "store/catalog/KRXMusicStorePodcastShowMetadataProvider.h"
#include "store/catalog/KRXMusicStoreUberConfig.h"
#include "store/catalog/KRXPodcastSubscriptionSelectionHandler.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXGridControl.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediaListControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMetadataLongDescriptionPreviewControl.h"
#include "ui/lists/GXMetadataPreviewControl.h"

pf::Ref<KRXFavoritesControlFactory> KRXFavoritesControlFactory::factory() { return pf::make<KRXFavoritesControlFactory>(); }

pf::Ref<GXControl> KRXFavoritesControlFactory::controlForData(const pf::Value& datum, GXControl*, GXControl* requester) {
    if (!datum.isDictionary() || !requester) return nullptr;
    // Tested before the plain list, so a requester that is both kinds gets the preview and not the
    // row.
    if (dynamic_cast<GXMediaListControl*>(requester)) return previewForItem(datum);
    if (dynamic_cast<GXListControl*>(requester)) return favoriteRowForItem(datum, requester);
    return nullptr;
}

float KRXFavoritesControlFactory::heightForControlForData(const pf::Value& datum, GXControl* requester) {
    if (!dynamic_cast<GXGridControl*>(requester)) return 0;
    // A grid's datum may be the favourite itself or a catalog dictionary, which is then looked up;
    // with neither the height is 0.
    pf::Ref<KRXStoreFavorite> favorite = datum.objectValueAs<KRXStoreFavorite>();
    if (!favorite && datum.isDictionary()) favorite = KRXStoreFavorite::lookupStoreFavoriteFromFeedInitIfNotFound(datum, true);
    if (!favorite) return 0;
    const double screenHeight = GXScreen::drawingBounds().size.height;
    // On a drawing area 1080 high a movie gets 307.8 and any other favourite 232.2.
    return float(screenHeight * (favorite->itemType() == 3 ? 0.285 : 0.215));
}

// Each case sets the record, the handler and the two text keys as a set; a new item type has to
// supply all of them or accept the favourites defaults above the switch.
pf::Ref<GXMenuItem> KRXFavoritesControlFactory::favoriteRowForItem(const pf::Value& item, GXControl* requester) const {
    pf::Ref<KRXFavorite> record;
    pf::IRef<GXSelectionHandler> handler;
    const char* addKey = "AddToFavorites";
    const char* removeKey = "RemoveFromFavorites";
    pf::Value attributes;
    float forcedHeight = 0;
    switch (KRXMusicStoreCatalogAgent::itemType(item)) {
    case 6: {
        record = KRXPodcastFavorite::podcastFavoriteWithCatalogItem(item);
        auto subscription = pf::make<KRXPodcastSubscriptionSelectionHandler>();
        // Of the three handlers, only the subscription one is told which control asked.
        subscription->setSelectionRequester(requester);
        handler = pf::IRef<GXSelectionHandler>(subscription);
        addKey = "PodcastSubscribe";
        removeKey = "PodcastUnsubscribe";
        break;
    }
    case 3:
        record = KRXWishListFavorite::initWithCatalogItem(item);
        handler = pf::IRef<GXSelectionHandler>(pf::make<KRXWishListSelectionHandler>());
        addKey = "WishListAdd";
        removeKey = "WishListRemove";
        attributes = GXThemeInfo::sharedTheme()->smallHeightListItemAttributes();
        // Only the movie row has a fixed height and small text attributes; elsewhere the height
        // stays 0, which below means that none is forced.
        forcedHeight = GXScaleHeightToScreen(43.6f);
        break;
    default:
        record = KRXStoreFavorite::lookupStoreFavoriteFromFeedInitIfNotFound(item, true);
        handler = pf::IRef<GXSelectionHandler>(KRXMusicStoreCatalogAgent::catalogHandler());
        break;
    }
    // Checked once for all three cases, before the record is used for the row's text.
    if (!record) return nullptr;
    auto row = pf::make<GXMenuItem>();
    // The text reflects whether the record is saved at the moment the row is built.
    row->setTextWithAttributes(GXLocalizedString(record->isSaved() ? removeKey : addKey), attributes);
    if (forcedHeight > 0) row->setForcedHeight(forcedHeight);
    row->setObject(pf::Value(pf::Ref<pf::Object>(record)));
    row->setSelectionHandler(std::move(handler));
    KRXMusicStoreUberConfig::configWithItemDict(item)->tintControlWithTitleColor(*row);
    return row;
}

// Gives null unless the item has a favourite, an artwork address and type 4 or 6. A list can
// therefore offer a row for an item that has no preview.
pf::Ref<GXControl> KRXFavoritesControlFactory::previewForItem(const pf::Value& item) const {
    auto favorite = KRXStoreFavorite::lookupStoreFavoriteFromFeedInitIfNotFound(item, true);
    if (!favorite) return nullptr;
    auto artwork = favorite->artworkURLString();
    if (!artwork) return nullptr;
    pf::Ref<GXURLImageProxy> image = KRXStoreArtworkProxy(*artwork);
    pf::IRef<GXMetadataProvider> metadata;
    pf::Ref<GXBaseMetadataPreviewControl> preview;
    switch (KRXMusicStoreCatalogAgent::itemType(item)) {
    case 4: {
        auto factory = KRXMusicStoreCatalogItemProviderFactory::providerFactoryWithCatalogItem(item);
        // For type 4 the metadata comes from the item's first store offer, not from the item
        // itself, so an item without offers gets no preview.
        pf::IRef<GXProvider> offers = factory ? factory->storeOffersProvider() : nullptr;
        if (!offers || offers->dataCount() == 0) return nullptr;
        auto offerFactory = KRXMusicStoreCatalogItemProviderFactory::providerFactoryWithCatalogItem(offers->dataAtIndex(0));
        // Metadata may end up null here; the preview is still returned with its artwork.
        metadata = offerFactory ? offerFactory->metadataProvider() : nullptr;
        preview = pf::make<GXMetadataLongDescriptionPreviewControl>();
        break;
    }
    case 6:
        metadata = pf::IRef<GXMetadataProvider>(KRXMusicStorePodcastShowMetadataProvider::providerWithCatalogItem(item));
        preview = pf::make<GXMetadataPreviewControl>();
        break;
    default:
        return nullptr;
    }
    // The artwork address is required above, but a null proxy made from it only leaves the image
    // unset.
    if (image) preview->setImageProxy(pf::IRef<GXImageProxy>(image));
    preview->setMetadataProvider(std::move(metadata));
    preview->setShowsMetadataImmediately(true);
    return preview;
}
