#include "mediacore/runtime/LMMessageBroadcast.h"

#include "mediacore/runtime/LMCoopThreads.h"
#include "mediacore/runtime/LMThread.h"

#include <cstring>
#include <new>
#include <unordered_map>

// The other side's address to its link. The tables only find a link fast; the lists give the order.
struct LMMessageLinkTable {
    std::unordered_map<const void*, void*> links;
};

namespace {

constexpr uint32_t kSenderTag = LMFourCC("MSnd");
constexpr uint32_t kReceiverTag = LMFourCC("MRcv");

struct SenderLink {
    LMDListNode node;
    LMMessageReceiverRecord* receiver;
    uint8_t removed;
};

struct ReceiverLink {
    LMDListNode node;
    LMMessageSenderRecord* sender;
};

bool hasCallback(const LMMessageReceiverRecord* r) { return (r->function && *r->function) || r->proc; }

LMMessageLinkTable* newTable() {
    try {
        return new LMMessageLinkTable();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool tableInsert(LMMessageLinkTable* table, const void* key, void* link) {
    try {
        table->links[key] = link;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void* tableFind(LMMessageLinkTable* table, const void* key) {
    auto found = table->links.find(key);
    return found == table->links.end() ? nullptr : found->second;
}

void freeSenderLink(LMMessageSenderRecord* sender, SenderLink* link) {
    sender->table->links.erase(link->receiver);
    LMDListRemove(&sender->links, link);
    LMMemFree(link);
}

void freeReceiverLink(LMMessageReceiverRecord* receiver, ReceiverLink* link) {
    receiver->table->links.erase(link->sender);
    LMDListRemove(&receiver->links, link);
    LMMemFree(link);
}

void sweep(LMMessageSenderRecord* sender) {
    for (auto* link = reinterpret_cast<SenderLink*>(sender->links.first); link;) {
        auto* next = reinterpret_cast<SenderLink*>(link->node.next);
        if (link->removed) freeSenderLink(sender, link);
        link = next;
    }
}

struct Delivery {
    LMMessageSenderRecord* sender;
    LMFourCharCode code;
    uintptr_t argument1, argument2, argument3;
};

void deliver(void* context) {
    auto* d = static_cast<Delivery*>(context);
    LMMessageSenderSend(d->sender, d->code, d->argument1, d->argument2, d->argument3);
}

}  // namespace

OSStatus LMMessageSenderInit(LMMessageSenderRecord* sender) {
    if (!sender) return kLMParamErr;
    std::memset(sender, 0, sizeof *sender);
    sender->table = newTable();
    if (!sender->table) return kLMMemFullErr;
    sender->tag = kSenderTag;
    return kLMNoErr;
}

bool LMMessageSenderIsValid(const LMMessageSenderRecord* sender) { return sender && sender->tag == kSenderTag; }
bool LMMessageReceiverIsValid(const LMMessageReceiverRecord* receiver) {
    return receiver && receiver->tag == kReceiverTag;
}

OSStatus LMMessageSenderAddReceiver(LMMessageSenderRecord* sender, LMMessageReceiverRecord* receiver) {
    if (!LMMessageSenderIsValid(sender) || !LMMessageReceiverIsValid(receiver) || !hasCallback(receiver))
        return kLMParamErr;
    SenderLink* made = nullptr;
    if (auto* existing = static_cast<SenderLink*>(tableFind(sender->table, receiver))) {
        existing->removed = 0;  // unlinked during a delivery: revived, so the sweep keeps it
    } else {
        made = static_cast<SenderLink*>(LMMemAllocClear(sizeof(SenderLink)));
        if (!made) return kLMMemFullErr;
        made->receiver = receiver;
        if (!tableInsert(sender->table, receiver, made)) {
            LMMemFree(made);
            return kLMMemFullErr;
        }
        LMDListAppend(&sender->links, made);
    }
    ++sender->changeCount;
    if (tableFind(receiver->table, sender)) return kLMNoErr;
    auto* back = static_cast<ReceiverLink*>(LMMemAllocClear(sizeof(ReceiverLink)));
    if (back) {
        back->sender = sender;
        if (!tableInsert(receiver->table, sender, back)) {
            LMMemFree(back);
            back = nullptr;
        }
    }
    if (!back) {
        if (made) freeSenderLink(sender, made);
        return kLMMemFullErr;
    }
    LMDListAppend(&receiver->links, back);
    ++receiver->changeCount;
    return kLMNoErr;
}

void LMMessageSenderSend(LMMessageSenderRecord* sender, LMFourCharCode code, uintptr_t argument1, uintptr_t argument2,
                         uintptr_t argument3) {
    if (!LMMessageSenderIsValid(sender) || sender->muted || !sender->links.last) return;
    ++sender->depth;
    uint32_t changes = sender->changeCount;
    // Newest first; the previous link is taken before each call, and links made during the
    // delivery are appended behind it, so they are not called by it.
    for (auto* link = reinterpret_cast<SenderLink*>(sender->links.last); link;) {
        auto* previous = reinterpret_cast<SenderLink*>(link->node.previous);
        LMMessageReceiverRecord* receiver = link->receiver;
        if (!link->removed && LMMessageReceiverIsValid(receiver) && !receiver->deaf) {
            if (receiver->function && *receiver->function)
                (*receiver->function)(code, argument1, argument2, argument3);
            else if (receiver->proc)
                receiver->proc(code, argument1, argument2, argument3, receiver->refcon);
        }
        link = previous;
    }
    if (--sender->depth == 0 && sender->changeCount != changes) sweep(sender);
}

void LMMessageBroadcast(LMMessageSenderRecord* sender, LMFourCharCode code, uintptr_t argument1, uintptr_t argument2,
                        uintptr_t argument3) {
    if (!LMThreadIsMainContext()) {
        LMMessageSenderSend(sender, code, argument1, argument2, argument3);
        return;
    }
    Delivery delivery{sender, code, argument1, argument2, argument3};
    (void)LMCoopThreads().performOnMainThread(deliver, &delivery);  // waits until delivered
}

void LMMessageSenderDispose(LMMessageSenderRecord* sender) {
    if (!LMMessageSenderIsValid(sender) || sender->depth) return;
    LMMessageBroadcast(sender, kLMMessageDied, reinterpret_cast<uintptr_t>(sender));
    if (!LMMessageSenderIsValid(sender) || sender->depth) return;
    for (auto* link = reinterpret_cast<SenderLink*>(sender->links.first); link;) {
        auto* next = reinterpret_cast<SenderLink*>(link->node.next);
        LMMessageReceiverRecord* receiver = link->receiver;
        if (LMMessageReceiverIsValid(receiver)) {
            if (auto* back = static_cast<ReceiverLink*>(tableFind(receiver->table, sender))) {
                freeReceiverLink(receiver, back);
                ++receiver->changeCount;
            }
        }
        freeSenderLink(sender, link);
        link = next;
    }
    delete sender->table;
    std::memset(sender, 0, sizeof *sender);
}

OSStatus LMMessageReceiverInit(LMMessageReceiverRecord* receiver, LMMessageProc proc, void* refcon) {
    return LMMessageReceiverInitWithFunction(receiver, nullptr, proc, refcon);
}

OSStatus LMMessageReceiverInitWithFunction(LMMessageReceiverRecord* receiver, LMMessageFunction function,
                                           LMMessageProc proc, void* refcon) {
    if (!receiver) return kLMParamErr;
    std::memset(static_cast<void*>(receiver), 0, sizeof *receiver);
    receiver->table = newTable();
    if (!receiver->table) return kLMMemFullErr;
    if (function) {
        try {
            receiver->function = new LMMessageFunction(std::move(function));
        } catch (const std::bad_alloc&) {
            delete receiver->table;
            receiver->table = nullptr;
            return kLMMemFullErr;
        }
    }
    receiver->proc = proc;
    receiver->refcon = refcon;
    receiver->tag = kReceiverTag;
    return kLMNoErr;
}

void LMMessageReceiverDispose(LMMessageReceiverRecord* receiver) {
    if (!LMMessageReceiverIsValid(receiver)) return;
    for (auto* link = reinterpret_cast<ReceiverLink*>(receiver->links.first); link;) {
        auto* next = reinterpret_cast<ReceiverLink*>(link->node.next);
        LMMessageSenderRecord* sender = link->sender;
        if (LMMessageSenderIsValid(sender)) {
            if (auto* forward = static_cast<SenderLink*>(tableFind(sender->table, receiver))) {
                if (sender->depth)
                    forward->removed = 1;
                else
                    freeSenderLink(sender, forward);
            }
            ++sender->changeCount;
        }
        freeReceiverLink(receiver, link);
        link = next;
    }
    delete receiver->table;
    delete receiver->function;
    std::memset(static_cast<void*>(receiver), 0, sizeof *receiver);
}

int LMMessageSenderReceiverCount(const LMMessageSenderRecord* sender) {
    if (!LMMessageSenderIsValid(sender)) return 0;
    int count = 0;
    for (auto* link = reinterpret_cast<const SenderLink*>(sender->links.first); link;
         link = reinterpret_cast<const SenderLink*>(link->node.next))
        count += link->removed ? 0 : 1;
    return count;
}

int LMMessageReceiverSenderCount(const LMMessageReceiverRecord* receiver) {
    return LMMessageReceiverIsValid(receiver) ? int(receiver->table->links.size()) : 0;
}
