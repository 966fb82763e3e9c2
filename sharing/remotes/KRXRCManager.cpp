#include "sharing/remotes/KRXRCManager.h"

#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Timer.h"
#include "platform/hid/HIDEvent.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "sharing/remotes/KRXRCButtonPatternSet.h"
#include "sharing/remotes/KRXRCCapture.h"
#include "sharing/remotes/KRXRCPatternMatcher.h"
#include "sharing/remotes/KRXRemoteSet.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXHIDEvent.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXScreenSaverNotifications.h"
#include "ui/core/foundation/GXThreadNotificationManager.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"

#include <algorithm>
#include <functional>

// Run states:
//
//   0 idle --startLearn--> 1 (waiting for 0.3 s without codes) --quiet--> 2 (capturing)
//   1, 2 --endLearn--> 0;  startLearn from any state starts over in 1.

namespace {

// The low byte of the own remote's codes names the remote; bit 15 carries nothing.
constexpr uint32_t kZeltoPairingMask = 0xFF;
constexpr uint32_t kZeltoPayloadMask = 0xFFFF7F00;
constexpr int kPlaySlot = 6;
constexpr int kPauseSlot = 7;

}  // namespace

pf::Ref<KRXRCManager> KRXRCManager::sharedManager() {
    static pf::Ref<KRXRCManager> manager = pf::make<KRXRCManager>(pf::Bundle::mainBundle());
    return manager;
}

KRXRCManager::KRXRCManager(pf::Ref<pf::Bundle> bundle) : _bundle(std::move(bundle)) {
    std::lock_guard lock(_mutex);
    _a39LegacyDispatch = sharedDorvanePreferences()->boolForKeyDefaultValue("A39LegacyDispatch", false);
    _loadZeltoRemoteSet();
    _pairZeltoRemote(0);
    _loadActiveRemoteSets();
    _learningSet = pf::make<KRXRemoteSet>();
}

KRXRCManager::~KRXRCManager() {
    if (_discontinuityTrigger) _discontinuityTrigger->invalidate();
    if (_ledResetTimer) _ledResetTimer->invalidate();
}

std::string KRXRCManager::activeRemotesPath() {
    return ourApplicationSupportPath() + "/OtherRemotes/ActiveRemotes.plist";
}

// Events

pf::Ref<GXHIDEvent> KRXRCManager::_maskToggleBits(const pf::Ref<GXHIDEvent>& event) {
    // Remotes of these kinds flip one bit of the code on every new press.
    uint32_t kind = uint32_t(event->extendedSignature() >> 32);
    uint32_t toggle = kind == 7 ? 0x800u : kind == 8 ? 0x40000u : 0;
    if (!toggle) return event;
    return GXHIDEvent::eventWithPageUsageValueExtendedSignatureAtTime(
        event->page(), event->usage(), int32_t(uint32_t(event->value()) & ~toggle), event->extendedSignature(),
        event->timeStamp());
}

bool KRXRCManager::_isCustomEvent(const GXHIDEvent& event) const {
    return event.page() == _customPage && event.usage() == _customUsage;
}

