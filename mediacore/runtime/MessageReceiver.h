#pragma once

#include "mediacore/runtime/LMMessageBroadcast.h"

class MessageSender;

// An owner that hears messages through receiveMessage; it is unlinked from every sender when it
// ends. A subclass that may be told something while it is being destroyed unlinks itself first
// (by disposing receiverRecord()), since its receiveMessage is gone once its own destructor ran.
class MessageReceiver {
public:
    MessageReceiver();
    virtual ~MessageReceiver();
    MessageReceiver(const MessageReceiver&) = delete;
    MessageReceiver& operator=(const MessageReceiver&) = delete;

    virtual void receiveMessage(LMFourCharCode code, uintptr_t argument1, uintptr_t argument2, uintptr_t argument3) = 0;
    OSStatus listenTo(MessageSender& sender);
    OSStatus listenTo(LMMessageSenderRecord* sender);
    LMMessageReceiverRecord* receiverRecord() { return &_record; }

private:
    LMMessageReceiverRecord _record;
};
