#pragma once

#include <cstdint>

// Names and user-info keys of the data-client model's notifications. They are posted on the main
// thread (KRXPostNotificationOnMainThread).

// The list of known data servers changed; object none, the server under kKRXDataServersChangedServer.
inline constexpr const char* kKRXDataServersChangedNotification = "kKRXDataServersChangedNotification";
inline constexpr const char* kKRXDataServersChangedServer = "kKRXDataServersChangedServer";
// object: the server.
inline constexpr const char* kKRXDataServerStatusDidChangeNotification =
    "kKRXDataServerStatusDidChangeNotification";

// object: the client; the old status under kKRXDataClientStatusChangeFromInfo, the new one under
// kKRXDataClientStatusChangeToInfo and the client's server under kKRXDataClientStatusDataServer.
inline constexpr const char* kKRXDataClientStatusWillChangeNotification =
    "kKRXDataClientStatusWillChangeNotification";
inline constexpr const char* kKRXDataClientStatusDidChangeNotification =
    "kKRXDataClientStatusDidChangeNotification";
inline constexpr const char* kKRXDataClientStatusChangeFromInfo = "kKRXDataClientStatusChangeFromInfo";
inline constexpr const char* kKRXDataClientStatusChangeToInfo = "kKRXDataClientStatusChangeToInfo";
inline constexpr const char* kKRXDataClientStatusDataServer = "kKRXDataClientStatusDataServer";

// object: the client; what changed under kKRXDataClientDataUpdateDataInfo, the client's type under
// kKRXDataClientDataUpdateClientType.
inline constexpr const char* kKRXDataClientDataUpdateNotification = "kKRXDataClientDataUpdateNotification";
inline constexpr const char* kKRXDataClientDataUpdateDataInfo = "kKRXDataClientDataUpdateDataInfo";
inline constexpr const char* kKRXDataClientDataUpdateClientType = "kKRXDataClientDataUpdateClientType";
inline constexpr const char* kKRXDataClientDataStationsChanged = "kKRXDataClientDataStationsChanged";
inline constexpr const char* kKRXDataClientDataHistoryChanged = "kKRXDataClientDataHistoryChanged";
inline constexpr const char* kKRXDataClientDataWishListChanged = "kKRXDataClientDataWishListChanged";

// Someone wants a client to refresh; an optional minimum interval under kKRXDataClientUpdateIntervalKey.
inline constexpr const char* kKRXDataClientUpdateRequestNotification =
    "kKRXDataClientUpdateRequestNotification";
inline constexpr const char* kKRXDataClientUpdateIntervalKey = "kKRXDataClientUpdateIntervalKey";

// object: the item; the changed properties with their new values under kKRXPropertiesUpdated.
inline constexpr const char* kKRXDataItemPropertySetNotification = "kKRXDataItemPropertySetNotification";
// object: the item's client; the item under kKRXDataItemKey, the changes under kKRXPropertiesUpdated.
inline constexpr const char* kKRXDataItemUpdatedNotification = "kKRXDataItemUpdatedNotification";
inline constexpr const char* kKRXDataItemKey = "kKRXDataItemKey";
inline constexpr const char* kKRXPropertiesUpdated = "kKRXPropertiesUpdated";

// Options of commitUpdateTransactionWithOptions (booleans).
inline constexpr const char* kKRXDataItemSuppressPropertySetNotification =
    "kKRXDataItemSuppressPropertySetNotification";
inline constexpr const char* kKRXDataItemSuppressItemUpdatedNotification =
    "kKRXDataItemSuppressItemUpdatedNotification";

// Server types (bits).
inline constexpr uint32_t kKRXDataServerTypeNotServed = 1;
inline constexpr uint32_t kKRXDataServerTypeLibrary = 2;
inline constexpr uint32_t kKRXDataServerTypeOlderLibrary = 4;
inline constexpr uint32_t kKRXDataServerTypePhotoApp = 8;
inline constexpr uint32_t kKRXDataServerTypeChannel = 16;

