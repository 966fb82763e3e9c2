#pragma once

#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>
#include <functional>

// Broadcast of four-character messages with three pointer-sized arguments from a sender to its
// linked receivers, the most recently linked first. Links may be removed while a delivery is
// under way: they are marked and swept when the outermost delivery ends. Records are embedded in
// their owners and linked, unlinked and disposed on the main context.
using LMMessageFunction = std::function<void(LMFourCharCode code, uintptr_t argument1, uintptr_t argument2,
                                             uintptr_t argument3)>;
using LMMessageProc = void (*)(LMFourCharCode code, uintptr_t argument1, uintptr_t argument2, uintptr_t argument3,
                               void* refcon);

struct LMMessageLinkTable;

struct LMMessageSenderRecord {
    uint32_t tag;  // 'MSnd' while valid
    uint32_t muted;
    uint32_t depth;  // deliveries under way, nested ones included
    uint32_t changeCount;
    LMDListHead links;
    LMMessageLinkTable* table;
};

struct LMMessageReceiverRecord {
    uint32_t tag;  // 'MRcv' while valid
    uint32_t deaf;
    uint32_t changeCount;
    LMDListHead links;
    LMMessageLinkTable* table;
    LMMessageFunction* function;
    LMMessageProc proc;
    void* refcon;
};

inline constexpr LMFourCharCode kLMMessageDied = LMFourCC("died");

OSStatus LMMessageSenderInit(LMMessageSenderRecord* sender);
// Says 'died' (argument 1: the sender) to every receiver, then unlinks them all. Ignored while
// the sender is delivering.
void LMMessageSenderDispose(LMMessageSenderRecord* sender);
bool LMMessageSenderIsValid(const LMMessageSenderRecord* sender);
OSStatus LMMessageSenderAddReceiver(LMMessageSenderRecord* sender, LMMessageReceiverRecord* receiver);
// Delivers on the main cooperative thread when called on the main context, else at once.
void LMMessageBroadcast(LMMessageSenderRecord* sender, LMFourCharCode code, uintptr_t argument1 = 0,
                        uintptr_t argument2 = 0, uintptr_t argument3 = 0);
// Delivers at once on the calling thread.
void LMMessageSenderSend(LMMessageSenderRecord* sender, LMFourCharCode code, uintptr_t argument1 = 0,
                         uintptr_t argument2 = 0, uintptr_t argument3 = 0);

OSStatus LMMessageReceiverInit(LMMessageReceiverRecord* receiver, LMMessageProc proc, void* refcon);
// An empty function makes a plain-callback receiver of `proc` (which may then be null).
OSStatus LMMessageReceiverInitWithFunction(LMMessageReceiverRecord* receiver, LMMessageFunction function,
                                           LMMessageProc proc = nullptr, void* refcon = nullptr);
// Unlinks the receiver from every sender and ends the record.
void LMMessageReceiverDispose(LMMessageReceiverRecord* receiver);
bool LMMessageReceiverIsValid(const LMMessageReceiverRecord* receiver);
// Senders and receivers currently linked (links marked removed do not count).
int LMMessageSenderReceiverCount(const LMMessageSenderRecord* sender);
int LMMessageReceiverSenderCount(const LMMessageReceiverRecord* receiver);
