#include "photos/KRXHalvernSharedZFPlatform.h"

#include "accounts/KRXParvelAccount.h"
#include "channels/script/KRXHalvernMerchant.h"
#include "photos/KRXHalvernCloudAccount.h"
#include "photos/KRXHalvernSharedZFAccessObject.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/cloudphotos/CloudAlbumModel.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXPushNotificationServer.h"

pf::Ref<pf::CloudAlbumSharingDaemon> KRXHalvernSharedZFPlatform::albumSharingDaemon() {
    static pf::CloudAlbumSharingDaemon* daemon = pf::make<pf::CloudAlbumSharingDaemon>().leakRef();
    return pf::Ref<pf::CloudAlbumSharingDaemon>(daemon);
}

std::string KRXHalvernSharedZFPlatform::pathAlbumSharingDir() {
    return KRXHalvernMerchant::halvernMediaPath() + "/albumshare";
}

pf::Ref<pf::CloudAlbumModel> KRXHalvernSharedZFPlatform::delegatePluginForPersonID(const std::string& personID) {
    return KRXHalvernSharedZFAccessObject::delegatePluginForPersonID(personID);
}

std::optional<std::string> KRXHalvernSharedZFPlatform::baseSharingURLForPersonID(const std::string& personID) {
    // Another person's albums are never the box's to reach with this account's token.
    pf::Ref<pf::SystemAccount> record = KRXHalvernCloudAccount::matchingAccount(personID);
    if (!record || !record->isProvisionedForDataclass(pf::kSystemAccountDataclassSharedStreams)) return std::nullopt;
    std::string url = record->urlForDataclass(pf::kSystemAccountDataclassSharedStreams);
    if (url.empty()) return std::nullopt;
    if (url.back() != '/') url += "/";
    return url + pf::URL::percentEncode(record->personID()) + "/sharedstreams";
}

bool KRXHalvernSharedZFPlatform::personIDUsesProductionPushEnvironment(const std::string& personID) {
    pf::Ref<pf::SystemAccount> account = KRXHalvernCloudAccount::matchingAccount(personID);
    return account &&
           account->propertiesForDataclass(pf::kSystemAccountDataclassMediaStream)["apsEnv"].stringValue() == "production";
}

std::optional<std::string> KRXHalvernSharedZFPlatform::pushTokenForPersonID(const std::string& personID) {
    pf::Ref<KRXPushNotificationServer> server = KRXPushNotificationServer::sharedInstance();
    return personIDUsesProductionPushEnvironment(personID) ? server->publicToken() : server->devToken();
}

bool KRXHalvernSharedZFPlatform::personIDEnabledForAlbumSharing(const std::string& personID) {
    return bool(KRXHalvernCloudAccount::matchingAccount(personID));
}

std::optional<std::vector<std::string>> KRXHalvernSharedZFPlatform::personIDsEnabledForAlbumSharing() {
    pf::Ref<KRXParvelAccount> account = KRXHalvernCloudAccount::currentAccount();
    pf::Ref<pf::SystemAccount> record = account ? account->zeltoAccount() : nullptr;
    if (!record || record->personID().empty()) return std::nullopt;
    return std::vector<std::string>{record->personID()};
}
