#pragma once

class GXPhotoControlFactory;
class GXSlideshowSettingsController;
class KRXFlickrCollection;
class KRXFlickrMonitor;
class KRXFlickrProviderForCollection;

// The cloud photo data client.
class KRXHalvernDataClient;
class KRXHalvernDataClientInterface;
class KRXHalvernDataQueryContext;
class KRXHalvernMyFotorill;
class KRXHalvernMyFotorillItem;
class KRXHalvernRecentUpdatesStream;
class KRXHalvernSharedFotorill;
class KRXHalvernSharedFotorillItem;
