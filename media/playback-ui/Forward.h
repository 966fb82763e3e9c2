#pragma once

class GXAudioPlaybackController;
class GXMediaAssetAdvisoryInfo;
class GXMediaPlayerController;
class GXMusicNowPlayingControl;
class GXMusicNowPlayingLayer;
class GXMusicNowPlayingTransportLayer;
class GXTrackInfoControl;
class KRXPlayerEventDisplayControl;