bool KRXRCManager::processEvent(const pf::Ref<GXHIDEvent>& event) {
    if (!event) return false;
    pf::Ref<KRXRCManager> protectedThis(this);
    std::unique_lock lock(_mutex);
    auto masked = _maskToggleBits(event);
    if (!_isCustomEvent(*masked)) {
        if (_a39LegacyDispatch) {
            _zeltoRemoteInUse = true;
            _eventRecognized(true);
            if (auto* application = GXApplicationInterface::shared()) application->postEvent(masked);
        }
        return false;
    }
    if (!_a39LegacyDispatch) {
        if (_zeltoRemoteSet) {
            int result = _zeltoRemoteSet->processEvent(*masked);
            if (result == kKRXRemoteSetEventConsumed) {
                _zeltoRemoteInUse = true;
                _eventRecognized(true);
                return true;
            }
            if (result == kKRXRemoteSetEventFromOtherRemote) _eventRecognized(false);
        }
        if (_temporaryActiveSet && !_isActiveSet(_temporaryActiveSet.get()) &&
            _temporaryActiveSet->processEvent(*masked) == kKRXRemoteSetEventConsumed) {
            _zeltoRemoteInUse = false;
            _eventRecognized(true);
            return true;
        }
    }
    switch (_runState) {
    case LearningCapturing: {
        _eventRecognized(true);
        // The capture is used without the lock; the reference keeps it alive through an
        // endLearn on another thread.
        pf::Ref<KRXRCCapture> capture = _trpCapture;
        lock.unlock();
        return _processLearningEvent(capture, masked);
    }
    case LearningWaitingForQuiet:
        _resetDiscontinuityTrigger();
        break;
    default: {
        auto sets = _remoteSets;  // a posted event may not change the list under the walk
        for (auto& set : sets) {
            if (set->processEvent(*masked) != kKRXRemoteSetEventConsumed) continue;
            _zeltoRemoteInUse = false;
            _eventRecognized(true);
        }
        break;
    }
    }
    if (_ledResetTimer) _resetLEDTimer();
    return true;
}

bool KRXRCManager::processRawInfraredEvent(const pf::HIDEvent& event) {
    if (event.rawUsagePage() == 0) return false;
    // The receiver stamps nanoseconds; the box's events carry seconds.
    return processEvent(GXHIDEvent::eventWithPageUsageValueExtendedSignatureAtTime(
        uint16_t(event.rawUsagePage()), uint16_t(event.rawUsage()), int32_t(event.rawValue()),
        event.rawExtendedSignature(), double(event.timestamp()) / 1e9));
}

bool KRXRCManager::_processLearningEvent(const pf::Ref<KRXRCCapture>& capture, const pf::Ref<GXHIDEvent>& event) {
    if (!capture) return true;
    if (capture->captureState() == KRXRCCapture::WaitingForFirstEvent)
        postNotificationOnMainThreadNamed(kGXScreenSaverDismiss);
    capture->addEvent(event);
    return true;
}

void KRXRCManager::setCustomPageWithUsage(uint16_t page, uint16_t usage) {
    std::lock_guard lock(_mutex);
    _customPage = page;
    _customUsage = usage;
}

// Status light

void KRXRCManager::_eventRecognized(bool recognized) {
    if (!_ledResetTimer) {
        auto* receiver = KRXHIDSystemClientInterface::shared();
        if (recognized) {
            postNotificationOnMainThreadNamedObject(GXUserActionNotification, pf::Ref<pf::Object>(this));
            if (receiver) receiver->setSILState_Off();
        } else if (receiver) {
            receiver->setSILState_Off();
            receiver->setSILState_RejectedCommand();
        }
    }
    _resetLEDTimer();
}

void KRXRCManager::_resetLEDTimer() {
    if (_ledResetTimer) _ledResetTimer->invalidate();
    pf::Weak<KRXRCManager> weakSelf(this);
    _ledResetTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kLEDResetInterval, false, [weakSelf](pf::Timer* timer) {
        if (auto self = weakSelf.strongRef()) self->_ledReset(timer);
    });
}

void KRXRCManager::_ledReset(pf::Timer* timer) {
    std::lock_guard lock(_mutex);
    if (timer != _ledResetTimer.get()) return;  // restarted after it came due
    if (auto* receiver = KRXHIDSystemClientInterface::shared()) receiver->setSILState_On();
    _ledResetTimer = nullptr;
}

// Run state and learning

int KRXRCManager::state() {
    std::lock_guard lock(_mutex);
    return _runState;
}

void KRXRCManager::setState(int state) {
    std::lock_guard lock(_mutex);
    _setState(state);
}

void KRXRCManager::_setState(int state) { _runState = state; }

void KRXRCManager::startLearn() {
    std::lock_guard lock(_mutex);
    _exitLearningState();
    if (_runState != LearningCapturing) _enterLearningState();
}