// Server status.
inline constexpr int32_t kKRXDataServerStatusGone = 0;
inline constexpr int32_t kKRXDataServerStatusDiscovered = 1;
inline constexpr int32_t kKRXDataServerStatusResolving = 2;
inline constexpr int32_t kKRXDataServerStatusAvailable = 3;

// Client types (bits). Newer sharing versions give a shared library type 6.
inline constexpr uint32_t kKRXDataClientTypeScript = 1;
inline constexpr uint32_t kKRXDataClientTypeSharedLibrary = 2;
inline constexpr uint32_t kKRXDataClientTypePhotoApp = 4;
inline constexpr uint32_t kKRXDataClientTypeInternetRadio = 8;
inline constexpr uint32_t kKRXDataClientTypeCloudPhotos = 16;
inline constexpr uint32_t kKRXDataClientTypeCloudMusic = 32;
inline constexpr uint32_t kKRXDataClientTypeRadio = 64;

// Client status.
inline constexpr int32_t kKRXDataClientStatusNotConnected = 0;
inline constexpr int32_t kKRXDataClientStatusConnecting = 1;
inline constexpr int32_t kKRXDataClientStatusConnected = 2;
inline constexpr int32_t kKRXDataClientStatusFailed = 3;
inline constexpr int32_t kKRXDataClientStatusUnavailable = 4;

// Query types. 12 to 16 mean what the client answering them says.
inline constexpr int32_t kKRXDataQueryTypeItems = 1;
inline constexpr int32_t kKRXDataQueryTypeCollections = 2;
inline constexpr int32_t kKRXDataQueryTypeArtists = 3;
inline constexpr int32_t kKRXDataQueryTypePlaylists = 4;
inline constexpr int32_t kKRXDataQueryTypeGenres = 5;
inline constexpr int32_t kKRXDataQueryTypeComposers = 6;

// Query status.
inline constexpr int32_t kKRXDataQueryStatusNew = 0;
inline constexpr int32_t kKRXDataQueryStatusSubmitted = 1;
inline constexpr int32_t kKRXDataQueryStatusRunning = 2;
inline constexpr int32_t kKRXDataQueryStatusCancelled = 3;
inline constexpr int32_t kKRXDataQueryStatusFinished = 4;
inline constexpr int32_t kKRXDataQueryStatusFailed = 5;

// Filter operators.
inline constexpr int32_t kKRXDataQueryFilterOpEqual = 0;
inline constexpr int32_t kKRXDataQueryFilterOpDiffer = 1;
inline constexpr int32_t kKRXDataQueryFilterOpGreater = 2;
inline constexpr int32_t kKRXDataQueryFilterOpLess = 3;
inline constexpr int32_t kKRXDataQueryFilterOpGreaterOrEqual = 4;
inline constexpr int32_t kKRXDataQueryFilterOpLessOrEqual = 5;
inline constexpr int32_t kKRXDataQueryFilterOpContains = 6;
inline constexpr int32_t kKRXDataQueryFilterOpStartsWith = 8;
inline constexpr int32_t kKRXDataQueryFilterOpEndsWith = 9;
inline constexpr int32_t kKRXDataQueryFilterOpMediaType = 10;
// Compound filter operators.
inline constexpr int32_t kKRXDataQueryCompoundFilterOpAny = 0;
inline constexpr int32_t kKRXDataQueryCompoundFilterOpAll = 1;

// Grouping directions.
inline constexpr int32_t kKRXDataQueryGroupingDescending = 0;
inline constexpr int32_t kKRXDataQueryGroupingAscending = 1;

// Posted when a data server has answered an image request; user info: the request's context
// object (kKRXImageKeyContext, absent when none was given), the encoded bytes
// (kKRXImageKeyImageData) or a decoded KRXImage (kKRXImageKeyImage), and the image id.
inline constexpr const char* kKRXImageRequestProcessedNotification = "kKRXImageRequestProcessedNotification";
inline constexpr const char* kKRXImageKeyImageID = "kKRXImageKeyImageID";
inline constexpr const char* kKRXImageKeyImageData = "kKRXImageKeyImageData";
inline constexpr const char* kKRXImageKeyContext = "kKRXImageKeyContext";
inline constexpr const char* kKRXImageKeyImage = "kKRXImageKeyImage";
