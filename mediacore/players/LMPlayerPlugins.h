#pragma once

#include "mediacore/runtime/LMTypes.h"

struct LMPlugin;

// What the plug-in host asks of the player plug-in handler and of the playlist-file play
// plug-in. The play item installs its own services; until then the built-in ones answer, and no
// play plug-in can register.
class LMPlayerPluginServices {
public:
    virtual ~LMPlayerPluginServices() = default;
    // The host's handling of 'rply': registers the play plug-in of `block` for `owner`. 0, -50,
    // -108; built-in -4.
    virtual OSStatus playerPluginRegister(LMPlugin* owner, void* block);
    // Removes every play plug-in of `owner`. Built-in: there are none.
    virtual void playerPluginsUnregisterOwner(LMPlugin* owner);
    // The main entry of the built-in playlist-file plug-in. Built-in: accepts every message.
    virtual OSStatus playlistHandlerPluginMain(LMFourCharCode message, void* block, void* refcon);
};

// Installs services (null restores the built-in ones); the caller keeps them alive.
void LMSetPlayerPluginServices(LMPlayerPluginServices* services);
LMPlayerPluginServices& LMCurrentPlayerPluginServices();

OSStatus LMPlayerPluginRegister(LMPlugin* owner, void* block);
void LMPlayerPluginsUnregisterOwner(LMPlugin* owner);
OSStatus LMPlaylistHandlerPluginMain(LMFourCharCode message, void* block, void* refcon);
