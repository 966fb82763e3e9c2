#pragma once

class KRXBlueDotUtilities;
class KRXDataItemAcquisitionMonitor;
class KRXEpisodeBlueDotParameters;
class KRXMusicStoreCatalogAgent;
class KRXMusicStoreCatalogHandler;
class KRXMusicStoreShowInfo;
