/*
 * Decodes remote input from two sources into the same Message form and passes it to a weakly held
 * delegate. A prompt notification is either parsed as a text command or, for a port request,
 * answered with the port and key of a receiver set up on the HID thread. Bytes arriving at that
 * receiver are joined with what the connection had left over, cut into frames, checked and
 * delivered. The receiver, its key and the leftovers go together: dropping the receiver clears the
 * leftovers, and the next request makes a new key.
 */
#include "sharing/remotes/KRXDirectionalRemoteConnectionHandler.h"

#include "mediacore/runtime/LMServerInterface.h"
#include "platform/base/Check.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/remotes/KRXHIDThread.h"
#include "ui/textentry/GXDeviceKeyboardMessage.h"
#include "ui/textentry/GXRemotePromptNotifications.h"

#include <sys/random.h>

#include <cctype>
#include <climits>
#include <cstring>

namespace {

constexpr const char* kPortInfoRequest = "DRPortInfoRequest";
// The longest frame, 83 bytes, holds 20 whole words; less the 7 before the first position, that
// leaves 13.
constexpr size_t kMaximumTouchPositions = 13;

// The remote apps scramble every word of a frame: the sender writes the big-endian form of
// (value XOR the byte-reversed key). This is the format they speak, so it stays, though it hides
// nothing; the peer's address is what admits a sender.
uint32_t decryptWord(const uint8_t* bytes, uint32_t key) {
    uint32_t littleEndian = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                            uint32_t(bytes[3]) << 24;
    // Reading the big-endian word as little-endian lines it up with the key as it stands; the swap
    // then restores the value. With key 1, the value 20 arrives as bytes 01 00 00 14, is read as
    // 0x14000001, becomes 0x14000000 after the XOR and 0x14 after the swap.
    return __builtin_bswap32(littleEndian ^ key);
}

// A 31-bit key from the system's random source, never from a seeded generator.
uint32_t newReceiverKey() {
    uint32_t key = 0;
    size_t filled = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from the bytes already filled.
    while (filled < sizeof key) {
        ssize_t got = getrandom(reinterpret_cast<uint8_t*>(&key) + filled, sizeof key - filled, 0);
        if (got > 0) filled += size_t(got);
        else if (got < 0 && errno != EINTR) break;
    }
    return key & 0x7FFFFFFF;
}

pf::Value point(int64_t x, int64_t y) { return pf::Value(pf::Value::Array{pf::Value(double(x)), pf::Value(double(y))}); }

// The entries of a braced list are evaluated in order, so the count is read before the positions
// are moved away. Keep the count entry ahead of the array.
pf::Value touchDictionary(double timeStamp, pf::Value::Array positions) {
    // The sender's time goes on as a single-precision number, as the remotes send it.
    return pf::Value::dictionary({{kTouchEventTimeStampKey, pf::Value(double(float(timeStamp)))},
                                  {kTouchEventTouchCountKey, pf::Value(int64_t(positions.size()))},
                                  {kTouchEventPositionArrayKey, pf::Value(std::move(positions))}});
}

// One frame's words, unscrambled as they are read: 0 the length, 1 the version, 2 the type, 3 the
// value, 4 the payload's length, then the payload (the sender's time, the touch count, the
// positions). The length word bounds them; a read past it would be this file's fault, never the
// sender's, so it stops the program instead of reading the bytes that follow.
class FrameWords {
public:
    // Borrows the bytes, which must outlive this object, and `count` is in words, not bytes.
    FrameWords(const uint8_t* bytes, size_t count, uint32_t key) : _bytes(bytes), _count(count), _key(key) {}
    size_t size() const { return _count; }
    uint32_t operator[](size_t index) const {
        PF_CHECK(index < _count);
        return decryptWord(_bytes + 4 * index, _key);
    }

private:
    const uint8_t* _bytes;
    size_t _count;
    uint32_t _key;
};

constexpr size_t kHeaderWords = 5;
constexpr size_t kTimeWord = 5;
constexpr size_t kCountWord = 6;
constexpr size_t kFirstPositionWord = 7;

// Whether the frame follows the rules; its length, word 0, is checked. A payload, where there is
// one, holds the time, the count and that many positions, one at least.
bool isValidFrame(const FrameWords& frame) {
    // Only the upper half of the version word is compared; the lower half may hold any value.
    if (frame[1] >> 16 != 0x0001) return false;
    const size_t payloadWords = frame[4] / 4;
    // The subtraction cannot wrap, because decodeFrames() refuses lengths under 20 bytes, which is
    // 5 words. A one-finger touch has 8 words: its payload length of 12 gives 3, and 8 - 5 is 3.
    if (frame.size() - kHeaderWords != payloadWords) return false;
    if (payloadWords == 0) return true;
    // Refuses payloads of one or two words before the count word is read, and with them a count of
    // 0. Past this check the count must equal the positions present, so frameMessage() can index
    // by it.
    if (frame.size() <= kFirstPositionWord) return false;
    return frame[kCountWord] == frame.size() - kFirstPositionWord;
}

KRXDirectionalRemoteConnectionHandler::Message frameMessage(const FrameWords& frame) {
    KRXDirectionalRemoteConnectionHandler::Message message;
    message.type = frame[2];
    message.value = frame[3];
    if (frame.size() == kHeaderWords) return message;
    const uint32_t milliseconds = frame[kTimeWord];
    const uint32_t count = frame[kCountWord];
    // A payload on a message that is not a touch is checked like the others but not passed on.
    if (message.type < kKRXDirectionalRemoteTouchDown || message.type > kKRXDirectionalRemoteTouchUp) return message;
    pf::Value::Array positions;
    for (uint32_t i = 0; i < count && i < kMaximumTouchPositions; ++i) {
        const uint32_t position = frame[kFirstPositionWord + i];
        // The upper half is x and the lower half y, both signed: 0xFFF60014 gives x = -10 and y =
        // 20.
        positions.push_back(point(int16_t(position >> 16), int16_t(position & 0xFFFF)));
    }
    message.eventDictionary = touchDictionary(milliseconds / 1000.0, std::move(positions));
    return message;
}

}  // namespace

