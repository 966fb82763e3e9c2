#include "platform/cloudphotos/CloudAlbumModel.h"
#include "platform/cloudphotos/CloudAlbumPlatform.h"

namespace pf {

namespace {

std::mutex platformMutex;
// Lives until exit: a worker may still be handling a service's answer while the process ends, and
// it asks the platform about the person; a slot torn down by the exit code would hand it an object
// half destroyed.
IRef<CloudAlbumPlatform>& platformSlot() {
    static auto* slot = new IRef<CloudAlbumPlatform>;  // lives until exit
    return *slot;
}

}  // namespace

void CloudAlbumSharingDaemon::initializeWithPlatform(const IRef<CloudAlbumPlatform>& platform) {
    std::lock_guard lock(platformMutex);
    platformSlot() = platform;
}

IRef<CloudAlbumPlatform> CloudAlbumSharingDaemon::platform() {
    std::lock_guard lock(platformMutex);
    return platformSlot();
}

void CloudAlbumSharingDaemon::start() {
    std::lock_guard lock(_mutex);
    _started = true;
}

bool CloudAlbumSharingDaemon::isStarted() const {
    std::lock_guard lock(_mutex);
    return _started;
}

Ref<CloudAlbumModel> CloudAlbumSharingDaemon::existingModelForPersonID(const std::string& personID) const {
    std::lock_guard lock(_mutex);
    auto found = _models.find(personID);
    return found == _models.end() ? nullptr : found->second;
}

void CloudAlbumSharingDaemon::refreshResetSyncPersonIDInfo(bool reset, const std::string& personID, const std::string&) {
    Ref<CloudAlbumModel> model = existingModelForPersonID(personID);
    if (!model) {
        IRef<CloudAlbumPlatform> box = platform();
        if (!box || !box->personIDEnabledForAlbumSharing(personID)) return;
        model = box->delegatePluginForPersonID(personID);
        if (!model) return;
        std::lock_guard lock(_mutex);
        _models[personID] = model;
    }
    model->refreshWithReset(reset);
}

void CloudAlbumSharingDaemon::forgetEverythingAboutPersonID(const std::string& personID) {
    std::lock_guard lock(_mutex);
    _models.erase(personID);
}

void CloudAlbumSharingDaemon::setModelForPersonIDForTesting(const Ref<CloudAlbumModel>& model,
                                                            const std::string& personID) {
    std::lock_guard lock(_mutex);
    if (model) _models[personID] = model;
    else _models.erase(personID);
}

}  // namespace pf
