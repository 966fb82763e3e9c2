#pragma once

class KRXDefaultPhotos;
class GXPhotoControlFactory;
class KRXFlickrCollection;
class KRXFlickrMonitor;
class KRXFlickrProviderForCollection;