KRXDirectionalRemoteConnectionHandler::KRXDirectionalRemoteConnectionHandler() {
    // The block holds the handler weakly, so being registered does not keep it alive, and a prompt
    // that comes after it has gone does nothing.
    pf::Weak<KRXDirectionalRemoteConnectionHandler> weakThis(this);
    _promptObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXRemotePromptReceivedNotification, nullptr, nullptr, [weakThis](pf::Notification* notification) {
            if (auto strong = weakThis.strongRef()) strong->_promptReceived(notification);
        });
}

KRXDirectionalRemoteConnectionHandler::~KRXDirectionalRemoteConnectionHandler() { invalidate(); }

void KRXDirectionalRemoteConnectionHandler::invalidate() {
    // The observer goes first, so that no later prompt sets up a receiver after the present one is
    // dropped.
    if (_promptObserver) pf::NotificationCenter::defaultCenter()->removeObserver(_promptObserver.get());
    _promptObserver = nullptr;
    // Once the HID thread's loop has ended nothing services the receiver's sockets any more: it
    // then goes with this handler.
    (void)KRXHIDThread::sharedInstance()->invokeOnHIDThread([this] { _dropControlReceiver(); });
}

void KRXDirectionalRemoteConnectionHandler::_dropControlReceiver() {
    // Released on the HID thread, whose loop services its sockets.
    pf::Ref<KRXTCPControlReceiver> receiver = std::move(_controlReceiver);
    // The member is empty before the receiver is torn down, so a late allConnectionsClosed() from
    // it no longer matches. The kept bytes go too, since they were scrambled with a key that the
    // next receiver will not use.
    _controlReceiver = nullptr;
    _remainderData.clear();
    if (receiver) receiver->setDelegate(nullptr);
}

std::pair<uint16_t, uint32_t> KRXDirectionalRemoteConnectionHandler::receiverPortAndKey() {
    // Port and key are read in one call on the thread that changes them, so they belong to the
    // same receiver. If the call could not run, the answer is 0 and 0.
    return KRXHIDThread::sharedInstance()
        ->invokeOnHIDThread([this] {
            return _controlReceiver ? std::pair<uint16_t, uint32_t>(_controlReceiver->port(), _receiverDecryptionKey)
                                    : std::pair<uint16_t, uint32_t>(0, 0);
        })
        .value_or(std::pair<uint16_t, uint32_t>(0, 0));
}

int32_t KRXDirectionalRemoteConnectionHandler::readInteger32(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int64_t magnitude = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        magnitude = magnitude * 10 + (text[at] - '0');
        // Holding the magnitude at 2147483648 keeps the next multiplication far inside 64 bits
        // however many digits follow. That value is one above INT32_MAX so that "-2147483648" is
        // still read exactly, while "9999999999" ends as 2147483647.
        if (magnitude > int64_t(INT32_MAX) + 1) magnitude = int64_t(INT32_MAX) + 1;  // clamped below
    }
    int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

