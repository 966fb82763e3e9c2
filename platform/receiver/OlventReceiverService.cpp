/*
 * Stands between one registered user interface and the senders that want to play through it.
 * Messages are routed by "op": a sender says hello, may have to enter a PIN, and becomes the
 * single current sender, after which its calls go to the user interface as numbered pending calls.
 * Each ends by a reply, a timeout, a failed send or the loss of the interface. When a sender
 * leaves or is replaced, what it started is stopped for it. The state has no lock and relies on
 * its handlers and timers running on one run loop.
 */
#include "platform/receiver/OlventReceiverService.h"

#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/Timer.h"
#include "platform/prefs/Keychain.h"
#include "platform/receiver/OlventCalls.h"
#include "platform/receiver/OlventChannel.h"
#include "platform/receiver/OlventReceiverUIDelegate.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace pf {

namespace {

constexpr const char* kLogComponent = "Olvent";
constexpr const char* kDomain = "com.zelto.olvent";
constexpr const char* kPasswordAccount = "melvira-password";
// A verified sender's item: this prefix and the digest of the key it was given.
constexpr const char* kVerifiedSenderAccount = "verified-sender ";
constexpr size_t kPairingKeyBytes = 32;
// The senders remembered at most; the one verified longest ago is forgotten first.
constexpr size_t kMaximumVerifiedSenders = 64;
constexpr const char* kPrefsChanged = "com.zelto.olvent.prefsChanged";
constexpr const char* kCloudConnectivity = "com.zelto.olvent.cloudConnectivity";
constexpr const char* kDACPError = "com.zelto.olvent.dacp.error";
// What the user interface's players post for the current sender.
constexpr const char* kNoticeNames[] = {
    "com.zelto.olvent.dacp.playpause",   "com.zelto.olvent.dacp.playresume",
    "com.zelto.olvent.dacp.pause",       "com.zelto.olvent.dacp.beginff",
    "com.zelto.olvent.dacp.beginrew",    "com.zelto.olvent.dacp.restartitem",
    "com.zelto.olvent.dacp.previtem",    "com.zelto.olvent.dacp.nextitem",
    "com.zelto.olvent.playbackAllow",    "com.zelto.olvent.playbackPrevent",
};

std::string hostName() {
    // Zero-filled, with one byte held back from gethostname(), so the text is terminated even if
    // the name was cut.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "Vimmera";
    return name;
}

// Equal texts, compared through their digests so that neither their bytes nor their lengths
// show in the time taken.
bool secretsMatch(const std::string& given, const std::string& stored) {
    // Both digests have the same size whatever the inputs, so comparing a.size() bytes never reads
    // past `b`, and CRYPTO_memcmp does not stop at the first difference.
    Bytes a = sha256(given), b = sha256(stored);
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

void wipe(std::string& secret) {
    // clear() alone would leave the characters in memory, and a plain memset before it could be
    // optimised away; OPENSSL_cleanse is not.
    if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

std::string randomPIN() {
    // The bound used below, 4294960000, is 429496 times 10000. Without it the 7296 values left
    // over up to 2^32 would make the codes 0000 to 7295 slightly likelier. An empty result means
    // that no random bytes could be had, and hello() then refuses the sender.
    uint32_t value = 0;
    // Rejection keeps the four digits uniform.
    do {
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) return {};
    } while (value >= 4294960000u);
    char digits[5];
    // Leading zeros are kept, so a value of 1230042 gives "0042".
    std::snprintf(digits, sizeof digits, "%04u", value % 10000);
    std::string pin(digits, 4);
    OPENSSL_cleanse(digits, sizeof digits);
    return pin;
}

std::string verifiedSenderAccount(const std::string& key) { return kVerifiedSenderAccount + hexString(sha256(key)); }

// Whether `key` is one this receiver gave a sender that proved itself. Only digests are kept.
bool isVerifiedSenderKey(const std::string& key) {
    // Keys travel as hex, two characters per byte, which makes 64. Any other length, an empty key
    // included, is turned down without a keychain lookup.
    if (key.size() != 2 * kPairingKeyBytes) return false;
    Ref<Error> error;
    // A failed lookup counts as not verified, so the sender has to prove itself with a code again.
    return bool(Keychain::sharedInstance()->findItem({kDomain, verifiedSenderAccount(key), Value::dictionary()}, &error));
}

// A fresh key for a sender that has just proved itself, remembered; empty when none could be made
// or kept (the sender is then asked again next time).
std::string newVerifiedSenderKey() {
    unsigned char bytes[kPairingKeyBytes];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    std::string key = hexString(std::span<const uint8_t>(bytes, sizeof bytes));
    OPENSSL_cleanse(bytes, sizeof bytes);
    Ref<Error> error;
    // If the list cannot be read, nothing is forgotten, but the new key is still added below.
    if (auto items = Keychain::sharedInstance()->findItems({kDomain, std::nullopt, Value::dictionary()}, &error)) {
        std::vector<KeychainItem> verified;
        for (auto& item : *items) {
            OPENSSL_cleanse(item.secret.data(), item.secret.size());  // the receiver's password among them
            if (item.account.rfind(kVerifiedSenderAccount, 0) == 0) verified.push_back(std::move(item));
        }
        // Oldest first, so that the loop below deletes from the front.
        std::stable_sort(verified.begin(), verified.end(), [](const KeychainItem& a, const KeychainItem& b) {
            return a.creationDate < b.creationDate;
        });
        // Makes room for the one about to be added: with 64 remembered only the first goes,
        // leaving 63; with 66 the first three go; with 63 none.
        for (size_t i = 0; i + kMaximumVerifiedSenders <= verified.size(); ++i)
            if (!Keychain::sharedInstance()->deleteItems({kDomain, verified[i].account, Value::dictionary()}, &error))
                _KRXLog(3, kLogComponent, "Cannot forget a verified sender: %@", error);
    }
    KeychainItem item;
    item.service = kDomain;
    // Only the digest of the key is stored, as part of the account name. The key itself goes to
    // the sender alone.
    item.account = verifiedSenderAccount(key);
    if (!Keychain::sharedInstance()->addItem(item, &error)) {
        _KRXLog(3, kLogComponent, "Cannot remember a verified sender: %@", error);
        // A key that could not be remembered must not be handed out, since the receiver would not
        // recognise it next time.
        wipe(key);
        return {};
    }
    return key;
}

// The caller gets a plain copy and has to wipe it. An empty stored password counts as none.
std::optional<std::string> storedPassword() {
    Ref<Error> error;
    auto item = Keychain::sharedInstance()->findItem({kDomain, kPasswordAccount, Value::dictionary()}, &error);
    if (!item) return std::nullopt;
    std::string password(item->secret.begin(), item->secret.end());
    OPENSSL_cleanse(item->secret.data(), item->secret.size());
    if (password.empty()) return std::nullopt;
    return password;
}

}  // namespace

// One sender's connection and how far it has come. It goes from Connected to Welcomed directly or
// through AwaitingPIN; finishPIN() puts it back to Connected before it is welcomed or refused.
struct OlventReceiverService::Sender final : public Object {
    enum class State { Connected, AwaitingPIN, Welcomed };
    explicit Sender(Ref<OlventChannel> c) : channel(std::move(c)) {}
    ~Sender() override { wipe(pin); }

