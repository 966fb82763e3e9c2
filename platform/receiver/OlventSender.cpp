/*
 * Turns method calls into dictionary messages on a channel and incoming messages back into handler
 * calls, the "op" entry naming the kind in both directions. The two factories differ just in the
 * channel they supply: a local pair whose other end goes to a service in this process, or a socket
 * connection. The constructor hooks the channel's callbacks to the sender, and from then on each
 * message goes through one dispatcher that picks the handler. Requests return without an answer;
 * whatever the receiver says arrives later through the handlers.
 */
#include "platform/receiver/OlventSender.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/receiver/OlventCalls.h"
#include "platform/receiver/OlventChannel.h"
#include "platform/receiver/OlventReceiverService.h"

namespace pf {

Ref<OlventSender> OlventSender::senderForService(OlventReceiverService& service, Handlers handlers) {
    auto pair = OlventChannel::localPair(RunLoop::current(), RunLoop::current());
    // The sender is made before the service gets its end, so its handlers are in place for
    // anything the service says on accepting.
    auto sender = make<OlventSender>(pair.first, std::move(handlers));
    service.acceptSenderChannel(pair.second);
    return sender;
}

Ref<OlventSender> OlventSender::senderForSocket(const std::string& path, Handlers handlers,
                                                Ref<Error>* error) {
    auto channel = OlventSocketChannel::connectTo(path, error);
    if (!channel) return nullptr;
    return make<OlventSender>(channel, std::move(handlers));
}

std::string OlventSender::defaultSocketPath(Ref<Error>* error) {
    return boxPath("/var/run/olvent/sender.sock", error);
}

OlventSender::OlventSender(Ref<OlventChannel> channel, Handlers handlers)
    : _channel(std::move(channel)), _handlers(std::move(handlers)) {
    // The sender owns the channel and the channel keeps these callbacks, so a strong reference
    // here would be a cycle that kept both alive.
    Weak<OlventSender> weakThis(this);
    _channel->setHandlers(
        [weakThis](const Value& message) {
            if (auto self = weakThis.strongRef()) self->received(message);
        },
        [weakThis] {
            auto self = weakThis.strongRef();
            if (self && self->_handlers.closed) self->_handlers.closed();
        });
}

OlventSender::~OlventSender() { _channel->close(); }

void OlventSender::hello(const std::string& name, const std::optional<std::string>& password) {
    Hello message;
    message.name = name;
    message.password = password;
    hello(message);
}

void OlventSender::hello(const Hello& hello) {
    Value message = Value::dictionary({{"op", "hello"}, {"name", hello.name}});
    // Optional entries are left out when unset, but a password that is set and empty is still
    // sent.
    if (hello.password) message.setObjectForKey(*hello.password, "password");
    if (hello.canVerify) message.setObjectForKey(true, "canVerify");
    if (hello.pairingKey) message.setObjectForKey(*hello.pairingKey, "pairingKey");
    _channel->send(message);
}

void OlventSender::sendPIN(const std::string& pin) {
    _channel->send(Value::dictionary({{"op", "pin"}, {"pin", pin}}));
}

int64_t OlventSender::call(const std::string& selector, const Value::Array& arguments) {
    // Numbers start at 1 and rise by one per call, so a caller can match replies that come back in
    // another order.
    int64_t id = _nextCallID++;
    Value::Array wire;
    for (const auto& argument : arguments) wire.push_back(olventWireValue(argument));
    _channel->send(Value::dictionary({{"op", "call"}, {"id", id}, {"selector", selector}, {"args", olventArguments(wire)}}));
    return id;
}

void OlventSender::sendFrame(const Bytes& picture) {
    _channel->send(Value::dictionary({{"op", "frame"}, {"data", picture}}));
}

void OlventSender::publish(const std::string& name, uint64_t state) {
    // The state travels as a signed integer and is cast back on receipt: a state with all 64 bits
    // set goes out as -1 and returns unchanged.
    _channel->send(Value::dictionary({{"op", "publish"}, {"name", name}, {"state", int64_t(state)}}));
}

void OlventSender::requestStatus() { _channel->send(Value::dictionary({{"op", "status"}})); }

void OlventSender::close() { _channel->close(); }

bool OlventSender::isOpen() const { return _channel->isOpen(); }

void OlventSender::received(const Value& message) {
    // A handler may drop the last outside reference to the sender; this one keeps the handlers
    // alive until the call returns.
    Ref<OlventSender> protectedThis(this);
    const std::string& op = message["op"].stringValue();
    const Handlers& h = _handlers;
    // Each branch also tests its handler, because calling an empty std::function throws. A message
    // with an unset handler or an unknown op is dropped.
    if (op == "welcome" && h.welcomed) {
        Welcome welcome;
        welcome.receiverName = message["name"].stringValue();
        welcome.conferenceRoom = message["conferenceRoom"].boolValue();
        if (message["pairingKey"].isString()) welcome.pairingKey = message["pairingKey"].stringValue();
        h.welcomed(welcome);
    }
    else if (op == "refused" && h.refused) h.refused(message["reason"].stringValue());
    else if (op == "pin-required" && h.pinRequested) h.pinRequested();
    else if (op == "pin-wrong" && h.pinWrong) h.pinWrong();
    else if (op == "reply" && h.reply)
        h.reply(message["id"].intValue(), int32_t(message["status"].intValue()), message["value"], message["output"]);
    else if (op == "event" && h.event) h.event(message["name"].stringValue(), message["payload"]);
    else if (op == "notice" && h.notice) h.notice(message["name"].stringValue(), uint64_t(message["state"].intValue()));
    else if (op == "status" && h.status) h.status(message);
    else if (op == "replaced" && h.replaced) h.replaced();
}

}  // namespace pf
