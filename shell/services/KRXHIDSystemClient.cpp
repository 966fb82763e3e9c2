#include "shell/services/KRXHIDSystemClient.h"

#include "platform/base/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/hid/HIDEvent.h"
#include "platform/hid/HIDEventSystem.h"
#include "platform/hid/HIDEventSystemClient.h"
#include "platform/hid/HIDServiceClient.h"
#include "platform/hid/InfraredReceiverService.h"
#include "platform/services/KRXLog.h"
#include "sharing/remotes/KRXRCManager.h"
#include "shell/services/TVPeripheralManager.h"

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

// The slot of the shared client and where it is made from. The client is first used on the main
// thread by the program entry; the lock only keeps tests' resets orderly.
struct SharedSlot {
    std::mutex lock;
    pf::Ref<KRXHIDSystemClient> client;
    pf::Ref<pf::HIDEventSystem> system;  // null: the process's
};

SharedSlot& slot() {
    static auto* instance = new SharedSlot;
    return *instance;
}

}  // namespace

pf::Ref<KRXHIDSystemClient> KRXHIDSystemClient::sharedInstance() {
    SharedSlot& shared = slot();
    std::lock_guard lock(shared.lock);
    if (!shared.client) shared.client = init(shared.system ? shared.system : pf::HIDEventSystem::shared());
    return shared.client;
}

void KRXHIDSystemClient::installStartupService() {
    if (auto client = sharedInstance()) KRXHIDSystemClientInterface::setShared(client.get());
}

void KRXHIDSystemClient::resetSharedInstanceForTesting(pf::Ref<pf::HIDEventSystem> system) {
    SharedSlot& shared = slot();
    std::lock_guard lock(shared.lock);
    if (shared.client && KRXHIDSystemClientInterface::shared() == shared.client.get())
        KRXHIDSystemClientInterface::setShared(nullptr);
    shared.client = nullptr;
    shared.system = std::move(system);
}

pf::Ref<KRXHIDSystemClient> KRXHIDSystemClient::init(const pf::Ref<pf::HIDEventSystem>& system, int32_t* status) {
    auto client = pf::make<KRXHIDSystemClient>();
    int32_t result = client->_init(system);
    if (status) *status = result;
    return result == 0 ? client : nullptr;
}

KRXHIDSystemClient::~KRXHIDSystemClient() {
    if (_hidSystemClient) _hidSystemClient->registerEventCallback(nullptr);
}

int32_t KRXHIDSystemClient::_init(const pf::Ref<pf::HIDEventSystem>& system) {
    auto hidClient = pf::HIDEventSystemClient::createWithEventSystem(system);
    if (!hidClient) return kKRXHIDNoEventSystem;
    // The event system holds its clients weakly; the callback must not keep this client alive.
    pf::Weak<KRXHIDSystemClient> weakSelf(this);
    hidClient->registerEventCallback([weakSelf](const pf::HIDEvent& event) {
        if (auto self = weakSelf.strongRef()) self->_processHIDEvent(event);
    });
    hidClient->scheduleWithRunLoop(pf::RunLoop::main(), pf::kRunLoopDefaultMode);
    hidClient->setMatching(pf::Value::dictionary({{"PrimaryUsagePage", 1}, {"PrimaryUsage", 128}}));
    auto services = hidClient->copyServices();
    if (services.empty()) {
        hidClient->registerEventCallback(nullptr);
        return kKRXHIDNoReceiverService;
    }
    _vimmeraIRService = services.front();
    _hidSystemClient = std::move(hidClient);
    return 0;
}

// Properties

pf::Value KRXHIDSystemClient::_propertyForKeyError(const std::string& key, pf::Ref<pf::Error>* error) {
    if (error) *error = nullptr;
    return _vimmeraIRService->copyProperty(key);
}

