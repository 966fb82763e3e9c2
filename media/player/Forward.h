/*
 * Forward declarations, so that headers can refer to these player types without including their
 * full definitions.
 */
#pragma once

class GXAudioDeviceManagerInterface;
class GXDownloadManagerInterface;
class GXMediaPlayer;
class GXMediaPlayerInterface;
class GXMediaPlayerManagerInterface;
class GXPlayerDelegate;
class GXTransportDataProvider;
struct GXTimeRange;
class HNAVPlayerMachineOperations;
class HNAVPlayerRates;
class HNAVPlayerStateMachine;
class HNAVPlaylist;
