#pragma once

#include "sharing/remotes/KRXTCPControlReceiver.h"

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pf {
class Notification;
}

// Message types of a directional remote.
enum : uint32_t {
    kKRXDirectionalRemoteUp = 0,
    kKRXDirectionalRemoteDown = 1,
    kKRXDirectionalRemoteLeft = 2,
    kKRXDirectionalRemoteRight = 3,
    kKRXDirectionalRemoteSelect = 4,
    kKRXDirectionalRemoteMenu = 5,
    kKRXDirectionalRemoteContextMenu = 6,
    kKRXDirectionalRemotePlayPause = 7,
    kKRXDirectionalRemoteTopMenu = 17,
    kKRXDirectionalRemoteTouchDown = 256,
    kKRXDirectionalRemoteTouchMove = 257,
    kKRXDirectionalRemoteTouchUp = 258,
    kKRXDirectionalRemotePing = 259,
};

// Keys of a touch message's dictionary. The positions are an array of [x, y] pairs of reals,
// first finger first.
inline constexpr const char* kTouchEventTimeStampKey = "TouchEvent_TimeStamp";
inline constexpr const char* kTouchEventTouchCountKey = "TouchEvent_TouchCount";
inline constexpr const char* kTouchEventPositionArrayKey = "TouchEvent_PositionArray";

class KRXDirectionalRemoteMessageDelegate {
public:
    virtual ~KRXDirectionalRemoteMessageDelegate() = default;
    // `eventDictionary` is null except for touch messages that carry positions. Called on the
    // main thread for text commands and on the HID thread for frames.
    virtual bool handleDirectionalRemoteMessageValueEventDictionary(uint32_t type, uint32_t value,
                                                                    const pf::Value& eventDictionary) = 0;
};

// The two ways a remote app with a touch pad speaks to the box: short text commands through the
// remote-prompt channel, and binary frames on a raw TCP channel that a "DRPortInfoRequest" prompt
// sets up. Each command becomes one call of the delegate. The receiver, its key and the kept
// bytes of split frames belong to the HID thread; prompts arrive on the main thread and hand
// what concerns the receiver over to it.
class KRXDirectionalRemoteConnectionHandler final : public pf::Object, private KRXTCPControlReceiverDelegate {
public:
    static constexpr uint32_t kPromptCommandCode = 0x636D6265;  // 'cmbe'
    static constexpr uint32_t kPromptArgumentCode = 0x636D7465;  // 'cmte'
    static constexpr uint32_t kPromptSessionCode = 0x73736964;  // 'ssid', set by the server
    static constexpr uint32_t kMinimumFrameLength = 20;
    static constexpr uint32_t kMaximumFrameLength = 83;

    struct Message {
        uint32_t type = 0;
        uint32_t value = 0;
        pf::Value eventDictionary;
    };

    // Observes the remote prompts. Main thread.
    KRXDirectionalRemoteConnectionHandler();

    void setDelegate(pf::IWeak<KRXDirectionalRemoteMessageDelegate> delegate) { _delegate = std::move(delegate); }
    // Stops observing and lets go of the receiver. Main thread.
    void invalidate();

    // The receiver's port and key, 0 and 0 without one (for tests).
    std::pair<uint16_t, uint32_t> receiverPortAndKey();

    // Unscrambles and checks the frames of one batch: `remainder` (the kept start of a split
    // frame) comes first and is replaced by what is to be kept now. The valid frames before a bad
    // one are answered; the bad one and the rest are dropped, the remainder with them.
    static std::vector<Message> decodeFrames(pf::Bytes& remainder, const pf::Bytes& batch, uint32_t key);
    // A text command ("select", "touchMove&time=…&point=x,y") as a message; false for none.
    static bool parseTextCommand(const std::string& text, Message* message);
    // A signed 32-bit decimal: leading blanks and a sign, digits up to the first other character,
    // 0 without any, clamped to the 32-bit range.
    static int32_t readInteger32(const std::string& text);

private:
    ~KRXDirectionalRemoteConnectionHandler() override;
    void _promptReceived(pf::Notification* notification);
    void _portInfoRequested(const pf::Value& prompt, const std::string& argument);
    // HID thread: makes the receiver when there is none and admits the peer; its port and key.
    std::pair<uint16_t, uint32_t> _setupControlReceiver(const std::string& peerAddress);
    void _dropControlReceiver();
    void _deliver(const Message& message);

    void allConnectionsClosed(KRXTCPControlReceiver& receiver) override;
    void newBytesReceivedData(KRXTCPConnection& connection, const pf::Bytes& data) override;
    void connectionClosed(KRXTCPConnection& connection) override;

    pf::IWeak<KRXDirectionalRemoteMessageDelegate> _delegate;
    pf::Ref<pf::Object> _promptObserver;
    // HID thread.
    pf::Ref<KRXTCPControlReceiver> _controlReceiver;
    uint32_t _receiverDecryptionKey = 0;
    // Kept per connection: two remotes' split frames never meet.
    std::map<const KRXTCPConnection*, pf::Bytes> _remainderData;
};
