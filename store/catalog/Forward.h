#pragma once

class KRXEpisodeBlueDotParameters;
class KRXMusicStoreCatalogAgent;
class KRXMusicStoreShowInfo;
