/*
 * Routes the four radio tuner entry points to one current service object: the installed
 * replacement, or else a built-in one whose methods call the tuner source's functions. The object
 * is looked up on each call, so a replacement takes effect from the next call.
 */
#include "mediacore/radiotuner/RadioTunerServices.h"

#include "mediacore/radiotuner/RadioTuner.h"

#include <atomic>

namespace {
std::atomic<RadioTunerServices*> installed{nullptr};
}

OSStatus RadioTunerServices::installSource(AppContext* context) { return RadioTunerCreateSource(context); }
LMPlaylist* RadioTunerServices::findSource(AppContext* context) { return RadioTunerFirstSource(context); }
OSStatus RadioTunerServices::loadSource(LMPlaylist* playlist) { return RadioTunerStartLoadingSource(playlist); }
OSStatus RadioTunerServices::loadStationList(LMPlaylistEntry* genre) { return RadioTunerStartLoadingStations(genre); }

void RadioTunerSetServices(RadioTunerServices* services) { installed.store(services); }

RadioTunerServices& RadioTunerCurrentServices() {
    // Made on first use and never deleted, so references to it stay valid through shutdown.
    static auto* builtIn = new RadioTunerServices();
    // Read once, so the null test and the dereference see the same pointer.
    RadioTunerServices* services = installed.load();
    return services ? *services : *builtIn;
}

OSStatus RadioTunerInstallSource(AppContext* context) { return RadioTunerCurrentServices().installSource(context); }
LMPlaylist* RadioTunerFindSource(AppContext* context) { return RadioTunerCurrentServices().findSource(context); }
OSStatus RadioTunerLoadSource(LMPlaylist* playlist) { return RadioTunerCurrentServices().loadSource(playlist); }
OSStatus RadioTunerLoadStationList(LMPlaylistEntry* genre) { return RadioTunerCurrentServices().loadStationList(genre); }
