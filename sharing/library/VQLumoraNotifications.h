#pragma once

#include "accounts/KRXLanshareEnablingInterface.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

namespace pf {
class Notification;
}

// Names of what the media core's handle and its callback post, and the keys they use.

inline constexpr const char* VQLumoraAuthenticationCancelledNotification = "VQLumoraAuthenticationCancelledNotification";
inline constexpr const char* VQLumoraAuthenticationSucceededNotification = "VQLumoraAuthenticationSucceededNotification";
inline constexpr const char* VQLumoraAuthenticationFailedNotification = "VQLumoraAuthenticationFailedNotification";
// User info {"status": the status}.
inline constexpr const char* VQLumoraNetworkLogFinishedNotification = "VQLumoraNetworkLogFinishedNotification";

// Object: a VQLumoraNotificationObject holding the dictionary of the present names.
inline constexpr const char* GXRemoteReadyForPairingNotification = "GXRemoteReadyForPairingNotification";
// Object: a VQLumoraNotificationObject holding the service name (or none).
inline constexpr const char* GXRemotePairingSucceededNotification = "GXRemotePairingSucceededNotification";
inline constexpr const char* GXRemotePairingFailedNotification = "GXRemotePairingFailedNotification";
// Object: a VQLumoraNotificationObject holding {"GXTapdeckServiceNameKey": name}, none without a name.
inline constexpr const char* GXRemotePairingRemovedNotification = "GXRemotePairingRemovedNotification";
// User info {"sessionID": the session}.
inline constexpr const char* GXRemoteLoggedNotification = "GXRemoteLoggedNotification";
inline constexpr const char* GXRemoteLoggedOutNotification = "GXRemoteLoggedOutNotification";
inline constexpr const char* GXTapdeckServiceNameKey = "GXTapdeckServiceNameKey";
inline constexpr const char* GXTapdeckDisplayNameKey = "GXTapdeckDisplayNameKey";
inline constexpr const char* GXTapdeckDeviceTypeKey = "GXTapdeckDeviceTypeKey";

// A shared photo library asks for a computer's photo database (user info under the keys below);
// the answer is GXNewPhotoDatabaseAvailable, with {"GXPhotoDatabaseKey": a VQLumoraPhotoDatabase,
// "VQLumoraPhotoClientPhotoDBRequestedClientKey": the requester} when one was read, else no user
// info and the requester as the notification's object.
inline constexpr const char* VQLumoraPhotoClientPhotoDBRequestedNotifiation =
    "VQLumoraPhotoClientPhotoDBRequestedNotifiation";
inline constexpr const char* VQLumoraPhotoClientPhotoDBRequestedClientKey = "VQLumoraPhotoClientPhotoDBRequestedClientKey";
inline constexpr const char* VQLumoraPhotoClientPhotoDBRequestedAlbumID = "VQLumoraPhotoClientPhotoDBRequestedAlbumID";
inline constexpr const char* VQLumoraPhotoClientPhotoDBRequestedMaxPhotoCountKey =
    "VQLumoraPhotoClientPhotoDBRequestedMaxPhotoCountKey";
inline constexpr const char* VQLumoraPhotoClientPhotoDBRequestedSortOrder = "VQLumoraPhotoClientPhotoDBRequestedSortOrder";
inline constexpr const char* GXNewPhotoDatabaseAvailable = "GXNewPhotoDatabaseAvailable";
inline constexpr const char* GXPhotoDatabaseKey = "GXPhotoDatabaseKey";

// Posted by the Lanshare manager when its accounts (LNSAccountsChangedNotification, with the
// sign-in's names) or its switch change.
inline constexpr const char* LNSEnabledNotification = "LNSEnabledNotification";

// The identifier of the modal dialogs the media core asks for.
inline constexpr const char* LumoraContextModalIdentifier = "LumoraContextModalIdentifier";

// A notification's object that is a plain value (a dictionary, a string): the centre carries
// objects only.
class VQLumoraNotificationObject final : public pf::Object {
public:
    explicit VQLumoraNotificationObject(pf::Value value) : _value(std::move(value)) {}
    const pf::Value& value() const { return _value; }
    // The value a notification's object carries; null for any other object.
    static pf::Value valueOfNotification(const pf::Notification* notification);

private:
    ~VQLumoraNotificationObject() override = default;
    const pf::Value _value;
};