    Ref<OlventChannel> channel;
    State state = State::Connected;
    std::string name;
    std::string pin;
    // Counts over the life of the connection; finishPIN() does not reset it.
    int wrongPINs = 0;
    Ref<Timer> pinTimer;
    // Not yet verified: its code proves it, and it is given a key for the next time.
    bool verifying = false;
    // These three are set once the user interface has answered a start with success, and
    // endSession() reads them to know what to stop.
    bool startedVideo = false;
    bool startedAudio = false;
    bool startedPresentation = false;
    // Stops sent so far: a start whose answer comes after a later stop was sent stays stopped.
    int videoStops = 0;
    int audioStops = 0;
    int presentationStops = 0;
};

// A call waiting for its answer. Whoever finishes it takes it out of _pending before running the
// completion, so a reply and a timeout cannot both run it.
struct OlventReceiverService::PendingCall {
    Completion completion;
    Ref<Timer> timer;
};

// Zero, a negative number or NaN selects the default, since none of them is greater than 0.
OlventReceiverService::OlventReceiverService(double callTimeout)
    : _callTimeout(callTimeout > 0 ? callTimeout : kDefaultCallTimeout), _loop(RunLoop::current()) {
    reloadSettings();
    observeSystemNotifications();
}

OlventReceiverService::~OlventReceiverService() { invalidate(); }

std::string OlventReceiverService::description() const {
    return format("<OlventReceiverService %s, %zu senders>", _current ? "in session" : "idle", _senders.size());
}

void OlventReceiverService::reloadSettings() {
    auto domain = KRXPreferences::preferencesForDomain(kDomain);
    (void)domain->synchronize();  // picks up what another process wrote
    _settings.enabled = domain->boolForKeyDefaultValue("enabled", true);
    _settings.pinMode = domain->boolForKeyDefaultValue("pinMode", false);
    _settings.denyInterruptions = domain->boolForKeyDefaultValue("denyInterruptions", false);
    _settings.conferenceRoom = domain->boolForKeyDefaultValue("conferenceRoomMode", false);
    // The name the user gave the box; a box without one goes by its host's.
    auto name = domain->stringForKey("name");
    _settings.name = name && !name->empty() ? *name : hostName();
    (void)KRXPreferences::preferencesForDomain(KRXConfigurationProfileService::kKRXConfigurationProfileDomain)->synchronize();
    // Without a value in the configuration profile, senders need no verification.
    _settings.verifyDevices = KRXConfigurationProfileService::effectiveBoolValueForSetting(
                                  KRXConfigurationProfileService::kKRXSettingForceOlventPairingPassword)
                                  .value_or(false);
    auto password = storedPassword();
    // Only the fact that a password exists is kept in the settings; the text is wiped here and
    // read again by hello() when needed.
    _settings.passwordSet = password.has_value();
    if (password) wipe(*password);
}

void OlventReceiverService::observeSystemNotifications() {
    Ref<Error> error;
    _notifications = SystemNotifications::create(&error);
    // The service goes on without notifications, but changed preferences are then not picked up by
    // themselves and senders get no notices from the system.
    if (!_notifications) {
        _KRXLog(3, kLogComponent, "No system-wide notifications: %@", error);
        return;
    }
    // The service owns _notifications and so the callbacks; a strong reference in them would keep
    // the service alive for good.
    Weak<OlventReceiverService> weakThis(this);
    _notifications->addObserverForName(kPrefsChanged, [weakThis](const std::string&) {
        if (auto self = weakThis.strongRef()) self->reloadSettings();
    });
    auto forward = [weakThis](const std::string& name) {
        if (auto self = weakThis.strongRef()) self->notice(name);
    };
    _notifications->addObserverForName(kCloudConnectivity, forward);
    for (const char* name : kNoticeNames) _notifications->addObserverForName(name, forward);
}

void OlventReceiverService::invalidate() {
    // The flag is set before anything is torn down, so a second call returns at once and new
    // channels are closed on arrival.
    if (std::exchange(_invalidated, true)) return;
    // Done while the sender channels are still open, so that senders waiting for an answer can
    // still be told of the failure.
    failPendingCalls();
    for (auto& [pointer, sender] : _senders) {
        if (sender->pinTimer) sender->pinTimer->invalidate();
        // close() drops the channel's handlers without running them, so senderClosed() does not
        // change the map during this loop.
        sender->channel->close();
    }
    _senders.clear();
    _current = nullptr;
    for (auto& [pointer, channel] : _unregistered) channel->close();
    _unregistered.clear();
    if (_delegate) std::exchange(_delegate, nullptr)->close();
    _notifications = nullptr;
}

// Any connected sender may ask for this, even before its hello, so it says only whether a password
// is set and gives no PIN or key.
Value OlventReceiverService::status() const {
    Value settings = Value::dictionary({
        {"enabled", _settings.enabled},
        {"pinMode", _settings.pinMode},
        {"denyInterruptions", _settings.denyInterruptions},
        {"verifyDevices", _settings.verifyDevices},
        {"conferenceRoomMode", _settings.conferenceRoom},
        {"password", _settings.passwordSet ? "****" : ""},
    });
    Value states = Value::dictionary({
        {kCloudConnectivity, int64_t(SystemNotifications::stateForName(kCloudConnectivity))},
        {kDACPError, int64_t(SystemNotifications::stateForName(kDACPError))},
    });
    Value status = Value::dictionary({{"name", _settings.name}, {"settings", settings}, {"states", states},
                                      {"delegate", bool(_delegate)}});
    // The key "sender" is present only while a session is on.
    if (_current) status.setObjectForKey(_current->name, "sender");
    return status;
}

// MARK: the user interface's side

void OlventReceiverService::acceptDelegateChannel(Ref<OlventChannel> channel) {
    if (_invalidated) return channel->close();
    Weak<OlventReceiverService> weakThis(this);
    // Serves to tell channels apart in the maps and handlers. A strong reference in the handlers
    // would make the channel own itself.
    OlventChannel* key = channel.get();
    channel->setHandlers(
        [weakThis, key](const Value& message) {
            if (auto self = weakThis.strongRef()) self->delegateMessage(key, message);
        },
        [weakThis, key] {
            if (auto self = weakThis.strongRef()) self->delegateClosed(key);
        });
    _unregistered[key] = std::move(channel);
}

void OlventReceiverService::delegateMessage(OlventChannel* channel, const Value& message) {
    // A completion or handler run from here may release the last other reference to the service.
    Ref<OlventReceiverService> protectedThis(this);
    const std::string& op = message["op"].stringValue();
    if (op == "register") {
        auto found = _unregistered.find(channel);
        if (found == _unregistered.end()) return;
        // Taken out of the map before the erase, which would otherwise destroy the channel that is
        // delivering this very message.
        Ref<OlventChannel> registered = std::move(found->second);
        _unregistered.erase(found);
        if (_delegate) {
            _KRXLog(4, kLogComponent, "A new user interface replaces the registered one");
            // These calls went to the old interface, which is about to be closed and can no longer
            // answer. Its close handler does not run, so they have to be failed here.
            failPendingCalls();
            std::exchange(_delegate, nullptr)->close();
        }
        _delegate = std::move(registered);
        return;
    }
    if (channel != _delegate.get()) return;  // nothing counts before registering
    if (op == "reply") return delegateReply(message);
    if (op == "event") {
        const std::string& name = message["name"].stringValue();
        if (!_current) {
            _KRXLog(4, kLogComponent, "No sender for the event %s", name);
            return;
        }
        // Built anew from "name" and "payload", so other keys in the interface's message do not
        // reach the sender.
        Value event = Value::dictionary({{"op", "event"}, {"name", name}});
        if (message.containsKey("payload")) event.setObjectForKey(message["payload"], "payload");
        _current->channel->send(event);
    }
}

void OlventReceiverService::delegateClosed(OlventChannel* channel) {
    // A channel that closes before registering has no calls to fail and is just forgotten.
    if (_unregistered.erase(channel)) return;
    if (channel != _delegate.get()) return;
    // Cleared before the calls are failed, so a completion that calls the delegate again fails at
    // once instead of sending on the closed channel.
    _delegate = nullptr;
    failPendingCalls();
}

// The completion runs once, and possibly before this method returns: when no user interface is
// registered or the send fails, it is called directly. Callers must not count on it coming later.
void OlventReceiverService::callDelegate(const std::string& selector, const Value& arguments,
                                         Completion completion) {
    if (!_delegate) return completion(kOlventStatusFailed, Value());
    int64_t id = _nextCallID++;
    auto pending = std::make_unique<PendingCall>();
    pending->completion = std::move(completion);
    Weak<OlventReceiverService> weakThis(this);
    pending->timer = Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(_callTimeout, false, [weakThis, id](Timer*) {
        auto self = weakThis.strongRef();
        if (!self) return;
        auto found = self->_pending.find(id);
        if (found == self->_pending.end()) return;
        // Removed before the completion runs, so the completion may start new calls, and a reply
        // that comes after the timeout finds nothing to finish.
        auto call = std::move(found->second);
        self->_pending.erase(found);
        _KRXLog(3, kLogComponent, "The user interface did not answer call %lld in time", (long long)id);
        call->completion(kOlventStatusFailed, Value());
    });
    // Entered before sending, so the call can be found by its id as soon as an answer or a failure
    // arrives.
    _pending[id] = std::move(pending);
    Value call = Value::dictionary({{"op", "call"}, {"id", id}, {"selector", selector}, {"args", olventWireValue(arguments)}});
    if (!_delegate->send(call)) {
        auto found = _pending.find(id);
        if (found == _pending.end()) return;
        auto failed = std::move(found->second);
        _pending.erase(found);
        // The timer goes first, or it would later fire for a call that is already finished.
        failed->timer->invalidate();
        failed->completion(kOlventStatusFailed, Value());
    }
}

void OlventReceiverService::delegateReply(const Value& message) {
    auto found = _pending.find(message["id"].intValue(-1));
    if (found == _pending.end()) return;  // late: its caller already heard -6700
    auto call = std::move(found->second);
    _pending.erase(found);
    call->timer->invalidate();
    // A reply without a status counts as a failure. The whole message is passed on because the
    // completion reads "value" and "output" from it.
    call->completion(int32_t(message["status"].intValue(kOlventStatusFailed)), message);
}

void OlventReceiverService::failPendingCalls() {
    // Moved aside first: a completion may add to _pending, which would disturb a loop over the map
    // itself. The clear() afterwards puts the moved-from map into a known empty state.
    auto pending = std::move(_pending);
    _pending.clear();
    for (auto& [id, call] : pending) {
        call->timer->invalidate();
        call->completion(kOlventStatusFailed, Value());
    }
}

// MARK: senders

void OlventReceiverService::acceptSenderChannel(Ref<OlventChannel> channel) {
    if (_invalidated) return channel->close();
    auto sender = make<Sender>(std::move(channel));
    Weak<OlventReceiverService> weakThis(this);
    // The sender owns its channel and the channel owns these handlers, so they may hold the sender
    // only weakly.
    Weak<Sender> weakSender(sender.get());
    sender->channel->setHandlers(
        [weakThis, weakSender](const Value& message) {
            auto self = weakThis.strongRef();
            auto sender = weakSender.strongRef();
            if (self && sender) self->senderMessage(sender, message);
        },
        [weakThis, weakSender] {
            auto self = weakThis.strongRef();
            auto sender = weakSender.strongRef();
            if (self && sender) self->senderClosed(sender);
        });
    // This entry keeps a sender alive until it is welcomed; erasing it releases the sender unless
    // _current or a caller still holds it.
    _senders[sender.get()] = sender;
}

void OlventReceiverService::senderMessage(const Ref<Sender>& sender, const Value& message) {
    Ref<OlventReceiverService> protectedThis(this);
    const std::string& op = message["op"].stringValue();
    if (op == "hello") return hello(sender, message);
    if (op == "pin") return checkPIN(sender, message);
    if (op == "status") {
        Value answer = status();
        answer.setObjectForKey("status", "op");
        sender->channel->send(answer);
        return;
    }
    if (op == "call") return senderCall(sender, message);
    // The operations above check the sender's state themselves or need none. From here on only the
    // current, welcomed sender is heard, and others are ignored without an answer.
    if (sender->state != Sender::State::Welcomed || sender != _current) return;
    if (op == "frame") {
        // Frames get no reply: without a user interface, or with something other than data, they
        // are dropped.
        if (_delegate && message["data"].isData())
            _delegate->send(Value::dictionary({{"op", "frame"}, {"data", message["data"]}}));
        return;
    }
    if (op == "publish") return publish(message);
}

// Takes a sender through the checks in a fixed order: enabled, password, interruptions,
// verification, PIN. The first that fails refuses and closes it, so it learns only that reason.
void OlventReceiverService::hello(const Ref<Sender>& sender, const Value& message) {
    // A hello that comes while a code is awaited or after the welcome is ignored.
    if (sender->state != Sender::State::Connected) return;
    sender->name = message["name"].stringValue("sender");
    if (!_settings.enabled) return refuse(sender, "disabled");
    if (_settings.passwordSet) {
        // The stored password is read afresh and wiped after the comparison.
        auto password = storedPassword();
        std::string given = message["password"].stringValue();
        // If the password was removed since the settings were loaded, there is nothing to match
        // and the sender is refused.
        bool match = password && secretsMatch(given, *password);
        wipe(given);
        if (password) wipe(*password);
        if (!match) return refuse(sender, "password");
    }
    if (_current && _settings.denyInterruptions) return refuse(sender, "busy");
    if (_settings.verifyDevices) {
        std::string key = message["pairingKey"].stringValue();
        // An unknown key does not refuse the sender by itself: it forces the PIN step below even
        // with pinMode off, and a correct code then earns it a new key.
        sender->verifying = !isVerifiedSenderKey(key);
        wipe(key);
        // A sender that cannot show it is the one the user lets in is not let in, and the user is
        // told why.
        if (sender->verifying && !message["canVerify"].boolValue()) {
            callDelegate(kOlventPerform, olventArguments({Value("incompatibleSender"), Value::dictionary()}),
                         [](int32_t, const Value&) {});
            return refuse(sender, "unverified");
        }
    }
    if (!_settings.pinMode && !sender->verifying) return welcome(sender);

    // Only one code is awaited at a time. This sender is still Connected here, so the loop cannot
    // meet it as the one waiting.
    for (auto& [pointer, other] : _senders)
        if (other->state == Sender::State::AwaitingPIN) return refuse(sender, "busy");
    sender->pin = randomPIN();
    // Without a user interface nobody could read the code. An empty PIN must stop here too,
    // because checkPIN() would accept an empty answer for it.
    if (!_delegate || sender->pin.empty()) return refuse(sender, "pin");
    sender->state = Sender::State::AwaitingPIN;
    Weak<OlventReceiverService> weakThis(this);
    Weak<Sender> weakSender(sender.get());
    sender->pinTimer = Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kPINTimeout, false, [weakThis, weakSender](Timer*) {
        auto self = weakThis.strongRef();
        auto sender = weakSender.strongRef();
        // The sender may have been settled or gone away by the time this fires; only one still
        // waiting is refused.
        if (!self || !sender || sender->state != Sender::State::AwaitingPIN) return;
        self->finishPIN(sender);
        self->refuse(sender, "pin");
    });
    Value input = Value::dictionary({{"pin", sender->pin}, {"clientName", sender->name}});
    callDelegate(kOlventPerform, olventArguments({Value("showPIN"), input}), [](int32_t, const Value&) {});
    sender->channel->send(Value::dictionary({{"op", "pin-required"}}));
}

