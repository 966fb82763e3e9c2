#pragma once

class GXAudioDeviceManagerInterface;
class GXDownloadManagerInterface;
class GXMediaPlayerInterface;
class GXMediaPlayerManagerInterface;
class GXPlayerDelegate;
class HNAVPlayerMachineOperations;
class HNAVPlayerRates;
class HNAVPlayerStateMachine;
class HNAVPlaylist;
