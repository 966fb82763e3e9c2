#pragma once

#include "accounts/KRXLanshareEnablingInterface.h"
#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/services/KRXLNSDataServerManagerDelegate.h"
#include "platform/services/KRXLNSDiscovery.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "settings/store/KRXSettingsMigration.h"
#include "sharing/library/VQLumoraNotifications.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXAccount;
class KRXDataClient;
class KRXLNSDataServerManager;
namespace pf {
class Notification;
}  // namespace pf

// The preference (of "com.zelto.dorvane") that keeps the group while Lanshare is on.
inline constexpr const char* kKRXLanshareGroupIDPreference = "LanshareGroupID";
// The store's answer asking for a two-step verification code.
inline constexpr int64_t kKRXLanshareCodeRequiredStatus = 5507;

// Lanshare on the box: asks the store for the account's Lanshare group, keeps it, has the
// data-server manager discover that group's computers and decides which data clients serve
// each one, connects them on request, tidies the state at start-up and moves it on from older
// releases. It is the one Lanshare manager behind both seams (the players' and the sign-in's).
// Main thread; the store's answer arrives on a worker thread and is handed straight over.
//
// The group ID is taken from a store answer of status 0, or from a code-required answer to the
// request that already carried the code; a first code-required answer stores nothing. The
// request goes over https to a host of the verified store bag only, and its logs name neither
// the account nor the device.
class KRXLNSManager final : public pf::Object,
                            public KRXLNSManagerInterface,
                            public KRXLanshareEnablingInterface,
                            public KRXLNSDataServerManagerDelegate,
                            public KRXSettingsMigration {
public:
    // The program's instance, made on first use over the network's DNS-SD discovery (any thread).
    static pf::Ref<KRXLNSManager> sharedInstance();
    // Installs the shared instance behind both seams.
    static void install();
    // Null discovery: the data-server manager's scripted one.
    explicit KRXLNSManager(pf::IRef<KRXLNSDiscovery> discovery = nullptr);

    using KRXLNSManagerInterface::setShared;
    using KRXLNSManagerInterface::shared;

    const pf::Ref<KRXLNSDataServerManager>& lnsDataServerManager() const { return _lnsDataServerManager; }

    void enableLanshareWithAccountNameAndPassword(const std::string& accountName, const std::string& password) override;
    // The decoration is the two-step verification code, sent right after the password.
    void enableLanshareWithAccountNameAndPasswordDecoration(const std::string& accountName, const std::string& password,
                                                            const std::optional<std::string>& decoration);
    // Asks for the code and sends the request again with it; an empty code turns Lanshare off.
    void enableLanshareWithLNSA2AccountNameAndPassword(const std::string& accountName, const std::string& password);
    void disableLanshare();
    void enableLintroBrowseWithLNSGroupID(const std::string& groupID);

    std::optional<std::string> lnsGroupID() override;
    // The preferred Lanshare account once a sign-in set its options, else null.
    pf::Ref<GXAccount> lnsAccount() const;
    std::optional<std::string> lnsAccountName() override;
    std::vector<pf::Ref<KRXDataServer>> lansharesOfTypes(uint32_t typeMask) override;
    int32_t sharingState() override;
    bool connectToServer(KRXDataServer* server) override;
    void cleanUpOrEnableLanshareState() override;
    void migrateFromTo(const std::string& fromVersion, const std::string& toVersion) override;

    // KRXLNSDataServerManagerDelegate
    pf::Ref<KRXDataServer> lanshareDataServerManagerDataServerWithConfiguration(
        KRXLNSDataServerManager* manager, const pf::Ref<KRXLNSDataServerConfiguration>& configuration) override;
    std::vector<pf::Ref<KRXDataClient>> lanshareDataServerManagerDataClientsWithServer(
        KRXLNSDataServerManager* manager, const pf::Ref<KRXDataServer>& server) override;

    // How a computer's shared photo library client is made (by display name); null when the photo
    // feature has registered none, and the computer is then served by its library client alone.
    using PhotoDataClientFactory = std::function<pf::Ref<KRXDataClient>(const std::string& name)>;
    static void setPhotoDataClientFactory(PhotoDataClientFactory factory);
    // Where the media core's own stored group is read from (the media core's context by default).
    using MediaCoreGroupIDReader = std::function<std::optional<std::string>()>;
    void setMediaCoreGroupIDReader(MediaCoreGroupIDReader reader) { _mediaCoreGroupID = std::move(reader); }

    void _playerPlaybackErrorHandler(pf::Notification* notification);

private:
    ~KRXLNSManager() override;

    struct Reply {
        int httpStatus = 0;
        pf::Value body;  // the property list, null when there is none
        pf::Ref<pf::Error> error;
    };
    void sendGroupIDRequest(const std::string& accountName, const std::string& password,
                            const std::optional<std::string>& decoration);
    void groupIDRequestFinished(const Reply& reply, const std::string& accountName, const std::string& password,
                                const std::optional<std::string>& decoration);
    void postRequestFinished(std::optional<bool> withCode);
    void disableAndResetAccount();

    std::vector<pf::Ref<KRXDataClient>> _photoAppDataClientsWithServer(const pf::Ref<KRXDataServer>& server);
    std::vector<pf::Ref<KRXDataClient>> _lumoraDataClientsWithServer(const pf::Ref<KRXDataServer>& server);
    bool _connectAvailableDataClientsForServer(KRXDataServer* server);
    void _serverAvailableForConnection(pf::Notification* notification);
    void _dataClientConnectionHandlerWithObject(pf::Notification* notification);

    pf::Ref<KRXLNSDataServerManager> _lnsDataServerManager;
    MediaCoreGroupIDReader _mediaCoreGroupID;
};
