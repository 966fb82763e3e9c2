#pragma once

#include "platform/base/Value.h"
#include "ui/controllers/GXDataQueryController.h"

#include <cstdint>
#include <functional>

class KRXDataClient;
class KRXDataQuery;

// A passing screen of the slideshow settings: connects to one music library (a computer's shared
// library or the cloud music library), asks it for its song playlists, hands them to its handler
// and removes itself. While it connects and asks it shows its wait control; a library that cannot
// be connected shows the failed-to-connect alert instead, the handler is not called, and Menu
// leaves. The playlists query is the one the settings screen asks itself of a connected library.
// Main thread.
class KRXSlideshowPlaylistController : public GXDataQueryController {
public:
    // The playlist results, in the library's order.
    using CompletionHandler = std::function<void(const pf::Value& playlists)>;

    // Song playlists without the album-extras kind; of the cloud library, without folders.
    static pf::Ref<KRXDataQuery> newPlaylistsQueryWithDataClient(const KRXDataClient* client);

    static pf::Ref<KRXSlideshowPlaylistController> initWithServerIDDataClientTypeCompletionHandler(
        pf::Value serverID, uint32_t dataClientType, CompletionHandler handler);
    KRXSlideshowPlaylistController(pf::Value serverID, uint32_t dataClientType, CompletionHandler handler);

    void wasPushed() override;
    pf::Ref<KRXDataQuery> newPreDataQuery() override;
    // Hands the playlists on and removes the screen; NO: nothing further is asked.
    bool preDataQueryComplete(const pf::Value& results) override;
    pf::Ref<GXControl> waitControl() override;

protected:
    ~KRXSlideshowPlaylistController() override;

private:
    CompletionHandler _completionHandler;
};
