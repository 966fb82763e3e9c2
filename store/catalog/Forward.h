/*
 * Names the store catalog's classes without defining them, so that a header can use them in
 * pointers, references and smart-pointer parameters without including their headers. Code that
 * creates one, derives from it or calls its methods still has to include the full definition. The
 * names are declared at global scope and must match the real definitions there: a class moved into
 * a namespace would leave an unrelated incomplete type here, and the mistake would only show up
 * where the class is used.
 */
#pragma once

class KRXBlueDotStoreFavorite;
class KRXBlueDotUtilities;
class KRXDataItemAcquisitionMonitor;
class KRXEpisodeBlueDotParameters;
class KRXMusicStoreCatalogAgent;
class KRXMusicStoreCatalogFlows;
class KRXMusicStoreCatalogHandler;
class KRXMusicStoreCatalogScreens;
class KRXMusicStoreShowInfo;
class KRXRedDotCachingTask;
class KRXRedDotCachingTaskInterface;
class KRXRedDotFavoritesSource;

// The store's screens, controls, appliances, providers and factories: named here so that callers
// can hold them; they are built with the store catalog's screens.
class KRXMoviesAppliance;
class KRXMusicMerchant;
class KRXMusicStoreBaseAppliance;
class KRXMusicStoreCatalogCollectionController;
class KRXMusicStoreCatalogItemController;
class KRXMusicStoreCatalogItemProviderFactory;
class KRXMusicStoreCatalogRefreshTask;
class KRXMusicStoreControlFactory;
class KRXMusicStoreMoreInfoController;
class KRXMusicStoreOfferControl;
class KRXMusicStorePodcastShowMetadataProvider;
class KRXMusicStorePresentsProvider;
class KRXMusicStoreRottenTomatoesRatingControl;
class KRXMusicStoreSearchAgent;
class KRXMusicStoreUberConfig;
class KRXPodcastSubscriptionSelectionHandler;
class KRXRateControl;
class KRXTVShowsAppliance;
class KRXVerifyPaymentOperation;
class KRXVideoStorePage;
class KRXVideoStorePageControl;
class KRXVideoStoreScreens;
class MOVTopShelfController;
class TVAPPTopShelfController;
class TVTopShelfController;
class KRXMusicStoreCatalogItemProviderFactory;
class KRXMusicStoreControlFactory;
class KRXMusicStorePodcastShowMetadataProvider;
class KRXMusicStoreSearchAgent;
class KRXMusicStoreUberConfig;
class KRXPodcastSubscriptionSelectionHandler;
