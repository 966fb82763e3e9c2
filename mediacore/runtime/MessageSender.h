#pragma once

#include "mediacore/runtime/LMMessageBroadcast.h"

// An owner that is a sender: the record lives as long as the object and says 'died' at its end.
class MessageSender {
public:
    MessageSender();
    virtual ~MessageSender();
    MessageSender(const MessageSender&) = delete;
    MessageSender& operator=(const MessageSender&) = delete;

    void broadcast(LMFourCharCode code, uintptr_t argument1 = 0, uintptr_t argument2 = 0, uintptr_t argument3 = 0);
    LMMessageSenderRecord* senderRecord() { return &_record; }

private:
    LMMessageSenderRecord _record;
};
