#include "mediacore/radiotuner/RadioTunerServices.h"

#include <atomic>

namespace {
std::atomic<RadioTunerServices*> installed{nullptr};
}

OSStatus RadioTunerServices::installSource(AppContext*) { return kLMNoErr; }
LMPlaylist* RadioTunerServices::findSource(AppContext*) { return nullptr; }
OSStatus RadioTunerServices::loadSource(LMPlaylist*) { return kLMParamErr; }
OSStatus RadioTunerServices::loadStationList(LMPlaylistEntry*) { return kLMParamErr; }

void RadioTunerSetServices(RadioTunerServices* services) { installed.store(services); }

RadioTunerServices& RadioTunerCurrentServices() {
    static auto* builtIn = new RadioTunerServices();
    RadioTunerServices* services = installed.load();
    return services ? *services : *builtIn;
}

OSStatus RadioTunerInstallSource(AppContext* context) { return RadioTunerCurrentServices().installSource(context); }
LMPlaylist* RadioTunerFindSource(AppContext* context) { return RadioTunerCurrentServices().findSource(context); }
OSStatus RadioTunerLoadSource(LMPlaylist* playlist) { return RadioTunerCurrentServices().loadSource(playlist); }
OSStatus RadioTunerLoadStationList(LMPlaylistEntry* genre) { return RadioTunerCurrentServices().loadStationList(genre); }
