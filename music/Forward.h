/*
 * Lets headers name these classes by pointer or reference without including their definitions.
 */
#pragma once

class KRXMusicCoversCollection;
class KRXMusicAlbumCoversCollection;
class KRXMusicStoreVerdanzaProvider;
class MusicCloudAdController;
class MusicCloudAdView;
class MusicCloudController;
class MusicCloudProgressView;
class MusicCloudServicesInterface;
