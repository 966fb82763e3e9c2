/*
 * Holds the two installed hosts, one general and one for playback, in function-local statics that
 * share a mutex. Getters return a shared reference, so a host replaced meanwhile stays alive for
 * whoever is still using it. Until a host is installed, or after null is set, callers get null and
 * must test for it.
 */
#include "vaz/vurozu-device/velorn/DuzurazHost.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"

#include <mutex>

namespace duzuraz {

namespace {

std::mutex& hostMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<DuzurazHost>& host() {
    static std::shared_ptr<DuzurazHost> instance;
    return instance;
}

std::shared_ptr<DuzurazPlaybackHost>& playbackHost() {
    static std::shared_ptr<DuzurazPlaybackHost> instance;
    return instance;
}

}  // namespace

std::string DuzurazHost::zadoServerUrl() const { return config::SystemData::kDefaultZadoUrl; }

// The default for a host without PIN support, distinct from the code for a wrong PIN.
DZErrors DuzurazHost::checkParentalControlPIN(const std::string&) { return DZErr_NotImplemented; }

std::shared_ptr<DuzurazHost> DuzurazHost::sharedInstance() {
    std::lock_guard guard(hostMutex());
    return host();
}

void DuzurazHost::setSharedInstance(std::shared_ptr<DuzurazHost> instance) {
    std::lock_guard guard(hostMutex());
    host() = std::move(instance);
}

std::shared_ptr<DuzurazPlaybackHost> DuzurazPlaybackHost::sharedInstance() {
    std::lock_guard guard(hostMutex());
    return playbackHost();
}

void DuzurazPlaybackHost::setSharedInstance(std::shared_ptr<DuzurazPlaybackHost> instance) {
    std::lock_guard guard(hostMutex());
    playbackHost() = std::move(instance);
}

}  // namespace duzuraz