void OlventReceiverService::checkPIN(const Ref<Sender>& sender, const Value& message) {
    if (sender->state != Sender::State::AwaitingPIN) return;
    std::string given = message["pin"].stringValue();
    // Compared in constant time, like the password; the sender's text is wiped whatever the
    // result.
    bool match = secretsMatch(given, sender->pin);
    wipe(given);
    if (match) {
        finishPIN(sender);
        // Asked again because another sender, such as one already verified, may have been welcomed
        // while this code was on show.
        if (_current && _current != sender && _settings.denyInterruptions) return refuse(sender, "busy");
        welcome(sender);
        callDelegate(kOlventPerform, olventArguments({Value("hidePIN"), Value::dictionary()}), [](int32_t, const Value&) {});
        return;
    }
    // Earlier wrong answers may be followed by another try with the same code; the one that brings
    // the count to kPINAttempts ends in a refusal.
    if (++sender->wrongPINs < kPINAttempts) {
        sender->channel->send(Value::dictionary({{"op", "pin-wrong"}}));
        return;
    }
    finishPIN(sender);
    callDelegate(kOlventPerform, olventArguments({Value("hidePIN"), Value::dictionary()}), [](int32_t, const Value&) {});
    refuse(sender, "pin");
}

// Ends the waiting whatever its outcome: stops the timer, wipes the code and leaves AwaitingPIN,
// so that another sender may be shown a code. Calling it with no timer running does no harm.
void OlventReceiverService::finishPIN(const Ref<Sender>& sender) {
    if (sender->pinTimer) std::exchange(sender->pinTimer, nullptr)->invalidate();
    wipe(sender->pin);
    if (sender->state == Sender::State::AwaitingPIN) sender->state = Sender::State::Connected;
}

