#pragma once

#include "sharing/computers/ComputersBrowsersInterface.h"

// The program's browsers of the Computers screens, installed at start-up. What it makes so far:
// the photo list of a computer (PhotoQueryController); the music and video browsers answer
// null until their screens exist, and their rows push nothing.
class ComputersBrowsers final : public ComputersBrowsersInterface {
public:
    // Installs the one instance as the shared browsers.
    static void install();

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
