#pragma once

class GXPhotoURLMediaAsset;
class KRXBlackScreenSaver;
class KRXScreenSaverArchiver;
class KRXScreenSaverArchiverInterface;
class KRXScreenSaverControl;
class KRXScreenSaverInterstitials;
class KRXScreenSaverManager;
class KRXScreenSaverPluginProtocol;
class KRXScreenSaverPrefetchTask;
class KRXScreenSaverTheme;