void OlventReceiverService::welcome(const Ref<Sender>& sender) {
    if (_current && _current != sender) {
        // Keeps the previous sender alive through the steps below, which drop it from both
        // _senders and _current.
        Ref<Sender> previous = _current;
        _KRXLog(4, kLogComponent, "%s takes over from %s", sender->name, previous->name);
        previous->channel->send(Value::dictionary({{"op", "replaced"}}));
        previous->channel->close();
        _senders.erase(previous.get());
        _current = nullptr;
        // Sent before the new sender becomes current, so the stops for the old session go out
        // ahead of any call from the new one.
        endSession(previous);
    }
    sender->state = Sender::State::Welcomed;
    _current = sender;
    Value message = Value::dictionary(
        {{"op", "welcome"}, {"name", _settings.name}, {"conferenceRoom", _settings.conferenceRoom}});
    // Only a sender that has just proved itself by code gets a key. If none could be made, the
    // welcome goes out without one and the sender is asked again next time.
    if (std::exchange(sender->verifying, false)) {
        std::string key = newVerifiedSenderKey();
        if (!key.empty()) message.setObjectForKey(key, "pairingKey");
        wipe(key);
    }
    sender->channel->send(message);
    // Gives the new sender the present state at once rather than at the next change, and after the
    // welcome so that this arrives first.
    notice(kCloudConnectivity);
}

