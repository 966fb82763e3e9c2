#pragma once

class GXPhotoControlFactory;
class GXSlideshowSettingsController;
class KRXFlickrCollection;
class KRXFlickrMonitor;
class KRXFlickrProviderForCollection;
class KRXFlickrAsset;
class KRXFlickrContactsProviderForAccount;
class KRXFlickrDisplayInfoLoader;
class KRXFlickrImageProxy;
class KRXFlickrManagedAccount;
class KRXFlickrProvider;
class KRXFlickrProviderForAccount;
class KRXFlickrProviderForSavedSearches;
class KRXFlickrAssetLoader;
class KRXFlickrImageSizeOperaion;
class KRXFlickrParameters;
class KRXFlickrParserDelegate;
class KRXFlickrURLFactory;
class KRXInternetPhotosAccount;
class KRXInternetPhotosCollection;
class KRXInternetPhotosMonitor;
class GXPhotoBrowserCorkBoardControl;
class GXPhotoCollectionDataSource;

// The cloud photo data client.
class KRXHalvernDataClient;
class KRXHalvernDataClientInterface;
class KRXHalvernDataQueryContext;
class KRXHalvernMyFotorill;
class KRXHalvernMyFotorillItem;
class KRXHalvernRecentUpdatesStream;
class KRXHalvernSharedFotorill;
class KRXHalvernSharedFotorillItem;
class KRXJSFullScreenMediaBrowserControl;
