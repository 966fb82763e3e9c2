/*
 * Answers each request for a screen with a new call to the class that builds it: rentals and photo
 * screens are constructed here, while movie and show screens come from the static makers of their
 * own controllers. The class adds no fields of its own, so an answer depends on the arguments
 * alone and the calls need no order. The music makers answer null and playing does nothing, so a
 * caller has to test the answer before it pushes it, as ComputersController does on selection.
 */
#include "apps/computers/ComputersBrowsers.h"

#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXImage.h"

#include "apps/computers/MoviesController.h"
#include "apps/computers/PhotoQueryController.h"
#include "apps/computers/ShowsController.h"
#include "apps/computers/RentalsController.h"

// Left empty on the box: the music screens stand above this appliance; the browsers start-up
// installs derive from these and give them.
pf::Ref<GXController> ComputersBrowsers::musicMainControllerWithDataClient(const pf::Ref<KRXDataClient>&, uint32_t,
                                                                           const std::string&, const std::string&) {
    // With a null answer ComputersController logs the row's title key and still reports the
    // selection as handled.
    return nullptr;
}

pf::Ref<GXController> ComputersBrowsers::rentalsControllerWithDataClient(const pf::Ref<KRXDataClient>& client,
                                                                         uint32_t dataClientType) {
    return pf::make<RentalsController>(client, dataClientType);
}

pf::Ref<GXController> ComputersBrowsers::moviesControllerWithMediaTypeDataClient(const pf::Ref<KRXDataType>& mediaType,
                                                                                 const pf::Ref<KRXDataClient>& client,
                                                                                 uint32_t dataClientType) {
    // The media type is what separates the two rows served here: ComputersController passes
    // kKRXDataTypeMovie for movies and kKRXDataTypeHomeVideo for home videos, with the same
    // client.
    return MoviesController::moviesControllerWithMediaType(mediaType, client, dataClientType);
}

pf::Ref<GXController> ComputersBrowsers::showsControllerWithMediaTypeDataClient(const pf::Ref<KRXDataType>& mediaType,
                                                                                const pf::Ref<KRXDataClient>& client,
                                                                                uint32_t dataClientType) {
    return ShowsController::showsControllerWithMediaType(mediaType, client, dataClientType);
}

pf::Ref<GXController> ComputersBrowsers::showsControllerForShowWithID(const pf::Value& albumID, const std::string& name,
                                                                      bool unwatched,
                                                                      const pf::Ref<KRXDataType>& mediaType,
                                                                      const pf::Ref<KRXDataClient>& client,
                                                                      uint32_t dataClientType) {
    // Goes to a different maker than the whole-kind browser above, because this one opens straight
    // on a single show and needs its album ID and name.
    return ShowsController::showsControllerForShowWithID(albumID, name, unwatched, mediaType, client, dataClientType);
}

// Left empty on the box: as the music main screen above.
pf::Ref<GXController> ComputersBrowsers::songsControllerForAlbumWithID(const pf::Value&, const pf::Ref<KRXDataClient>&,
                                                                       uint32_t) {
    return nullptr;
}

// Left empty on the box: as the music main screen above.
void ComputersBrowsers::playObject(const pf::Value&) {}

pf::Ref<GXController> ComputersBrowsers::photoQueryControllerWithModeDataServerID(int32_t mode,
                                                                                  const pf::Value& serverID) {
    return pf::make<PhotoQueryController>(mode, serverID);
}