void OlventReceiverService::refuse(const Ref<Sender>& sender, const char* reason) {
    _KRXLog(4, kLogComponent, "Refused %s: %s", sender->name, reason);
    // Sent before the close, after which the channel would not take it.
    sender->channel->send(Value::dictionary({{"op", "refused"}, {"reason", reason}}));
    sender->channel->close();
    // Callers must hold a reference of their own: passing the one stored in _senders would leave
    // `sender` dangling after this erase.
    _senders.erase(sender.get());
}

void OlventReceiverService::senderClosed(const Ref<Sender>& sender) {
    // `sender` is still used after the map has let go of it.
    Ref<Sender> protectedSender = sender;
    _senders.erase(sender.get());
    // The sender left while its code was on show, so the code is taken off the screen.
    if (sender->state == Sender::State::AwaitingPIN) {
        finishPIN(sender);
        callDelegate(kOlventPerform, olventArguments({Value("hidePIN"), Value::dictionary()}), [](int32_t, const Value&) {});
    }
    // A sender that never became current has no session to end.
    if (sender != _current) return;
    _current = nullptr;
    endSession(sender);
}

// What a sender started and did not stop ends with it.
void OlventReceiverService::endSession(const Ref<Sender>& sender) {
    // The sender these stops are made for is gone, so nobody waits for the answers.
    auto ignore = [](int32_t, const Value&) {};
    // Clearing each flag as it is read means that a stop is not repeated if the session is ended
    // again.
    if (std::exchange(sender->startedVideo, false))
        callDelegate(kOlventStopVideo, olventArguments({Value::dictionary({{"closeAll", true}})}), ignore);
    if (std::exchange(sender->startedAudio, false))
        callDelegate(kOlventStopAudio, olventArguments({Value::dictionary()}), ignore);
    if (std::exchange(sender->startedPresentation, false))
        callDelegate(kOlventStopPresentation, olventArguments({Value::dictionary()}), ignore);
}

