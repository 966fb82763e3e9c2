#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>
#include <string>

class GXController;
class KRXDataClient;
class KRXDataType;

// The screens a shared library's content menu and the Computers top shelf open that other
// features build: the music main screen, the rentals, movies and shows browsers of the library's
// client, one show's or album's list, playing an item, and the photo browser of a shared photo
// library. While none is installed, or a maker answers null, choosing the row
// pushes nothing (logged).
class ComputersBrowsersInterface {
public:
    virtual ~ComputersBrowsersInterface() = default;
    // The music screens of the library; their search keeps its typing history under the text-entry
    // client, and the first screen carries the title.
    virtual pf::Ref<GXController> musicMainControllerWithDataClient(const pf::Ref<KRXDataClient>& client,
                                                                     uint32_t dataClientType,
                                                                     const std::string& textEntryClient,
                                                                     const std::string& title) = 0;
    virtual pf::Ref<GXController> rentalsControllerWithDataClient(const pf::Ref<KRXDataClient>& client,
                                                                   uint32_t dataClientType) = 0;
    // Movies or home videos.
    virtual pf::Ref<GXController> moviesControllerWithMediaTypeDataClient(const pf::Ref<KRXDataType>& mediaType,
                                                                           const pf::Ref<KRXDataClient>& client,
                                                                           uint32_t dataClientType) = 0;
    // TV shows, podcasts or Lumora U.
    virtual pf::Ref<GXController> showsControllerWithMediaTypeDataClient(const pf::Ref<KRXDataType>& mediaType,
                                                                          const pf::Ref<KRXDataClient>& client,
                                                                          uint32_t dataClientType) = 0;
    // One show's episodes (TV shows, podcasts, Lumora U), by its album ID and name.
    virtual pf::Ref<GXController> showsControllerForShowWithID(const pf::Value& albumID, const std::string& name,
                                                                bool unwatched, const pf::Ref<KRXDataType>& mediaType,
                                                                const pf::Ref<KRXDataClient>& client,
                                                                uint32_t dataClientType) = 0;
    // One album's songs.
    virtual pf::Ref<GXController> songsControllerForAlbumWithID(const pf::Value& albumID,
                                                                 const pf::Ref<KRXDataClient>& client,
                                                                 uint32_t dataClientType) = 0;
    // Plays an item or an album at once; a play asked before that has not started yet is dropped.
    virtual void playObject(const pf::Value& object) = 0;
    // Mode 0 browses the library's photos, mode 1 chooses photos for the screen saver; the server
    // ID may be null.
    virtual pf::Ref<GXController> photoQueryControllerWithModeDataServerID(int32_t mode, const pf::Value& serverID) = 0;

    // Not owned.
    static ComputersBrowsersInterface* shared() { return slot().load(std::memory_order_acquire); }
    static void setShared(ComputersBrowsersInterface* browsers) { slot().store(browsers, std::memory_order_release); }

private:
    static std::atomic<ComputersBrowsersInterface*>& slot() {
        static std::atomic<ComputersBrowsersInterface*> browsers{nullptr};
        return browsers;
    }
};
