#pragma once

class GXPhotoControlFactory;
class GXSlideshowSettingsController;
class KRXFlickrCollection;
class KRXFlickrMonitor;
class KRXFlickrProviderForCollection;
class GXPhotoBrowserCorkBoardControl;
class GXPhotoCollectionDataSource;