void OlventReceiverService::senderCall(const Ref<Sender>& sender, const Value& message) {
    int64_t id = message["id"].intValue(0);
    const std::string selector = message["selector"].stringValue();
    Weak<Sender> weakSender(sender.get());
    // Holds the sender weakly: an answer that arrives after it left is dropped. The sender's own
    // id is sent back, not the number used towards the user interface.
    auto reply = [weakSender, id](int32_t status, const Value& answer) {
        auto sender = weakSender.strongRef();
        if (!sender) return;
        Value reply = Value::dictionary({{"op", "reply"}, {"id", id}, {"status", int64_t(status)}});
        if (answer.containsKey("value")) reply.setObjectForKey(answer["value"], "value");
        if (answer.containsKey("output")) reply.setObjectForKey(answer["output"], "output");
        sender->channel->send(reply);
    };
    // Unlike frames, a call made out of turn is answered with a failure, so the caller is not left
    // waiting.
    if (sender->state != Sender::State::Welcomed || sender != _current)
        return reply(kOlventStatusFailed, Value());
    // Noted when the stop is sent, not when it is answered, so a sender that leaves in between
    // does not cause a second stop.
    if (selector == kOlventStopVideo) {
        sender->startedVideo = false;
        ++sender->videoStops;
    }
    if (selector == kOlventStopAudio) {
        sender->startedAudio = false;
        ++sender->audioStops;
    }
    if (selector == kOlventStopPresentation) {
        sender->startedPresentation = false;
        ++sender->presentationStops;
    }
    // The counts as they stand when this call goes out. If a video start leaves with 0 and a stop
    // is sent before its answer, videoStops is 1 by then; 0 and 1 differ, and startedVideo stays
    // false.
    const int stops[] = {sender->videoStops, sender->audioStops, sender->presentationStops};
    callDelegate(selector, message["args"], [weakSender, selector, reply, stops](int32_t status, const Value& answer) {
        if (auto sender = weakSender.strongRef(); sender && status == kOlventStatusSuccess) {
            if (selector == kOlventStartVideo && stops[0] == sender->videoStops) sender->startedVideo = true;
            if (selector == kOlventStartAudio && stops[1] == sender->audioStops) sender->startedAudio = true;
            if (selector == kOlventStartPresentation && stops[2] == sender->presentationStops)
                sender->startedPresentation = true;
        }
        reply(status, answer);
    });
}

void OlventReceiverService::publish(const Value& message) {
    const std::string& name = message["name"].stringValue();
    // A sender may tell the box only of its own playback errors.
    if (name != kDACPError) {
        _KRXLog(3, kLogComponent, "A sender may not publish %s", name);
        return;
    }
    Ref<Error> error;
    // The state is set before the notification is posted, so an observer that reads it on being
    // told sees the new value. If setting it fails, nothing is posted.
    if (!SystemNotifications::setStateForName(name, uint64_t(message["state"].intValue()), &error) ||
        !SystemNotifications::postNotificationName(name, &error))
        _KRXLog(3, kLogComponent, "Could not publish %s: %@", name, error);
}

void OlventReceiverService::notice(const std::string& name) {
    // Notices are not kept for later: without a current sender they are dropped, and the state
    // sent is the one read at this moment.
    if (!_current) return;
    _current->channel->send(Value::dictionary(
        {{"op", "notice"}, {"name", name}, {"state", int64_t(SystemNotifications::stateForName(name))}}));
}

}  // namespace pf
