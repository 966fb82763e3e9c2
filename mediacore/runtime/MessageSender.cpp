#include "mediacore/runtime/MessageSender.h"

MessageSender::MessageSender() {
    // Without memory for its table the sender stays invalid: it then refuses links and says nothing.
    (void)LMMessageSenderInit(&_record);
}

MessageSender::~MessageSender() { LMMessageSenderDispose(&_record); }

void MessageSender::broadcast(LMFourCharCode code, uintptr_t argument1, uintptr_t argument2, uintptr_t argument3) {
    LMMessageBroadcast(&_record, code, argument1, argument2, argument3);
}
