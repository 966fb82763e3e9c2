#pragma once

#include "platform/base/Object.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {

class CloudAlbumModel;
class CloudAlbumSharingDaemon;

// Stand-in for the platform cloud photo framework: what its album part asks the box, through
// the platform object it is initialised with. Asked from the framework's threads.
class CloudAlbumPlatform {
public:
    virtual ~CloudAlbumPlatform() = default;

    virtual bool shouldLogAtLevel(int level) = 0;
    virtual Ref<CloudAlbumSharingDaemon> albumSharingDaemon() = 0;
    // The folder of the album part's files (mode 0700).
    virtual std::string pathAlbumSharingDir() = 0;
    // The plug-in class's lookup: a new model of the person's albums, observed by the plug-in.
    virtual Ref<CloudAlbumModel> delegatePluginForPersonID(const std::string& personID) = 0;
    virtual std::optional<std::string> baseSharingURLForPersonID(const std::string& personID) = 0;
    virtual bool personIDUsesProductionPushEnvironment(const std::string& personID) = 0;
    virtual std::optional<std::string> pushTokenForPersonID(const std::string& personID) = 0;
    virtual bool personIDEnabledForAlbumSharing(const std::string& personID) = 0;
    virtual std::optional<std::vector<std::string>> personIDsEnabledForAlbumSharing() = 0;
    virtual bool mayTransferMetadata() = 0;
    virtual bool mayUploadAssets() = 0;
    virtual bool personIDMayDownloadAssets(const std::string& personID) = 0;
    virtual bool shouldEnableNewFeatures() = 0;
};

// The album part's daemon: keeps one model per person, refreshed on request.
class CloudAlbumSharingDaemon final : public Object {
public:
    static void initializeWithPlatform(const IRef<CloudAlbumPlatform>& platform);
    static IRef<CloudAlbumPlatform> platform();

    CloudAlbumSharingDaemon() = default;

    void start();
    bool isStarted() const;
    // The person's model when one has been made (by a refresh); null otherwise.
    Ref<CloudAlbumModel> existingModelForPersonID(const std::string& personID) const;
    // Makes the person's model through the plug-in lookup when there is none, then has it
    // fetch the service's changes (all of them again when `reset`).
    void refreshResetSyncPersonIDInfo(bool reset, const std::string& personID, const std::string& info = {});
    void forgetEverythingAboutPersonID(const std::string& personID);

    // Tests: the model a person's questions go to, in place of one over the service.
    void setModelForPersonIDForTesting(const Ref<CloudAlbumModel>& model, const std::string& personID);

private:
    ~CloudAlbumSharingDaemon() override = default;

    mutable std::mutex _mutex;
    bool _started = false;
    std::map<std::string, Ref<CloudAlbumModel>> _models;
};

}  // namespace pf
