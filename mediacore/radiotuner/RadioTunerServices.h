#pragma once

#include "mediacore/runtime/LMTypes.h"

struct AppContext;
struct LMPlaylist;
struct LMPlaylistEntry;

// What the media core asks of the internet-radio tuner. The built-in services are the tuner
// source itself (RadioTuner.h); tests install doubles in their place.
class RadioTunerServices {
public:
    virtual ~RadioTunerServices() = default;
    // Creates the 'tune' source of the context. 0, or why it could not be made.
    virtual OSStatus installSource(AppContext* context);
    // The radio source's playlist, or null while no radio source is installed.
    virtual LMPlaylist* findSource(AppContext* context);
    // Starts (or repeats) loading the station directory; the source posts its source-information
    // notification when the load ends. 0 when it started; -50 for another playlist.
    virtual OSStatus loadSource(LMPlaylist* playlist);
    // Starts loading the stations of one genre entry, ending with the same notification. 0 when
    // it started; -50 for an entry that is not one of the source's genres.
    virtual OSStatus loadStationList(LMPlaylistEntry* genre);
};

// Installs services (null restores the built-in ones); the caller keeps them alive.
void RadioTunerSetServices(RadioTunerServices* services);
RadioTunerServices& RadioTunerCurrentServices();

OSStatus RadioTunerInstallSource(AppContext* context);
LMPlaylist* RadioTunerFindSource(AppContext* context);
OSStatus RadioTunerLoadSource(LMPlaylist* playlist);
OSStatus RadioTunerLoadStationList(LMPlaylistEntry* genre);
