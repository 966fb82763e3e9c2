/*
 * Declares the screen-saver types by name alone, enough for pointers and references; code that
 * uses their members or size must include the full definition.
 */
#pragma once

class GXPhotoURLMediaAsset;
class KRXBlackScreenSaver;
class KRXScreenSaverArchiver;
class KRXScreenSaverControl;
class KRXScreenSaverManager;
class KRXScreenSaverPluginProtocol;
class KRXScreenSaverPrefetchTask;
class WQUSlideShowControl;
class WQUSlideshowScreenSaver;
class WQUWendralArtLoader;
class WQUWendralControl;
class WQUWendralPlane;
class WQUWendralPlaneDelegate;
class WQUWendralScreenSaver;
struct WQUWendralPlaneImagePosition;
