#pragma once

class GXPhotoURLMediaAsset;
class KRXBlackScreenSaver;
class KRXScreenSaverArchiver;
class KRXScreenSaverControl;
class KRXScreenSaverManager;
class KRXScreenSaverPluginProtocol;
class KRXScreenSaverPrefetchTask;
class WQURetailControl;
class WQURetailMovieAsset;
class WQURetailScreenSaver;