void KRXRCManager::endLearn() {
    std::lock_guard lock(_mutex);
    _exitLearningState();
}

void KRXRCManager::_enterLearningState() {
    _setState(LearningWaitingForQuiet);
    _trpCapture = pf::make<KRXRCCapture>();
    _resetDiscontinuityTrigger();
}

void KRXRCManager::_exitLearningState() {
    if (_runState == Idle) return;
    _setState(Idle);
    _trpCapture = nullptr;
    if (_discontinuityTrigger) _discontinuityTrigger->invalidate();
    _discontinuityTrigger = nullptr;
}

void KRXRCManager::_resetDiscontinuityTrigger() {
    if (_discontinuityTrigger) _discontinuityTrigger->invalidate();
    pf::Weak<KRXRCManager> weakSelf(this);
    _discontinuityTrigger = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kQuietInterval, false, [weakSelf](pf::Timer* timer) {
        if (auto self = weakSelf.strongRef()) self->_discontinuityTriggerFired(timer);
    });
}

void KRXRCManager::_discontinuityTriggerFired(pf::Timer* timer) {
    std::lock_guard lock(_mutex);
    if (timer != _discontinuityTrigger.get()) return;
    _discontinuityTrigger = nullptr;
    if (_runState != LearningWaitingForQuiet || !_trpCapture) return;
    _setState(LearningCapturing);
    _trpCapture->startCapture();
}

pf::Ref<KRXRemoteSet> KRXRCManager::learningSet() {
    std::lock_guard lock(_mutex);
    return _learningSet;
}

void KRXRCManager::resetLearningSet() {
    std::lock_guard lock(_mutex);
    _learningSet = pf::make<KRXRemoteSet>();
}

double KRXRCManager::captureProgress() {
    std::lock_guard lock(_mutex);
    return _trpCapture ? _trpCapture->captureProgress() : 0;
}

pf::Ref<KRXRCButtonPatternSet> KRXRCManager::capturedPatternSet() {
    std::lock_guard lock(_mutex);
    return _trpCapture ? _trpCapture->workingPatternSet() : nullptr;
}

void KRXRCManager::applyCaptureToButton(int slot) {
    std::lock_guard lock(_mutex);
    if (_runState != LearningCapturing || !_trpCapture) return;
    if (auto matcher = _learningSet->getPatternMatcher(slot)) matcher->setPatternSet(_trpCapture->workingPatternSet());
}

void KRXRCManager::applyCaptureToPlayButtonOnly() {
    std::lock_guard lock(_mutex);
    if (_runState != LearningCapturing || !_trpCapture) return;
    _learningSet->getPatternMatcher(kPauseSlot)->reset();
    _learningSet->getPatternMatcher(kPlaySlot)->setPatternSet(_trpCapture->workingPatternSet());
}

pf::Ref<KRXRemoteSet> KRXRCManager::applyLearningSet() {
    std::lock_guard lock(_mutex);
    if (_findIdenticalActiveRemoteSet(*_learningSet)) return nullptr;
    _learningSet->setCustom(true);
    _learningSet->setName(_defaultCustomName());
    _addRemoteSet(_learningSet);
    return _learningSet;
}

void KRXRCManager::applyLearnedButtonsToSetButtons(const pf::Ref<KRXRemoteSet>& set, int location, int length) {
    if (!set) return;
    std::lock_guard lock(_mutex);
    set->applyLearnedButtonsToSet(*_learningSet, location, length);
    set->setCustom(true);
    if (_isActiveSet(set.get())) (void)_saveActiveRemoteSets();  // a failed write is logged there
}

void KRXRCManager::setNameRemoteSet(const std::string& name, const pf::Ref<KRXRemoteSet>& set) {
    if (!set) return;
    std::lock_guard lock(_mutex);
    set->setName(name);
    if (_isActiveSet(set.get())) (void)_saveActiveRemoteSets();  // a failed write is logged there
}