// Writes `*message` only when it returns true. "touchMove&time=1500&point=10,-4" becomes type 257
// with time 1.5 and the single position [10, -4]; button words must match in full and get the
// value 1.
bool KRXDirectionalRemoteConnectionHandler::parseTextCommand(const std::string& text, Message* message) {
    static const std::pair<const char*, uint32_t> kButtons[] = {
        {"select", kKRXDirectionalRemoteSelect},   {"menu", kKRXDirectionalRemoteMenu},
        {"topmenu", kKRXDirectionalRemoteTopMenu}, {"contextmenu", kKRXDirectionalRemoteContextMenu},
        {"playpause", kKRXDirectionalRemotePlayPause}, {"up", kKRXDirectionalRemoteUp},
        {"down", kKRXDirectionalRemoteDown},       {"left", kKRXDirectionalRemoteLeft},
        {"right", kKRXDirectionalRemoteRight},     {"ping", kKRXDirectionalRemotePing},
    };
    if (pf::hasPrefix(text, "touch")) {
        std::vector<std::string> components = pf::split(text, "&");
        Message touch;
        if (pf::hasPrefix(components[0], "touchDown")) touch.type = kKRXDirectionalRemoteTouchDown;
        else if (pf::hasPrefix(components[0], "touchMove")) touch.type = kKRXDirectionalRemoteTouchMove;
        else if (pf::hasPrefix(components[0], "touchUp")) touch.type = kKRXDirectionalRemoteTouchUp;
        else return false;
        double timeStamp = 0;
        pf::Value::Array positions;
        for (size_t i = 1; i < components.size(); ++i) {
            const std::string& component = components[i];
            // Without a '=', find() gives npos and adding 1 wraps to 0, so the whole component is
            // taken; neither branch below uses it then, as both prefixes contain the '='.
            std::string argument = component.substr(component.find('=') + 1);
            if (pf::hasPrefix(component, "time=")) {
                timeStamp = double(readInteger32(argument)) / 1000.0;
            } else if (pf::hasPrefix(component, "point=") && positions.size() < kMaximumTouchPositions) {
                std::vector<std::string> xy = pf::split(argument, ",");
                // A point without a comma gets y = 0.
                positions.push_back(point(readInteger32(xy[0]), xy.size() > 1 ? readInteger32(xy[1]) : 0));
            }
        }
        touch.eventDictionary = touchDictionary(timeStamp, std::move(positions));
        *message = std::move(touch);
        return true;
    }
    for (const auto& [word, type] : kButtons) {
        if (text != word) continue;
        *message = Message{type, 1, {}};
        return true;
    }
    return false;
}

void KRXDirectionalRemoteConnectionHandler::_promptReceived(pf::Notification* notification) {
    // Keeps the handler alive should the delegate let go of it during the call.
    pf::Ref<KRXDirectionalRemoteConnectionHandler> protectedThis(this);
    const pf::Value& prompt = notification->userInfo();
    // The prompt's keys are the four-character codes written as decimal numbers; 'cmbe' is looked
    // up as "1668112997".
    const pf::Value& command = prompt[std::to_string(kPromptCommandCode)];
    if (!command.isString()) return;
    const pf::Value& argument = prompt[std::to_string(kPromptArgumentCode)];
    if (command.stringValue() == kPortInfoRequest) {
        _portInfoRequested(prompt, argument.isString() ? argument.stringValue() : std::string());
        return;
    }
    Message message;
    if (parseTextCommand(command.stringValue(), &message)) _deliver(message);
}

void KRXDirectionalRemoteConnectionHandler::_portInfoRequested(const pf::Value& prompt, const std::string& argument) {
    std::vector<std::string> parts = pf::split(argument, ",");
    // The argument is the remote's key in decimal, a comma, and a text that goes back unchanged as
    // the answer's title.
    if (parts.size() != 2) return;
    const uint32_t remoteKey = uint32_t(readInteger32(parts[0]));
    // Only the address the asking session logged in from may open the channel.
    const pf::Value& session = prompt[std::to_string(kPromptSessionCode)];
    VQLumoraContext* handle = VQLumoraContext::existingInstance();
    std::string peerAddress;
    // The order of these tests matters: the context is used only once the handle is known to
    // exist, and `peerAddress` is filled by the last one.
    if (!session.isString() || !handle ||
        LMServerGetSessionPeerAddress(handle->context(), uint32_t(std::strtoul(session.stringValue().c_str(), nullptr, 10)),
                                      &peerAddress) != 0) {
        _KRXLog(4, kKRXSystemLog, "KRXDirectionalRemoteConnectionHandler: a port request came without a live session");
        return;
    }
    // Capturing `peerAddress` by reference works because this thread waits until the call has run
    // or been given up. An empty result means it did not run.
    const std::optional<std::pair<uint16_t, uint32_t>> receiver = KRXHIDThread::sharedInstance()->invokeOnHIDThread(
        [this, &peerAddress] { return _setupControlReceiver(peerAddress); });
    if (!receiver) {
        _KRXLog(3, kKRXSystemLog, "KRXDirectionalRemoteConnectionHandler: no HID thread to open the channel on");
        return;
    }
    const auto [port, key] = *receiver;

    auto message = pf::make<GXDeviceKeyboardMessage>();
    message->setSessionID(GXDeviceKeyboardMessage::vendNewSessionID());
    message->setMsgType(GXDeviceKeyboardMessage::kReceiverSetUp);
    // Port and key both travel XORed with the remote's key, and the remote gets them back by
    // applying it again: with key 1000, port 5000 is sent as 4192, and 4192 ^ 1000 is 5000.
    message->setString(pf::format("%lu", (unsigned long)(remoteKey ^ uint32_t(port))));
    message->setSubText(pf::format("%lu", (unsigned long)(remoteKey ^ key)));
    message->setTitle(parts[1]);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXRemotePromptUpdateNotification, this,
                                                                               message->dictionary());
}