bool KRXHIDSystemClient::setPropertyForKeyError(const pf::Value& value, const std::string& key,
                                                pf::Ref<pf::Error>* error) {
    bool written = _vimmeraIRService->setProperty(value, key);
    if (error)
        *error = written ? nullptr : pf::Error::errorWithDomainCodeUserInfo(pf::PFPOSIXErrorDomain, EINVAL, pf::Value());
    return written;
}

std::string KRXHIDSystemClient::mcuVersion() {
    pf::Value version = _propertyForKeyError(pf::kIRPropertyMCUVersion);
    return version.isString() ? version.stringValue() : std::string("FF.FF");
}

bool KRXHIDSystemClient::isPairedWithZeltoRemote() {
    return _propertyForKeyError(pf::kIRPropertyIsPaired).boolValue(false);
}

void KRXHIDSystemClient::pairZeltoRemote() {
    (void)setPropertyForKeyError(pf::Value::dictionary({{"action", "pair"}}), pf::kIRPropertyPairControl);
}

void KRXHIDSystemClient::unpairZeltoRemote() {
    (void)setPropertyForKeyError(pf::Value::dictionary({{"action", "unpair"}}), pf::kIRPropertyPairControl);
}

void KRXHIDSystemClient::sleepDisplay() { (void)setPropertyForKeyError("sleepDisplay", pf::kIRPropertySystemEvent); }

void KRXHIDSystemClient::wakeDisplay() { (void)setPropertyForKeyError("wakeDisplay", pf::kIRPropertySystemEvent); }

void KRXHIDSystemClient::setSILState_Off() { _setSILToState("off"); }
void KRXHIDSystemClient::setSILState_On() { _setSILToState("on"); }
void KRXHIDSystemClient::setSILState_Starting() { _setSILToState("starting"); }
void KRXHIDSystemClient::setSILState_RejectedCommand() { _setSILToState("rejectedCommand"); }
void KRXHIDSystemClient::setSILState_HardwareProblem() { _setSILToState("hardwareProblem"); }

void KRXHIDSystemClient::_setSILToState(const std::string& state) {
    pf::Ref<pf::Error> error;
    if (!setPropertyForKeyError(state, pf::kIRPropertySystemEvent, &error))
        _KRXLog(3, kKRXSystemLog, "Failed to set SIL state to %@", state);
}

// Remotes and learning

pf::Value KRXHIDSystemClient::remotes() {
    if (!_remotesRead) rereadRemotes();
    return _remotes;
}

void KRXHIDSystemClient::rereadRemotes() {
    _remotes = _propertyForKeyError(pf::kIRPropertyRemotes);
    _remotesRead = true;
}

void KRXHIDSystemClient::deleteRemote(const pf::Value& remote) {
    const pf::Value& uuid = remote["uuid"];
    if (uuid.isNull()) return;
    (void)setPropertyForKeyError(uuid, pf::kIRPropertyRemoteDelete);
    rereadRemotes();
}

void KRXHIDSystemClient::setNameOfRemote(const std::string& name, const pf::Value& remote) {
    pf::Value renamed = remote;
    renamed.setObjectForKey(name, "name");
    (void)setPropertyForKeyError(renamed, pf::kIRPropertyRemoteName);
    rereadRemotes();
}

void KRXHIDSystemClient::resetLearningRemote() { (void)setPropertyForKeyError("", pf::kIRPropertyRemoteInit); }

void KRXHIDSystemClient::startLearningUsagePageUsageCodeForRemoteUUID(uint32_t usagePage, uint32_t usageCode,
                                                                      const std::string& uuid) {
    // The receiver takes a missing uuid, not an empty one, as the remote being learned.
    pf::Value request = pf::Value::dictionary({{"usagePage", usagePage}, {"usageCode", usageCode}});
    if (!uuid.empty()) request.setObjectForKey(uuid, "uuid");
    (void)setPropertyForKeyError(request, pf::kIRPropertyRemoteStartLearning);
}

void KRXHIDSystemClient::saveLearning() {
    (void)setPropertyForKeyError(true, pf::kIRPropertyRemoteDoneLearning);
    rereadRemotes();
}

