#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"

#include <string>
#include <vector>

class KRXDataQuery;
class KRXDataServer;
namespace pf {
class Notification;
class URL;
}  // namespace pf

inline constexpr const char* KRXScreenSaverArchiverTypeLocal = "KRXScreenSaverArchiverTypeLocal";
inline constexpr const char* KRXScreenSaverArchiverTypeDefaultNaturePhotos = "KRXScreenSaverArchiverTypeDefaultNaturePhotos";
inline constexpr const char* KRXScreenSaverArchiverTypeDefaultAnimalPhotos = "KRXScreenSaverArchiverTypeDefaultAnimalPhotos";
inline constexpr const char* KRXScreenSaverArchiverTypeDefaultFlowerPhotos = "KRXScreenSaverArchiverTypeDefaultFlowerPhotos";
inline constexpr const char* KRXScreenSaverArchiverTypeStaticPhotos = "KRXScreenSaverArchiverTypeStaticPhotos";
inline constexpr const char* KRXScreenSaverArchiverTypeSkyfold = "KRXScreenSaverArchiverTypeSkyfold";

// The archive's keys.
inline constexpr const char* KRXScreenSaverArchiverType = "KRXScreenSaverArchiverType";
inline constexpr const char* KRXScreenSaverArchiverServerID = "KRXScreenSaverArchiverServerID";
inline constexpr const char* KRXScreenSaverArchiverCollectionName = "KRXScreenSaverArchiverCollectionName";
inline constexpr const char* KRXScreenSaverArchiverCollectionID = "KRXScreenSaverArchiverCollectionID";

inline constexpr const char* kKRXScreenSaverNaturePhotoCollectionID = "WQUScreenSaverDefaultNaturePhotoCollection";
inline constexpr const char* kKRXScreenSaverAnimalPhotoCollectionID = "WQUScreenSaverDefaultAnimalPhotoCollection";
inline constexpr const char* kKRXScreenSaverFlowerPhotoCollectionID = "WQUScreenSaverDefaultFlowerPhotoCollection";
inline constexpr const char* kKRXStoreAnimalPhotosCollectionID = "KRXStoreAnimalPhotosCollectionID";
inline constexpr const char* kKRXStoreFlowerPhotosCollectionID = "KRXStoreFlowerPhotosCollectionID";
inline constexpr const char* kKRXStaticPhotosScreenSaverCollectionID = "KRXStaticPhotosScreenSaverCollectionID";
// The store's feed server.
inline constexpr const char* kKRXStoreServerID = "lmrs";

// Posted on the main thread, object none, once per reopening.
inline constexpr const char* KRXScreenSaverDataReadyNotification = "KRXScreenSaverDataReadyNotification";
inline constexpr const char* KRXScreenSaverCollectionKey = "KRXScreenSaverCollectionKey";
inline constexpr const char* KRXScreenSaverProviderKey = "KRXScreenSaverProviderKey";
inline constexpr const char* KRXScreenSaverUnarchiveSuccededKey = "KRXScreenSaverUnarchiveSuccededKey";

// The screen saver's photo source kept in the preferences: a collection turned into an archive
// dictionary, the archive's parts read back, and the archive reopened into a collection that
// KRXScreenSaverDataReadyNotification announces. It keeps no state but the wait for a client's
// connection. Main thread.
class KRXScreenSaverArchiver final {
public:
    // Null when the collection cannot be archived.
    static pf::Value archiveForCollection(pf::Object* collection);
    static pf::Value archiveForCollectionCustomKeys(pf::Object* collection, const pf::Value& customKeys);

    static void requestScreenSaverFromArchive(const pf::Value& archive);
    static void requestScreenSaverFromArchiveRefreshData(const pf::Value& archive, bool refreshData);

    static std::string screenSaverTypeFromArchive(const pf::Value& archive);
    static pf::Value screenSaverCollectionIDFromArchive(const pf::Value& archive);
    static pf::Value screenSaverCollectionNameFromArchive(const pf::Value& archive);
    static pf::Value screenSaverServerIDFromArchive(const pf::Value& archive);
    static pf::Ref<KRXDataServer> screenSaverServerFromArchive(const pf::Value& archive);
    static pf::Value screenSaverCollectionInfoFromArchive(const pf::Value& archive);

    static pf::Ref<KRXDataQuery> newItemsQueryForCollection(const pf::Value& collectionIdentifier);
    // Photos a template application names by URL; only http and https URLs become photos.
    static pf::Ref<pf::Object> collectionForScreenSaverNameCollectionInfoImageURLs(const std::string& name,
                                                                                 const pf::Value& collectionInfo,
                                                                                 const std::vector<pf::URL>& imageURLs);

    // Makes the archiver the one the settings and the merchants call.
    static void installShared();

    // How long a reopening waits for a client to connect.
    static constexpr double kConnectionWaitSeconds = 30;

    // Tests only: ends a connection wait without an announcement.
    static void _resetForTesting();

    // Steps of a reopening; public for the query completions and the connection wait.
    static void _postScreenSaverDataReadyNotificationForCollection(const pf::Ref<pf::Object>& collection);
    static void _dataClientConnectionHandler(pf::Notification* notification);

private:
    static pf::Value _parentalControlVerificationForArchive(const pf::Value& archive);
    [[nodiscard]] static bool _queryScreenSaverDataForArchiveRefreshDataConnect(const pf::Value& archive,
                                                                                bool refreshData, bool connect);
    static void _waitForClientConnection();
    static void _stopWaitingForClientConnection();
    static pf::Value _providerForCollection(const pf::Ref<pf::Object>& collection);
};