pf::Ref<KRXRemoteSet> KRXRCManager::temporaryActiveSet() {
    std::lock_guard lock(_mutex);
    return _temporaryActiveSet;
}

void KRXRCManager::setTemporaryActiveSet(pf::Ref<KRXRemoteSet> set) {
    std::lock_guard lock(_mutex);
    _setTemporaryActiveSet(std::move(set));
}

void KRXRCManager::_setTemporaryActiveSet(pf::Ref<KRXRemoteSet> set) { _temporaryActiveSet = std::move(set); }

pf::Ref<KRXRemoteSet> KRXRCManager::identifyCapture(int slot) {
    std::lock_guard lock(_mutex);
    if (!_trpCapture || !_bundle) return nullptr;
    auto captured = _trpCapture->workingPatternSet();
    std::string folder = _bundle->bundlePath() + "/RemoteProfiles";
    std::vector<std::string> files;
    std::function<void(const std::string&, int)> collect = [&](const std::string& path, int depth) {
        auto names = pf::contentsOfDirectory(path);
        if (!names || depth > 8) return;
        std::sort(names->begin(), names->end());
        for (auto& name : *names) {
            std::string child = path + "/" + name;
            bool isDirectory = false;
            if (!pf::fileExists(child, &isDirectory)) continue;
            if (isDirectory)
                collect(child, depth + 1);
            else
                files.push_back(child);
        }
    };
    collect(folder, 0);
    for (auto& file : files) {
        auto set = _loadRemoteSet(file);
        if (!set) continue;
        auto patternSet = set->getPatternSet(slot);
        if (patternSet && patternSet->isEqual(*captured)) return set;
    }
    return nullptr;
}

// Learned remotes

int KRXRCManager::findPatternInActiveSets(const KRXRCButtonPatternSet& patternSet) {
    std::lock_guard lock(_mutex);
    for (auto& set : _remoteSets) {
        int slot = set->findIdenticalButtonPattern(patternSet);
        if (slot >= 0) return slot;
    }
    return -1;
}

int KRXRCManager::findPatternInActiveSetsIncludeLearningSetExcludeExtendedRemoteSetExcludeRange(
    const KRXRCButtonPatternSet& patternSet, bool includeLearningSet, const KRXRemoteSet* excludedSet, int location,
    int length) {
    std::lock_guard lock(_mutex);
    if (includeLearningSet) {
        int slot = _learningSet->findIdenticalButtonPattern(patternSet);
        if (slot >= 0) return slot;
    }
    for (auto& set : _remoteSets) {
        for (int slot = 0; slot < KRXRemoteSet::kSlotCount; ++slot) {
            if (set.get() == excludedSet && slot >= location && slot < location + length) continue;
            if (set->getPatternSet(slot)->isEqual(patternSet)) return slot;
        }
    }
    return -1;
}

void KRXRCManager::addRemoteSet(const pf::Ref<KRXRemoteSet>& set) {
    if (!set) return;
    std::lock_guard lock(_mutex);
    _addRemoteSet(set);
}

void KRXRCManager::_addRemoteSet(const pf::Ref<KRXRemoteSet>& set) {
    _remoteSets.push_back(set);
    (void)_saveActiveRemoteSets();  // a failed write is logged there
}

void KRXRCManager::removeRemoteSet(const pf::Ref<KRXRemoteSet>& set) {
    std::lock_guard lock(_mutex);
    auto found = std::find(_remoteSets.begin(), _remoteSets.end(), set);
    if (found == _remoteSets.end()) return;
    _remoteSets.erase(found);
    (void)_saveActiveRemoteSets();  // a failed write is logged there
}

pf::Ref<KRXRemoteSet> KRXRCManager::findIdenticalActiveRemoteSet(const KRXRemoteSet& set) {
    std::lock_guard lock(_mutex);
    return _findIdenticalActiveRemoteSet(set);
}

pf::Ref<KRXRemoteSet> KRXRCManager::_findIdenticalActiveRemoteSet(const KRXRemoteSet& set) const {
    for (auto& active : _remoteSets)
        if (active->isEqual(set)) return active;
    return nullptr;
}

