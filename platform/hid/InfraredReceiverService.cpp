/*
 * Answers property reads and writes for an infrared receiver and turns what the hardware reports
 * into HID events. A button is learned in steps: a start write opens a wait, the device's code
 * closes it with a success, duplicate or error event, and a done write stores the captured code. A
 * new remote is built apart from the stored ones and joins them on commit, with a fresh uuid.
 * Changes to pairing and stored remotes are saved at once. Apart from the constructor, public
 * calls that touch this state hold one recursive mutex, and the private helpers rely on that.
 */
#include "platform/hid/InfraredReceiverService.h"

#include "platform/base/Error.h"
#include "platform/hid/HIDEvent.h"
#include "platform/hid/HIDEventSystem.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXLog.h"

#include <algorithm>
#include <cstring>

namespace pf {

namespace {

constexpr const char* kLogComponent = "hid";
constexpr const char* kPairedKey = "isPaired";
constexpr const char* kRemotesKey = "remotes";

// Least significant byte first whatever the host's order: 0x01020304 becomes 04 03 02 01, and the
// cancelled status -1 becomes FF FF FF FF.
Bytes littleEndian32(uint32_t bits) {
    return {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

// Sends the float's bit pattern, not a converted number: 0.5 is 0x3F000000 and goes out as 00 00
// 00 3F.
Bytes floatBytes(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return littleEndian32(bits);
}

bool isStatusLightState(const std::string& state) {
    static const char* const states[] = {"off", "on", "starting", "rejectedCommand", "hardwareProblem"};
    return std::any_of(std::begin(states), std::end(states), [&](const char* s) { return state == s; });
}

// An integer of a dictionary, or nullopt when the key is missing or holds anything else.
std::optional<int64_t> integerForKey(const Value& dictionary, std::string_view key) {
    const Value& value = dictionary[key];
    if (!value.isInteger()) return std::nullopt;
    return value.intValue();
}

}  // namespace

// Loads without the lock, since no other thread can hold the object yet. The device is not owned;
// it must be non-null and outlive the service.
InfraredReceiverService::InfraredReceiverService(HIDEventSystem* system, InfraredReceiverDevice* device)
    : _system(system), _device(device) {
    load();
}

std::vector<std::string> InfraredReceiverService::propertyKeys() {
    return {kIRPropertyMCUVersion, kIRPropertyIsPaired, kIRPropertySILState, kIRPropertyDisplayAsleep,
            kIRPropertyRemotes};
}

// Null stands both for an unknown key and for a value not there yet, such as the light state
// before one is written.
Value InfraredReceiverService::copyProperty(std::string_view key) {
    std::lock_guard lock(_mutex);
    if (key == kIRPropertyMCUVersion) {
        auto version = _device->firmwareVersion();
        return version ? Value(*version) : Value();
    }
    if (key == kIRPropertyIsPaired) return Value(_paired);
    if (key == kIRPropertySILState) return _silState.empty() ? Value() : Value(_silState);
    if (key == kIRPropertyDisplayAsleep) return Value(_displayAsleep);
    if (key == kIRPropertyRemotes) return remotesValue();
    // The uuid the last commit gave, so that the committer can name or delete what it made
    // before it reads the list again.
    if (key == kIRPropertyRemoteCommit) return _committedUUID.empty() ? Value() : Value(_committedUUID);
    return {};
}

bool InfraredReceiverService::setProperty(const Value& value, std::string_view key) {
    std::lock_guard lock(_mutex);
    // The device hears of each write before it is judged, so it also sees writes that are then
    // refused.
    _device->propertyWritten(key, value);
    if (key == kIRPropertySystemEvent) return setSystemEvent(value);
    if (key == kIRPropertyCommand) return command(value);
    // The final dot matters: it keeps the list key, which ends in "remotes", out of the learning
    // keys.
    const bool learningKey = key.starts_with("com.zelto.VimmeraIR.remote.");
    if (key != kIRPropertyPairControl && !learningKey) return false;
    // One gate for pairing and learning, so the handlers below need not ask again. System events
    // and commands are answered above it and work on any receiver.
    if (!_device->supportsPairingAndLearning()) return false;
    if (key == kIRPropertyPairControl) return pairControl(value);
    if (key == kIRPropertyRemoteInit) {
        if (!value.isString()) return false;
        // A wait may still be open, for the old learning remote or a stored one. It ends with an
        // event before the capture and the half-built remote are replaced.
        endWait(kIRUsageLearningError, kIRLearningCancelledStatus);
        _captured.reset();
        _learning = Remote{};
        return true;
    }
    if (key == kIRPropertyRemoteStartLearning) return startLearning(value);
    if (key == kIRPropertyRemoteDoneLearning) return doneLearning(value);
    if (key == kIRPropertyRemoteName) return renameRemote(value);
    if (key == kIRPropertyRemoteCommit) return value.isString() && commitRemote();
    if (key == kIRPropertyRemoteDelete) return deleteRemote(value);
    return false;
}

bool InfraredReceiverService::setSystemEvent(const Value& value) {
    if (!value.isString()) return false;
    const std::string& event = value.stringValue();
    if (isStatusLightState(event)) {
        // The status light is the receiver's own; no back end drives a lamp from here.
        _silState = event;
        _KRXLog(5, kLogComponent, "SIL state %@", value);
        return true;
    }
    if (event == "sleepDisplay" || event == "wakeDisplay") {
        _displayAsleep = event == "sleepDisplay";
        return true;
    }
    return false;
}

bool InfraredReceiverService::command(const Value& value) {
    if (!value.isString()) return false;
    if (value.stringValue() == "stop") {
        // The wait ends before delivery is switched off; the other way round, send would drop the
        // cancel event.
        endWait(kIRUsageLearningError, kIRLearningCancelledStatus);
        _delivering = false;
        return true;
    }
    if (value.stringValue() == "start") {
        load();
        _delivering = true;
        return true;
    }
    return false;
}

bool InfraredReceiverService::pairControl(const Value& value) {
    if (!value.isDictionary() || !value["action"].isString()) return false;
    const std::string& action = value["action"].stringValue();
    if (action != "pair" && action != "unpair") return false;
    if (!_device->remoteInRange()) return true;  // the receiver heard nothing: no event
    _paired = action == "pair";
    save();
    send(kHIDPageZeltoVendor1, _paired ? kIRUsagePaired : kIRUsageUnpaired);
    return true;
}

bool InfraredReceiverService::startLearning(const Value& value) {
    if (!value.isDictionary()) return false;
    auto page = integerForKey(value, "usagePage");
    auto usage = integerForKey(value, "usageCode");
    // Both must fit 16 bits: 0xFFFF is accepted, 0x10000 and -1 are not.
    if (!page || !usage || *page < 0 || *usage < 0 || *page > 0xFFFF || *usage > 0xFFFF) return false;
    const Value& uuid = value["uuid"];
    if (!uuid.isNull() && !uuid.isString()) return false;
    // With a uuid the remote must be stored already; without one, an init must have made a
    // learning remote.
    if (uuid.isString() ? !remoteForUUID(uuid.stringValue()) : !_learning) return false;
    // All checks come before this, so a refused request leaves a running wait as it was.
    endWait(kIRUsageLearningError, kIRLearningCancelledStatus);
    _captured.reset();
    _wait = Wait{*page, *usage, uuid.stringValue()};
    return true;
}

// Reports the progress and the end of the capture, then closes the wait with one outcome. No
// remote is changed here: the code stays in _captured until doneLearning confirms it. A code that
// comes with no wait open, or while stopped, is dropped.
void InfraredReceiverService::deviceReceivedLearningCode(uint32_t code, const std::vector<float>& progress) {
    std::lock_guard lock(_mutex);
    if (!_wait || !_delivering) return;
    for (float fraction : progress) send(kHIDPageZeltoVendor2, kIRUsageLearningProgress, floatBytes(fraction));
    send(kHIDPageZeltoVendor2, kIRUsageLearningCaptureDone);
    Remote* remote = _wait->uuid.empty() ? (_learning ? &*_learning : nullptr) : remoteForUUID(_wait->uuid);
    if (!remote) {  // deleted while waiting
        endWait(kIRUsageLearningError, kIRLearningCancelledStatus);
        return;
    }
    // The same code on the same button is no duplicate, so a button can be taught again. If page
    // 12 usage 64 holds code 5, learning 5 for it succeeds, while learning 5 for usage 65 is a
    // duplicate. Only this remote's buttons are compared.
    const bool boundElsewhere = std::any_of(remote->buttons.begin(), remote->buttons.end(), [&](const Button& b) {
        return b.code == code && (b.usagePage != _wait->usagePage || b.usageCode != _wait->usageCode);
    });
    if (boundElsewhere) {
        endWait(kIRUsageLearningDuplicate, 0);
        return;
    }
    // Built before endWait, which clears the wait these fields come from.
    _captured = Button{_wait->usagePage, _wait->usageCode, int64_t(code)};
    endWait(kIRUsageLearningSuccess, 0);
}

void InfraredReceiverService::deviceFailedLearning(int32_t status) {
    std::lock_guard lock(_mutex);
    if (_delivering) endWait(kIRUsageLearningError, status);
}

// Does nothing without an open wait, so callers need not check. Only the error usage carries the
// status.
void InfraredReceiverService::endWait(uint32_t usage, int32_t status) {
    if (!_wait) return;
    // Kept after the wait is gone, since doneLearning must know which remote the capture belongs
    // to. The wait is cleared before sending, so a call back into the service on this thread finds
    // it closed.
    _capturedFor = _wait->uuid;
    _wait.reset();
    send(kHIDPageZeltoVendor2, usage, usage == kIRUsageLearningError ? littleEndian32(uint32_t(status)) : Bytes{});
}

bool InfraredReceiverService::doneLearning(const Value& value) {
    if (!value.isBool()) return false;
    // Takes the capture out whatever the answer: false discards it, and a second true finds
    // nothing and is refused.
    std::optional<Button> captured = std::exchange(_captured, std::nullopt);
    if (!value.boolValue()) return true;
    if (!captured) return false;
    const bool stored = !_capturedFor.empty();
    Remote* remote = stored ? remoteForUUID(_capturedFor) : (_learning ? &*_learning : nullptr);
    if (!remote) return false;
    auto& buttons = remote->buttons;
    // A button keeps one code, so the old binding of this usage goes before the new one is added.
    std::erase_if(buttons, [&](const Button& b) {
        return b.usagePage == captured->usagePage && b.usageCode == captured->usageCode;
    });
    buttons.push_back(*captured);
    // A button of the learning remote stays in memory until commitRemote saves it.
    if (stored) save();
    return true;
}

bool InfraredReceiverService::renameRemote(const Value& value) {
    if (!value.isDictionary() || !value["name"].isString()) return false;
    const Value& uuid = value["uuid"];
    if (!uuid.isNull() && !uuid.isString()) return false;
    Remote* remote = uuid.isString() ? remoteForUUID(uuid.stringValue()) : (_learning ? &*_learning : nullptr);
    if (!remote) return false;
    remote->name = value["name"].stringValue();
    if (uuid.isString()) save();
    return true;
}

bool InfraredReceiverService::commitRemote() {
    if (!_learning) return false;
    // A wait on a stored remote may go on; one for the learning remote has to end, as that remote
    // is about to leave _learning.
    if (_wait && _wait->uuid.empty()) endWait(kIRUsageLearningError, kIRLearningCancelledStatus);
    Remote remote = std::move(*_learning);
    // Moving out leaves the optional engaged, so it has to be reset for later calls to see that
    // nothing is being learned.
    _learning.reset();
    // An unconfirmed capture for this remote could otherwise be added to the next learning remote.
    if (_capturedFor.empty()) _captured.reset();
    remote.uuid = UUID::random().UUIDString();
    _committedUUID = remote.uuid;
    _remotes.push_back(std::move(remote));
    save();
    return true;
}

bool InfraredReceiverService::deleteRemote(const Value& value) {
    if (!value.isString()) return false;
    const std::string& uuid = value.stringValue();
    if (!remoteForUUID(uuid)) return false;
    // The open wait and any unconfirmed capture go with the remote, so neither is left naming a
    // uuid that is gone.
    if (_wait && _wait->uuid == uuid) endWait(kIRUsageLearningError, kIRLearningCancelledStatus);
    if (_capturedFor == uuid) _captured.reset();
    std::erase_if(_remotes, [&](const Remote& r) { return r.uuid == uuid; });
    save();
    return true;
}

// The pointer goes into _remotes and holds only until a commit, delete or load changes that
// vector.
InfraredReceiverService::Remote* InfraredReceiverService::remoteForUUID(const std::string& uuid) {
    auto it = std::find_if(_remotes.begin(), _remotes.end(), [&](const Remote& r) { return r.uuid == uuid; });
    return it == _remotes.end() ? nullptr : &*it;
}

void InfraredReceiverService::deviceSentEvent(const HIDEvent& event) {
    std::lock_guard lock(_mutex);
    if (_delivering && _system) _system->dispatchEvent(event);
}

void InfraredReceiverService::send(uint32_t page, uint32_t usage, Bytes data) {
    if (_delivering && _system)
        _system->dispatchEvent(HIDEvent::vendorDefined(HIDEvent::currentTimestamp(), page, usage, std::move(data)));
}

void InfraredReceiverService::detach() {
    std::lock_guard lock(_mutex);
    // The wait has to end while _system is still set, or its event would go nowhere.
    endWait(kIRUsageLearningError, kIRLearningCancelledStatus);
    _system = nullptr;
}

// Serves both as the property's answer and as the saved form, so a key renamed here has to be
// renamed in load too.
Value InfraredReceiverService::remotesValue() const {
    Value::Array remotes;
    for (const Remote& remote : _remotes) {
        Value::Array buttons;
        for (const Button& b : remote.buttons)
            buttons.push_back(Value::dictionary({{"usagePage", b.usagePage}, {"usageCode", b.usageCode}, {"code", b.code}}));
        remotes.push_back(Value::dictionary({{"uuid", remote.uuid}, {"name", remote.name}, {"buttons", Value(buttons)}}));
    }
    return Value(std::move(remotes));
}

// The domain is read as a whole and trusted only in the shape written here; anything else in it
// (a hand-edited or half-migrated file) is skipped.
void InfraredReceiverService::load() {
    auto store = PreferenceStore::sharedInstance();
    (void)store->appSynchronize(kIRPreferenceDomain);
    _paired = store->copyAppValue(kPairedKey, kIRPreferenceDomain).boolValue();
    _remotes.clear();
    const Value remotes = store->copyAppValue(kRemotesKey, kIRPreferenceDomain);
    for (const Value& entry : remotes.arrayValue()) {
        // Later writes name a remote by its uuid, so an entry without a valid one is skipped
        // whole.
        if (!entry["uuid"].isString() || !UUID::fromString(entry["uuid"].stringValue())) continue;
        Remote remote{entry["uuid"].stringValue(), entry["name"].stringValue(), {}};
        for (const Value& b : entry["buttons"].arrayValue()) {
            auto page = integerForKey(b, "usagePage"), usage = integerForKey(b, "usageCode"),
                 code = integerForKey(b, "code");
            // A broken button is left out alone; its remote and the other buttons stay.
            if (page && usage && code) remote.buttons.push_back({*page, *usage, *code});
        }
        _remotes.push_back(std::move(remote));
    }
}

// Writes the pairing flag and the whole list each time. A failed synchronize is only logged:
// memory keeps the new state and the property write still answers true.
void InfraredReceiverService::save() {
    auto store = PreferenceStore::sharedInstance();
    store->setAppValue(kPairedKey, Value(_paired), kIRPreferenceDomain);
    store->setAppValue(kRemotesKey, remotesValue(), kIRPreferenceDomain);
    Ref<Error> error;
    if (!store->appSynchronize(kIRPreferenceDomain, &error))
        _KRXLog(3, kLogComponent, "Could not save the infrared receiver's state: %@", error);
}

}  // namespace pf
