#pragma once

#include "platform/services/KRXDataClient.h"

#include <optional>

namespace pf {
class Notification;
}
class KRXDataQuery;
class VQLumoraPhotoDatabase;

// The photos of a computer that shares its library (of an older sharing version) as a data client
// of type 4: its albums, events and faces become VQLumoraPhotoCollection objects, its photos and
// videos VQLumoraPhotoItem objects. It never speaks to the computer: it asks the media core's
// handle for the computer's whole photo database (VQLumoraPhotoClientPhotoDBRequestedNotifiation)
// and builds its objects from the parsed database that comes back, which lives as long as any of
// them.
//
// Main thread only. One collections query waits at a time (a new one ends the one before with
// status 5), and one database request is out at a time; only the answers naming this client are
// taken. Every query's handler runs once.
class VQLumoraPhotoDataClient final : public KRXDataClient {
public:
    static pf::Ref<VQLumoraPhotoDataClient> lumoraPhotoDataClientWithName(const std::string& name);
    VQLumoraPhotoDataClient(uint64_t pairingID, std::string name);

    // Lets the Lanshare manager make this client for the computers that need it. At start-up,
    // before the media core's handle is made.
    static void installFactory();

    uint64_t pairingID() const { return _pairingID; }

    // Answered on the submitting (main) thread: the database request itself is asynchronous.
    bool processQueryAsync(KRXDataQuery* query) const override;
    std::string imageURLWithAssetSizeCrop(const pf::Ref<pf::Object>& asset, pf::Size size, bool crop) override;

    void _photoLibraryReceivedNotification(pf::Notification* notification);
    void _photoLibraryChangedNotification(pf::Notification* notification);

protected:
    ~VQLumoraPhotoDataClient() override;
    void concreteDataClientConnect() override;
    void concreteDataClientDisconnect() override;
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override;

private:
    void _requestPhotoLibraryWithQuery(KRXDataQuery* query);
    // Ends the waiting collections query with the status and forgets it.
    void completePendingQuery(int32_t status);
    void stopWaitingForDatabase();
    // After a whole-library answer: the screen saver showing an album of this computer that the
    // library lacks goes back to the default photos.
    void fallBackScreenSaverUnlessAlbumIn(const VQLumoraPhotoDatabase* database);

    const uint64_t _pairingID;
    pf::Ref<KRXDataQuery> _pendingQuery;
    pf::Ref<pf::DispatchQueue> _pendingQueryCompletionQueue;
    CompletionHandler _pendingQueryCompletionHandler;
    // The album the request out asks for (none: the whole library); empty when none is out.
    std::optional<std::optional<int64_t>> _requestedAlbum;
};
