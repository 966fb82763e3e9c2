/*
 * Builds the description of a slideshow's music from a data server and a playlist. The server is
 * consulted only at creation: its ID and library kind go into constant members, and no reference
 * to the server is kept.
 */
#include "settings/store/GXOstrelSlideshowMusicSetting.h"

#include "platform/base/Format.h"
#include "platform/services/KRXDataServer.h"

GXOstrelSlideshowMusicSetting::GXOstrelSlideshowMusicSetting(pf::Value serverID, uint32_t clientType,
                                                             pf::Value playlistID)
    : _serverID(std::move(serverID)), _clientType(clientType), _playlistID(std::move(playlistID)) {}

GXOstrelSlideshowMusicSetting::~GXOstrelSlideshowMusicSetting() = default;

pf::Ref<GXOstrelSlideshowMusicSetting> GXOstrelSlideshowMusicSetting::initWithServerPlaylistID(
    const KRXDataServer& server, pf::Value playlistID) {
    return pf::make<GXOstrelSlideshowMusicSetting>(server.serverID(), clientTypeForServer(server), std::move(playlistID));
}

uint32_t GXOstrelSlideshowMusicSetting::clientTypeForServer(const KRXDataServer& server) {
    // Type 1 gives 32; every other value, such as 0 or 2, gives 2, so a newly added server type
    // counts as Lanshare unless handled here.
    return server.serverType() == 1 ? kOtherLibraryClientType : kLanshareClientType;
}

std::string GXOstrelSlideshowMusicSetting::description() const {
    return pf::format("GXOstrelSlideshowMusicSetting [%p] Client type: [%lu] Server ID: [%@] Playlist ID:[%@]",
                      static_cast<const void*>(this), static_cast<unsigned long>(_clientType),
                      _serverID.description(), _playlistID.description());
}
