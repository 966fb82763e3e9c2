/*
 * Keeps the process-wide controller and a plain in-memory version of it. shared() creates that
 * version on first use unless setShared() has put another in the slot. One lock guards the slot,
 * and a lock in each object guards its volumes and mute.
 */
#include "platform/media/SystemAudioController.h"

#include <algorithm>

namespace pf {

namespace {

// Allocated and not freed, like the slot below, so both stay usable while static objects are
// destroyed at exit.
std::mutex& slotLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

Ref<SystemAudioController>& slot() {
    static auto* controller = new Ref<SystemAudioController>;
    return *controller;
}

}  // namespace

Ref<SystemAudioController> SystemAudioController::shared() {
    std::lock_guard lock(slotLock());
    if (!slot()) slot() = make<SystemAudioController>();
    return slot();
}

void SystemAudioController::setShared(Ref<SystemAudioController> controller) {
    std::lock_guard lock(slotLock());
    // After a null controller, the next shared() makes a fresh in-memory one.
    slot() = std::move(controller);
}

float SystemAudioController::volumeForCategory(const std::string& category) {
    std::lock_guard lock(_lock);
    auto found = _volumes.find(category);
    return found == _volumes.end() ? 1.0f : found->second;
}

void SystemAudioController::changeVolumeByForCategory(float delta, const std::string& category) {
    // Takes no lock itself: both calls lock the same non-recursive mutex.
    setVolumeForCategory(volumeForCategory(category) + delta, category);
}

void SystemAudioController::setVolumeForCategory(float volume, const std::string& category) {
    std::lock_guard lock(_lock);
    _volumes[category] = std::clamp(volume, 0.0f, 1.0f);
}

bool SystemAudioController::isActiveCategoryMuted() {
    std::lock_guard lock(_lock);
    return _muted;
}

void SystemAudioController::setActiveCategoryMuted(bool muted) {
    std::lock_guard lock(_lock);
    _muted = muted;
}

}  // namespace pf
