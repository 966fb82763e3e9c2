#pragma once

#include "ui/controllers/GXDataQueryController.h"

#include <cstdint>

class KRXDataClient;

// The connection screen of the album-artwork chooser: the data-query screen connects the music
// library (a computer's, through the Lanshare manager, or the cloud library) and shows its
// progress or failure; once the server is available and the client connected, the screen takes
// itself off the stack and the chooser it covered completes the choice. It asks for no data.
class SettingsAlbumArtworkConnectorController final : public GXDataQueryController {
public:
    // A computer whose library client does not exist yet.
    static pf::Ref<SettingsAlbumArtworkConnectorController> initWithServerID(pf::Value serverID,
                                                                            uint32_t dataClientType);
    // A client that is not connected.
    static pf::Ref<SettingsAlbumArtworkConnectorController> initWithDataClient(pf::Ref<KRXDataClient> client,
                                                                              uint32_t dataClientType);

    SettingsAlbumArtworkConnectorController(pf::Value serverID, uint32_t dataClientType);
    SettingsAlbumArtworkConnectorController(pf::Ref<KRXDataClient> client, uint32_t dataClientType);

    // No query; leaves the stack first when the connection is up.
    pf::Ref<KRXDataQuery> newPreDataQuery() override;

private:
    ~SettingsAlbumArtworkConnectorController() override = default;
    bool _leaving = false;
};
