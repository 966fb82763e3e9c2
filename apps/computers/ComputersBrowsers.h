#pragma once

#include "apps/computers/ComputersBrowsersInterface.h"

// The browsers of the Computers screens that this library makes: the photo list of a computer
// (PhotoQueryController) and the video browsers (rentals, movies and home videos, TV shows,
// podcasts and Lumora U); the music browsers answer null here, and their rows push nothing. The
// program's start-up installs a subclass that adds the screens of the layers above.
class ComputersBrowsers : public ComputersBrowsersInterface {
public:

    pf::Ref<GXController> musicMainControllerWithDataClient(const pf::Ref<KRXDataClient>& client, uint32_t dataClientType,
                                                             const std::string& textEntryClient,
                                                             const std::string& title) override;
    pf::Ref<GXController> rentalsControllerWithDataClient(const pf::Ref<KRXDataClient>& client,
                                                           uint32_t dataClientType) override;
    pf::Ref<GXController> moviesControllerWithMediaTypeDataClient(const pf::Ref<KRXDataType>& mediaType,
                                                                   const pf::Ref<KRXDataClient>& client,
                                                                   uint32_t dataClientType) override;
    pf::Ref<GXController> showsControllerWithMediaTypeDataClient(const pf::Ref<KRXDataType>& mediaType,
                                                                  const pf::Ref<KRXDataClient>& client,
                                                                  uint32_t dataClientType) override;
    pf::Ref<GXController> showsControllerForShowWithID(const pf::Value& albumID, const std::string& name, bool unwatched,
                                                        const pf::Ref<KRXDataType>& mediaType,
                                                        const pf::Ref<KRXDataClient>& client,
                                                        uint32_t dataClientType) override;
    pf::Ref<GXController> songsControllerForAlbumWithID(const pf::Value& albumID, const pf::Ref<KRXDataClient>& client,
                                                         uint32_t dataClientType) override;
    void playObject(const pf::Value& object) override;
    pf::Ref<GXController> photoQueryControllerWithModeDataServerID(int32_t mode, const pf::Value& serverID) override;
};
