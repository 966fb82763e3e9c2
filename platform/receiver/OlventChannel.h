#pragma once

#include "platform/base/Forward.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

class FileDescriptorSource;
class RunLoop;

// The receiver's messages on the wire: a 4-byte big-endian length, then a binary property list
// whose root is a dictionary with a string "op". Bytes are read as they come; a length over the
// limit is refused from its header alone, before anything of that size is allocated.
class OlventFrameReader {
public:
    static constexpr uint32_t kMaximumLength = 16 * 1024 * 1024;

    // False once the stream is malformed; nothing more is read from it then.
    [[nodiscard]] bool append(const uint8_t* bytes, size_t length);
    // The next whole message, if one has arrived.
    std::optional<Value> next();
    bool failed() const { return _failed; }

private:
    bool parse();

    Bytes _buffer;
    size_t _start = 0;
    std::vector<Value> _ready;
    size_t _nextReady = 0;
    bool _failed = false;
};

// The frame of a message; nullopt when it has no property-list form or is too long.
std::optional<Bytes> olventFrame(const Value& message);

// One connection between the receiver service and the user interface or a sender. Messages are
// delivered on the run loop that was current when the channel was made, in order; after
// close(), or once the peer has gone and the close handler ran, nothing more is delivered.
class OlventChannel : public Object {
public:
    using MessageHandler = std::function<void(const Value& message)>;
    using CloseHandler = std::function<void()>;

    void setHandlers(MessageHandler onMessage, CloseHandler onClose);
    // Any thread. False when the channel is closed or the message cannot travel.
    virtual bool send(const Value& message) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Two ends joined in this process, each delivering on the given loop.
    static std::pair<Ref<OlventChannel>, Ref<OlventChannel>> localPair(Ref<RunLoop> firstLoop,
                                                                       Ref<RunLoop> secondLoop);

protected:
    void deliver(const Value& message);
    void deliverClose();

private:
    std::mutex _handlerMutex;
    MessageHandler _onMessage;
    CloseHandler _onClose;
};

// A stream socket of the box's own user. Its peer must run as our effective uid, checked with
// SO_PEERCRED when the channel is made and with the credentials the kernel attaches to every
// read; anything else, and any malformed frame, closes the channel before it is acted on.
class OlventSocketChannel final : public OlventChannel {
public:
    // Null (with the reason) when nobody listens at `path` or the listener is not ours.
    static Ref<OlventSocketChannel> connectTo(const std::string& path, Ref<Error>* error = nullptr);
    // Takes over an accepted socket; null (the socket closed) when its peer is not ours.
    static Ref<OlventSocketChannel> adopt(int fd, Ref<Error>* error = nullptr);

    bool send(const Value& message) override;
    void close() override;
    bool isOpen() const override;

private:
    explicit OlventSocketChannel(int fd);
    ~OlventSocketChannel() override;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    void readable();
    void fail(const char* reason);

    mutable std::mutex _sendMutex;
    int _fd;
    Ref<FileDescriptorSource> _source;
    Ref<RunLoop> _loop;
    OlventFrameReader _reader;
};

// Binds and listens at `path` (a stale socket file there is removed first); -1 with the reason.
int olventListen(const std::string& path, Ref<Error>* error = nullptr);

// The folder of the receiver's sockets, boxPath("/var/run/olvent"): made 0700, a directory of
// ours. "" with the reason otherwise.
std::string olventRunFolder(Ref<Error>* error = nullptr);

}  // namespace pf