std::pair<uint16_t, uint32_t> KRXDirectionalRemoteConnectionHandler::_setupControlReceiver(const std::string& peerAddress) {
    // One receiver serves all remotes. A later request adds its address and gets the same port and
    // key, since a new key would make the frames of connections already open unreadable.
    if (!_controlReceiver) {
        _controlReceiver = pf::make<KRXTCPControlReceiver>();
        // The receiver refers back weakly; a strong reference would form a cycle, as this handler
        // owns the receiver.
        _controlReceiver->setDelegate(pf::IWeak<KRXTCPControlReceiverDelegate>(pf::IRef<KRXTCPControlReceiverDelegate>(
            pf::Ref<pf::Object>(this), static_cast<KRXTCPControlReceiverDelegate*>(this))));
        _receiverDecryptionKey = newReceiverKey();
    }
    _controlReceiver->allowPeerAddress(peerAddress);
    return {_controlReceiver->port(), _receiverDecryptionKey};
}

void KRXDirectionalRemoteConnectionHandler::_deliver(const Message& message) {
    // Runs on the caller's thread, and the message is dropped when the delegate has gone.
    if (auto delegate = _delegate.strongRef())
        delegate->handleDirectionalRemoteMessageValueEventDictionary(message.type, message.value, message.eventDictionary);
}

std::vector<KRXDirectionalRemoteConnectionHandler::Message> KRXDirectionalRemoteConnectionHandler::decodeFrames(
    pf::Bytes& remainder, const pf::Bytes& batch, uint32_t key) {
    pf::Bytes buffer;
    // The swap leaves `remainder` empty, so a loop exit that does not assign it drops the rest of
    // the bytes. With 20-byte frames, a batch of 30 bytes yields one message and keeps 10 bytes,
    // which the next batch completes.
    buffer.swap(remainder);
    buffer.insert(buffer.end(), batch.begin(), batch.end());
    std::vector<Message> messages;
    size_t at = 0;
    while (at < buffer.size()) {
        const size_t left = buffer.size() - at;
        // The length word itself may be split between batches, and it cannot be unscrambled until
        // all 4 bytes are there.
        if (left < 4) {
            remainder.assign(buffer.begin() + at, buffer.end());
            break;
        }
        const uint32_t length = decryptWord(buffer.data() + at, key);
        // A length out of range is refused at once, with whatever follows it.
        if (length < kMinimumFrameLength || length > kMaximumFrameLength) break;
        // Rounded down to whole words, so a length of 83 takes up 80 bytes. As the length is at
        // least 20, each pass moves forward, and at most 79 bytes are ever kept.
        const size_t frameBytes = length / 4 * 4;
        if (frameBytes > left) {
            remainder.assign(buffer.begin() + at, buffer.end());
            break;
        }
        const FrameWords frame(buffer.data() + at, frameBytes / 4, key);
        if (!isValidFrame(frame)) break;
        messages.push_back(frameMessage(frame));
        at += frameBytes;
    }
    return messages;
}

void KRXDirectionalRemoteConnectionHandler::newBytesReceivedData(KRXTCPConnection& connection, const pf::Bytes& data) {
    pf::Ref<KRXDirectionalRemoteConnectionHandler> protectedThis(this);
    std::vector<Message> messages = decodeFrames(_remainderData[&connection], data, _receiverDecryptionKey);
    // Only a batch that completes a valid frame refreshes the idle timer; partial or refused bytes
    // do not prolong the connection.
    if (messages.empty()) return;
    connection.refreshIdleTimer();
    for (const Message& message : messages) _deliver(message);
}

void KRXDirectionalRemoteConnectionHandler::connectionClosed(KRXTCPConnection& connection) {
    // The map is keyed by address, so a later connection allocated at the same place must not
    // inherit these bytes.
    _remainderData.erase(&connection);
}

void KRXDirectionalRemoteConnectionHandler::allConnectionsClosed(KRXTCPControlReceiver& receiver) {
    // A receiver that has already been replaced or dropped must not take the current one down with
    // it.
    if (&receiver != _controlReceiver.get()) return;
    // The next port request gets a fresh receiver, with a new port and key.
    _dropControlReceiver();
}
