#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

#include <cstdint>

class GXController;
class KRXDataClient;
class KRXDataCollection;

// What Select does on a music object shown outside the library's own lists (search results, the
// top shelves): a song plays, or joins Up Next while a queue of the same library is active; an
// artist, album or playlist opens its screen. Main thread.
class MusicSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    MusicSelectionHandler(pf::Ref<KRXDataClient> dataClient, uint32_t clientType);

    KRXDataClient* dataClient() const { return _dataClient.get(); }
    uint32_t clientType() const { return _clientType; }

    // False only for a row that carries no object.
    bool handleSelectionForControl(GXControl& control) override;

    // The screen a chosen collection opens on the library; null for kinds that open nothing.
    static pf::Ref<GXController> controllerForCollection(const pf::Ref<KRXDataCollection>& collection,
                                                         const pf::Ref<KRXDataClient>& client, uint32_t clientType);
    // The songs of a playlist, of an album or of an artist, as their own list screen.
    static pf::Ref<GXController> songsControllerForPlaylist(const pf::Ref<KRXDataCollection>& playlist,
                                                            const pf::Ref<KRXDataClient>& client, uint32_t clientType);
    static pf::Ref<GXController> songsControllerForAlbum(const pf::Ref<KRXDataCollection>& album,
                                                         const pf::Ref<KRXDataClient>& client, uint32_t clientType);
    static pf::Ref<GXController> songsControllerForArtist(const pf::Ref<KRXDataCollection>& artist,
                                                          const pf::Ref<KRXDataClient>& client, uint32_t clientType);
    static pf::Ref<GXController> albumsControllerForArtist(const pf::Ref<KRXDataCollection>& artist,
                                                           const pf::Ref<KRXDataClient>& client, uint32_t clientType);

private:
    ~MusicSelectionHandler() override;

    pf::Ref<KRXDataClient> _dataClient;
    uint32_t _clientType;
};
