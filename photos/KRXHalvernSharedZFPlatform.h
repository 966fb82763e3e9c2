#pragma once

#include "platform/cloudphotos/CloudAlbumPlatform.h"

// What the box tells the cloud photo framework's album part: its folder, its plug-in, and for
// the signed-in cloud account the sharing URL and the push environment and token.
class KRXHalvernSharedZFPlatform final : public pf::Object, public pf::CloudAlbumPlatform {
public:
    KRXHalvernSharedZFPlatform() = default;

    bool shouldLogAtLevel(int) override { return true; }
    pf::Ref<pf::CloudAlbumSharingDaemon> albumSharingDaemon() override;
    std::string pathAlbumSharingDir() override;
    pf::Ref<pf::CloudAlbumModel> delegatePluginForPersonID(const std::string& personID) override;
    // Only for the signed-in account's person identifier.
    std::optional<std::string> baseSharingURLForPersonID(const std::string& personID) override;
    bool personIDUsesProductionPushEnvironment(const std::string& personID) override;
    std::optional<std::string> pushTokenForPersonID(const std::string& personID) override;
    bool personIDEnabledForAlbumSharing(const std::string& personID) override;
    std::optional<std::vector<std::string>> personIDsEnabledForAlbumSharing() override;
    bool mayTransferMetadata() override { return true; }
    bool mayUploadAssets() override { return false; }
    bool personIDMayDownloadAssets(const std::string&) override { return true; }
    bool shouldEnableNewFeatures() override { return true; }

private:
    ~KRXHalvernSharedZFPlatform() override = default;
};
