#include "app/startup/MusicServices.h"

#include "media/player/GXMusicPlayersService.h"
#include "music/MusicController.h"
#include "music/MusicMainController.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLog.h"
#include "sharing/computers/ComputersBrowsersInterface.h"
#include "ui/lists/GXMediaMenuView.h"

namespace vimmera {

namespace {

// Of a shared library's screens, the music ones are built; the others answer none until their
// features come.
struct SharedLibraryBrowsers final : ComputersBrowsersInterface {
    pf::Ref<GXController> musicMainControllerWithDataClient(const pf::Ref<KRXDataClient>& client,
                                                            uint32_t dataClientType,
                                                            const std::string& textEntryClient,
                                                            const std::string& title) override {
        auto screen = pf::make<MusicMainController>(client, dataClientType);
        screen->setTextEntryClient(textEntryClient);
        screen->mediaMenuView()->setTitle(title);
        return screen;
    }
    pf::Ref<GXController> rentalsControllerWithDataClient(const pf::Ref<KRXDataClient>&, uint32_t) override {
        return nullptr;
    }
    pf::Ref<GXController> moviesControllerWithMediaTypeDataClient(const pf::Ref<KRXDataType>&,
                                                                   const pf::Ref<KRXDataClient>&, uint32_t) override {
        return nullptr;
    }
    pf::Ref<GXController> showsControllerWithMediaTypeDataClient(const pf::Ref<KRXDataType>&,
                                                                  const pf::Ref<KRXDataClient>&, uint32_t) override {
        return nullptr;
    }
    pf::Ref<GXController> showsControllerForShowWithID(const pf::Value&, const std::string&, bool,
                                                        const pf::Ref<KRXDataType>&, const pf::Ref<KRXDataClient>&,
                                                        uint32_t) override {
        return nullptr;
    }
    pf::Ref<GXController> songsControllerForAlbumWithID(const pf::Value&, const pf::Ref<KRXDataClient>&,
                                                         uint32_t) override {
        return nullptr;
    }
    void playObject(const pf::Value&) override { _KRXLog(4, "Music", "playing a shared library's object is not built"); }
    pf::Ref<GXController> photoQueryControllerWithModeDataServerID(int32_t, const pf::Value&) override {
        return nullptr;
    }
};

}  // namespace

void installMusicServices() {
    MusicController::installLibraryQueries();
    GXMusicPlayersServiceInstall();
    static SharedLibraryBrowsers browsers;
    ComputersBrowsersInterface::setShared(&browsers);
}

}  // namespace vimmera