void KRXHIDSystemClient::cancelLearning() { (void)setPropertyForKeyError(false, pf::kIRPropertyRemoteDoneLearning); }

std::optional<std::string> KRXHIDSystemClient::commitLearningRemote() {
    const bool committed = setPropertyForKeyError("", pf::kIRPropertyRemoteCommit);
    rereadRemotes();
    if (!committed) return std::nullopt;
    pf::Value uuid = _propertyForKeyError(pf::kIRPropertyRemoteCommit);
    if (!uuid.isString()) return std::nullopt;
    return uuid.stringValue();
}

// Events

void KRXHIDSystemClient::post(const char* name, const pf::Value& userInfo) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, this, userInfo);
}

void KRXHIDSystemClient::_processHIDEvent(const pf::HIDEvent& event) {
    pf::Ref<KRXHIDSystemClient> protectedThis(this);
    // Codes of other infrared remotes, passed on raw: the learning manager knows them.
    if (event.rawUsagePage() != 0) {
        KRXRCManager::sharedManager()->processRawInfraredEvent(event);
        return;
    }
    uint32_t vendorPage = event.vendorDefinedUsagePage();
    if (vendorPage == pf::kHIDPageZeltoVendor2)
        _processZeltoPage2HIDEvent(event);
    else if (vendorPage == pf::kHIDPageZeltoVendor1)
        _processZeltoPage1HIDEvent(event);
    if (event.keyboardUsagePage() == pf::kHIDPageBatterySystem &&
        event.keyboardUsage() == pf::kHIDUsageBatteryNeedReplacement)
        TVPeripheralManager::sharedInstance()->infraredRemoteLowBatteryEventReceived();
}

void KRXHIDSystemClient::_processZeltoPage1HIDEvent(const pf::HIDEvent& event) {
    switch (event.vendorDefinedUsage()) {
    case pf::kIRUsagePaired:
        TVPeripheralManager::sharedInstance()->infraredRemotePairEventReceived();
        break;
    case pf::kIRUsageUnpaired:
        TVPeripheralManager::sharedInstance()->infraredRemoteUnpairEventReceived();
        break;
    case pf::kIRUsageDisplayRecovery:
        post(KRXHIDSystemClientNotification_StartBSR);
        break;
    default:
        break;
    }
}

void KRXHIDSystemClient::_processZeltoPage2HIDEvent(const pf::HIDEvent& event) {
    uint32_t usage = event.vendorDefinedUsage();
    switch (usage) {
    case 1:
        post(KRXHIDSystemClientNotification_3rdPartyEvent);
        return;
    case pf::kIRUsageLearningCaptureDone:
        post(KRXHIDSystemClientNotification_3rdPartyCaptureDone);
        return;
    case pf::kIRUsageLearningDuplicate:
        post(KRXHIDSystemClientNotification_3rdPartyDuplicate);
        return;
    case pf::kIRUsageLearningSuccess:
        post(KRXHIDSystemClientNotification_3rdPartyCaptureSuccess);
        return;
    case 16:
        post(KRXHIDSystemClientNotification_SendLogs);
        return;
    case pf::kIRUsageLearningError:
    case pf::kIRUsageLearningProgress:
        break;
    default:
        return;
    }
    // The receiver's status and progress are one 32-bit field in the host's byte order; any
    // other length is a malformed event.
    const pf::Bytes& data = event.vendorDefinedData();
    if (data.size() != 4) return;
    if (usage == pf::kIRUsageLearningError) {
        int32_t code = 0;
        std::memcpy(&code, data.data(), sizeof code);
        post(KRXHIDSystemClientNotification_3rdPartyError,
             pf::Value::dictionary(
                 {{"error", pf::Error::errorWithDomainCodeUserInfo(pf::PFOSStatusErrorDomain, code, pf::Value())}}));
    } else {
        float progress = 0;
        std::memcpy(&progress, data.data(), sizeof progress);
        post(KRXHIDSystemClientNotification_3rdPartyProgress, pf::Value::dictionary({{"progress", progress}}));
    }
}