bool KRXRCManager::_isActiveSet(const KRXRemoteSet* set) const {
    return std::any_of(_remoteSets.begin(), _remoteSets.end(), [&](auto& active) { return active.get() == set; });
}

std::vector<pf::Ref<KRXRemoteSet>> KRXRCManager::remoteSets() {
    std::lock_guard lock(_mutex);
    return _remoteSets;
}

bool KRXRCManager::_nameInExistsInSets(const std::string& name) const {
    return std::any_of(_remoteSets.begin(), _remoteSets.end(), [&](auto& set) { return set->name() == name; });
}

std::string KRXRCManager::_defaultCustomName() const {
    if (!_nameInExistsInSets("Custom")) return "Custom";
    for (int number = 2;; ++number) {
        std::string name = pf::format("Custom %d", number);
        if (!_nameInExistsInSets(name)) return name;
    }
}

// Pairing with the own remote

void KRXRCManager::pairZeltoRemote(uint32_t identifier) {
    std::lock_guard lock(_mutex);
    _pairZeltoRemote(identifier);
}

void KRXRCManager::unpairZeltoRemote() {
    std::lock_guard lock(_mutex);
    _pairZeltoRemote(0);
}

void KRXRCManager::_pairZeltoRemote(uint32_t identifier) {
    _pairingUID = identifier;
    if (_zeltoRemoteSet) _zeltoRemoteSet->setPairingInfo(identifier, kZeltoPairingMask, kZeltoPayloadMask);
}

bool KRXRCManager::zeltoRemoteInUse() {
    std::lock_guard lock(_mutex);
    return _zeltoRemoteInUse;
}

// Files

pf::Ref<KRXRemoteSet> KRXRCManager::_loadRemoteSet(const std::string& path) {
    if (path.empty()) return nullptr;
    return KRXRemoteSet::initWithDictionary(pf::propertyListWithContentsOfFile(path));
}

void KRXRCManager::_loadZeltoRemoteSet() {
    _zeltoRemoteSet = _bundle ? _loadRemoteSet(_bundle->pathForResourceOfType("ZeltoB39_100709", "plist")) : nullptr;
}

void KRXRCManager::_clearActiveRemoteSets() { _remoteSets.clear(); }

void KRXRCManager::_loadActiveRemoteSets() {
    _clearActiveRemoteSets();
    auto stored = pf::propertyListWithContentsOfFile(activeRemotesPath());
    if (!stored.isDictionary() || stored.count() == 0) return;
    for (size_t i = 0; i < stored.count(); ++i)
        if (auto set = KRXRemoteSet::initWithDictionary(stored[pf::format("[%d]", int(i))])) _addRemoteSet(set);
}

bool KRXRCManager::_saveActiveRemoteSets() {
    std::string path = activeRemotesPath();
    std::string folder = path.substr(0, path.rfind('/'));
    pf::Ref<pf::Error> error;
    if (!pf::fileExists(folder) && !pf::createDirectory(folder, true, &error)) {
        _KRXLog(3, kKRXSystemLog, "Could not create the folder of %@: %@", path, error);
        return false;
    }
    if (_remoteSets.empty()) {
        if (pf::fileExists(path) && !pf::removeItem(path, &error)) {
            _KRXLog(3, kKRXSystemLog, "Could not remove %@: %@", path, error);
            return false;
        }
        return true;
    }
    auto stored = pf::Value::dictionary();
    for (size_t i = 0; i < _remoteSets.size(); ++i)
        stored.setObjectForKey(_remoteSets[i]->encodeToDictionary(), pf::format("[%d]", int(i)));
    if (!pf::writePropertyListToFile(stored, path, pf::PropertyListFormat::XML, &error)) {
        _KRXLog(3, kKRXSystemLog, "Could not write %@: %@", path, error);
        return false;
    }
    (void)KRXPreferences::synchronizeAllDomains();  // the remotes are written; the rest follows on its own
    return true;
}
