/*
 * Passes messages that reach its record on to the virtual receiveMessage; listenTo links that same
 * record to a sender, and the destructor disposes of it.
 */
#include "mediacore/runtime/MessageReceiver.h"

#include "mediacore/runtime/MessageSender.h"

MessageReceiver::MessageReceiver() {
    // receiveMessage is called only once construction is complete: links come after it.
    (void)LMMessageReceiverInitWithFunction(&_record, [this](LMFourCharCode code, uintptr_t a1, uintptr_t a2,
                                                             uintptr_t a3) { receiveMessage(code, a1, a2, a3); });
}

MessageReceiver::~MessageReceiver() { LMMessageReceiverDispose(&_record); }

// Resolves the object to its record, so both overloads link in the same way.
OSStatus MessageReceiver::listenTo(MessageSender& sender) { return listenTo(sender.senderRecord()); }
OSStatus MessageReceiver::listenTo(LMMessageSenderRecord* sender) { return LMMessageSenderAddReceiver(sender, &_record); }
