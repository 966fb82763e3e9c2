/*
 * Declares playback interface classes by name only, so headers can refer to them without including
 * their definitions.
 */
#pragma once

class GXDescriptionOverlayControl;
class GXMediaAssetAdvisoryInfo;
class GXMediaPlayerController;
class GXMediaPlayerWaitControl;
class GXMusicNowPlayingControl;
class GXMusicNowPlayingLayer;
class GXMusicNowPlayingTransportLayer;
class GXResumeMenuControl;
class GXTrackInfoControl;
class HNVideoViewControl;
class KRXPlayerEventDisplayControl;
