#include "mediacore/players/LMPlayerPlugins.h"

#include <atomic>

namespace {
std::atomic<LMPlayerPluginServices*> installed{nullptr};
}

OSStatus LMPlayerPluginServices::playerPluginRegister(LMPlugin*, void*) { return kLMUnimplementedErr; }

void LMPlayerPluginServices::playerPluginsUnregisterOwner(LMPlugin*) {}

OSStatus LMPlayerPluginServices::playlistHandlerPluginMain(LMFourCharCode, void*, void*) { return kLMNoErr; }

void LMSetPlayerPluginServices(LMPlayerPluginServices* services) { installed.store(services); }

LMPlayerPluginServices& LMCurrentPlayerPluginServices() {
    static auto* builtIn = new LMPlayerPluginServices();
    LMPlayerPluginServices* services = installed.load();
    return services ? *services : *builtIn;
}

OSStatus LMPlayerPluginRegister(LMPlugin* owner, void* block) {
    return LMCurrentPlayerPluginServices().playerPluginRegister(owner, block);
}
void LMPlayerPluginsUnregisterOwner(LMPlugin* owner) { LMCurrentPlayerPluginServices().playerPluginsUnregisterOwner(owner); }
OSStatus LMPlaylistHandlerPluginMain(LMFourCharCode message, void* block, void* refcon) {
    return LMCurrentPlayerPluginServices().playlistHandlerPluginMain(message, block, refcon);
}
