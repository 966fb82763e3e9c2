#pragma once

#include "platform/base/Forward.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pf {

class OlventChannel;
class OlventReceiverService;

// The sender's side of the receiver service: says hello, answers the PIN, makes calls, sends
// presentation frames, publishes its playback errors and hears replies, events and notices. In
// this process (a service's core) or over boxPath("/var/run/olvent/sender.sock"). Handlers run on
// the run loop current when the sender was made.
class OlventSender final : public Object {
public:
    // What a receiver says when it lets the sender in.
    struct Welcome {
        std::string receiverName;
        // The receiver is a shared display of a meeting room, where visitors take turns.
        bool conferenceRoom = false;
        // Given once the sender has proved itself by the on-screen code: shown at the next hello,
        // it spares the code where the receiver verifies new senders.
        std::optional<std::string> pairingKey;
    };
    // How a sender introduces itself. `canVerify`: it can prove itself by the on-screen code when
    // the receiver asks new senders to.
    struct Hello {
        std::string name;
        std::optional<std::string> password;
        bool canVerify = false;
        std::optional<std::string> pairingKey;
    };

    struct Handlers {
        std::function<void(const Welcome& welcome)> welcomed;
        std::function<void(const std::string& reason)> refused;
        std::function<void()> pinRequested;
        std::function<void()> pinWrong;
        std::function<void(int64_t id, int32_t status, const Value& value, const Value& output)> reply;
        std::function<void(const std::string& name, const Value& payload)> event;
        std::function<void(const std::string& name, uint64_t state)> notice;
        std::function<void(const Value& status)> status;
        std::function<void()> replaced;
        std::function<void()> closed;
    };

    static Ref<OlventSender> senderForService(OlventReceiverService& service, Handlers handlers);
    // Null (with the reason) when no service listens there.
    static Ref<OlventSender> senderForSocket(const std::string& path, Handlers handlers,
                                             Ref<Error>* error = nullptr);
    // The daemon's socket under the current box root.
    static std::string defaultSocketPath(Ref<Error>* error = nullptr);

    void hello(const std::string& name, const std::optional<std::string>& password = std::nullopt);
    void hello(const Hello& hello);
    void sendPIN(const std::string& pin);
    // The call's number, which its reply carries.
    int64_t call(const std::string& selector, const Value::Array& arguments = {});
    void sendFrame(const Bytes& picture);
    void publish(const std::string& name, uint64_t state);
    void requestStatus();
    void close();
    bool isOpen() const;

private:
    OlventSender(Ref<OlventChannel> channel, Handlers handlers);
    ~OlventSender() override;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    void received(const Value& message);

    Ref<OlventChannel> _channel;
    Handlers _handlers;
    int64_t _nextCallID = 1;
};

}  // namespace pf
