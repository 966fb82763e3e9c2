#pragma once

class GXPhotoControlFactory;
class KRXFlickrCollection;
class KRXFlickrMonitor;
class KRXFlickrProviderForCollection;
