#include "app/startup/MusicServices.h"

#include "media/player/GXMusicPlayersService.h"
#include "music/MusicController.h"
#include "music/MusicItemsController.h"
#include "music/MusicMainController.h"
#include "music/PlayHandler.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLog.h"
#include "sharing/computers/ComputersBrowsers.h"
#include "ui/lists/GXMediaMenuView.h"

namespace vimmera {

namespace {

// The Computers screens' browsers: the music main screen of a shared library over what the
// Computers library makes itself (the photo list) and one album's songs; the other browsers
// answer none until their features come.
struct SharedLibraryBrowsers final : ComputersBrowsers {
    pf::Ref<GXController> musicMainControllerWithDataClient(const pf::Ref<KRXDataClient>& client,
                                                            uint32_t dataClientType,
                                                            const std::string& textEntryClient,
                                                            const std::string& title) override {
        auto screen = pf::make<MusicMainController>(client, dataClientType);
        screen->setTextEntryClient(textEntryClient);
        screen->mediaMenuView()->setTitle(title);
        return screen;
    }
    pf::Ref<GXController> songsControllerForAlbumWithID(const pf::Value& albumID, const pf::Ref<KRXDataClient>& client,
                                                         uint32_t dataClientType) override {
        return MusicItemsController::songsControllerForAlbumWithID(albumID, client, dataClientType);
    }
    // A shelf item's Play: a newer one takes the place of one whose songs are still being asked for.
    void playObject(const pf::Value& object) override {
        if (_pendingPlay) _pendingPlay->cancelPlayIfNotStarted();
        _pendingPlay = PlayHandler::initWithObject(object);
        if (!_pendingPlay || !_pendingPlay->play()) _KRXLog(4, "Music", "nothing to play for %@", object);
    }

    pf::Ref<PlayHandler> _pendingPlay;
};

}  // namespace

void installMusicServices() {
    MusicController::installLibraryQueries();
    GXMusicPlayersServiceInstall();
    static auto* browsers = new SharedLibraryBrowsers;
    ComputersBrowsersInterface::setShared(browsers);
}

}  // namespace vimmera
