#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace pf {

class OlventChannel;
class RunLoop;
class SystemNotifications;
class Timer;

// The receiver service, without its transport: one user interface (the delegate connection)
// and one current sender, on the run loop current when it was made. A sender's calls go to the
// delegate and its replies back, each call answered exactly once (its own reply, or -6700 when
// there is no delegate, the delegate goes, or no reply comes in time); the interface's events go
// to the current sender. Senders say hello first and are let in by the settings of the domain
// "com.zelto.olvent" and the receiver password in the keychain, read at start and at each
// "com.zelto.olvent.prefsChanged".
class OlventReceiverService final : public Object {
public:
    static constexpr double kDefaultCallTimeout = 10;
    static constexpr double kPINTimeout = 30;
    static constexpr int kPINAttempts = 3;

    explicit OlventReceiverService(double callTimeout = kDefaultCallTimeout);

    // A connection of the user interface; it becomes the delegate when it registers, in place of
    // any earlier one.
    void acceptDelegateChannel(Ref<OlventChannel> channel);
    void acceptSenderChannel(Ref<OlventChannel> channel);

    // The receiver's name, its settings (the password only as set or not), the current sender
    // and the system-wide states it publishes.
    Value status() const;
    // Closes every connection; the service does nothing more.
    void invalidate();

    std::string description() const override;

    struct Sender;
    struct PendingCall;

private:
    ~OlventReceiverService() override;

    void reloadSettings();
    void observeSystemNotifications();

    void delegateMessage(OlventChannel* channel, const Value& message);
    void delegateClosed(OlventChannel* channel);
    void senderMessage(const Ref<Sender>& sender, const Value& message);
    void senderClosed(const Ref<Sender>& sender);

    void hello(const Ref<Sender>& sender, const Value& message);
    void checkPIN(const Ref<Sender>& sender, const Value& message);
    void welcome(const Ref<Sender>& sender);
    void refuse(const Ref<Sender>& sender, const char* reason);
    void endSession(const Ref<Sender>& sender);
    void finishPIN(const Ref<Sender>& sender);
    void senderCall(const Ref<Sender>& sender, const Value& message);
    void publish(const Value& message);
    void notice(const std::string& name);

    using Completion = std::function<void(int32_t status, const Value& reply)>;
    // Sends a call to the delegate; `completion` runs exactly once.
    void callDelegate(const std::string& selector, const Value& arguments, Completion completion);
    void delegateReply(const Value& message);
    void failPendingCalls();

    const double _callTimeout;
    Ref<RunLoop> _loop;
    Ref<SystemNotifications> _notifications;
    Ref<OlventChannel> _delegate;
    std::map<OlventChannel*, Ref<OlventChannel>> _unregistered;
    std::map<Sender*, Ref<Sender>> _senders;
    Ref<Sender> _current;
    std::map<int64_t, std::unique_ptr<PendingCall>> _pending;
    int64_t _nextCallID = 1;
    bool _invalidated = false;

    struct Settings {
        bool enabled = true;
        bool pinMode = false;
        bool denyInterruptions = false;
        bool passwordSet = false;
        bool verifyDevices = false;
        bool conferenceRoom = false;
        std::string name;
    } _settings;
};

}  // namespace pf
