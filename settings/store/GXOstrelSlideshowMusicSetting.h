#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>

class KRXDataServer;

// The music a slideshow plays: a library's data server, the kind of library and a playlist.
class GXOstrelSlideshowMusicSetting final : public pf::Object {
public:
    // Client-type bits.
    static constexpr uint32_t kLanshareClientType = 2;
    static constexpr uint32_t kOtherLibraryClientType = 32;

    GXOstrelSlideshowMusicSetting(pf::Value serverID, uint32_t clientType, pf::Value playlistID);
    // The kind of library a server holds: the other library kind for the box's own server
    // (type 1), a Lanshare library for every other.
    static uint32_t clientTypeForServer(const KRXDataServer& server);
    // A server of type 1 (the box's own library) is the other library kind; every other server
    // is a Lanshare library.
    static pf::Ref<GXOstrelSlideshowMusicSetting> initWithServerPlaylistID(const KRXDataServer& server,
                                                                           pf::Value playlistID);

    const pf::Value& serverID() const { return _serverID; }
    uint32_t clientType() const { return _clientType; }
    const pf::Value& playlistID() const { return _playlistID; }

    std::string description() const override;

private:
    ~GXOstrelSlideshowMusicSetting() override;

    const pf::Value _serverID;
    const uint32_t _clientType;
    const pf::Value _playlistID;
};
