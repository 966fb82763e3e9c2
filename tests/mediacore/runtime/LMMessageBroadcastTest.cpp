/*
 * Checks how a sender delivers coded messages to its linked receivers, both through the plain
 * record functions and through the classes on top of them. Recorder and StoreLike note what they
 * hear, and the tests compare those notes with the expected order, newest link first. Much of the
 * work happens inside a delivery, where receivers unlink, link again, add others or send once
 * more. A removed link stays in the list until the outermost delivery ends, so some tests walk the
 * raw nodes besides asking for the receiver count.
 */
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMMessageReceiver.h"
#include "mediacore/runtime/LMMessageSender.h"

#include "tests/mediacore/support/FakeCoopThreads.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct Heard {
    int receiver;
    LMFourCharCode code;
    uintptr_t argument1;
};

// A receiver that records what it hears and can act on a message, as receivers do.
struct Recorder {
    // The sender is given the address of this record, and the callback gets the address of the
    // Recorder around it, so a Recorder must not move while it is linked.
    LMMessageReceiverRecord record;
    int number = 0;
    std::vector<Heard>* log = nullptr;
    std::function<void(Recorder&)> onMessage;

    void init(int n, std::vector<Heard>* l) {
        number = n;
        log = l;
        ASSERT_EQ(LMMessageReceiverInit(&record, &Recorder::proc, this), 0);
    }
    static void proc(LMFourCharCode code, uintptr_t a1, uintptr_t, uintptr_t, void* refcon) {
        auto* self = static_cast<Recorder*>(refcon);
        // Logs before running the hook, so whatever a nested send adds comes after the message
        // that set it off.
        self->log->push_back({self->number, code, a1});
        if (self->onMessage) self->onMessage(*self);
    }
};

std::vector<int> receiversOf(const std::vector<Heard>& log) {
    std::vector<int> numbers;
    for (const Heard& h : log) numbers.push_back(h.receiver);
    return numbers;
}

class LMMessageBroadcastTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(LMMessageSenderInit(&sender), 0);
        // Receiver numbers are the index plus one. receivers[2] is number 3 in the logs and, being
        // linked last, hears first.
        for (int i = 0; i < 3; ++i) {
            receivers[i].init(i + 1, &log);
            ASSERT_EQ(LMMessageSenderAddReceiver(&sender, &receivers[i].record), 0);
        }
    }
    void TearDown() override {
        // Receivers go before the sender, so the sender has no links left to tell that it died.
        for (Recorder& r : receivers) LMMessageReceiverDispose(&r.record);
        LMMessageSenderDispose(&sender);
    }

    LMMessageSenderRecord sender;
    Recorder receivers[3];
    std::vector<Heard> log;
};

}  // namespace

TEST_F(LMMessageBroadcastTest, NewestReceiverHearsFirst) {
    EXPECT_EQ(LMMessageSenderAddReceiver(&sender, &receivers[0].record), 0);  // already linked: one link
    LMMessageBroadcast(&sender, LMFourCC("tddr"), 7);
    EXPECT_EQ(receiversOf(log), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(log[0].argument1, 7u);

    log.clear();
    // deaf silences one receiver, here number 2, and muted further down silences the sender
    // towards all three.
    receivers[1].record.deaf = 1;
    sender.muted = 0;
    LMMessageSenderSend(&sender, LMFourCC("tdap"));
    EXPECT_EQ(receiversOf(log), (std::vector<int>{3, 1}));
    EXPECT_EQ(LMMessageSenderReceiverCount(&sender), 3);  // deaf keeps its link

    log.clear();
    sender.muted = 1;
    LMMessageSenderSend(&sender, LMFourCC("tdap"));
    EXPECT_TRUE(log.empty());
}

TEST_F(LMMessageBroadcastTest, UnlinkingDuringADeliveryIsSafe) {
    // Receiver 3 unlinks itself; receiver 2 links a newcomer, which this delivery does not reach.
    Recorder newcomer;
    newcomer.init(4, &log);
    receivers[2].onMessage = [](Recorder& self) { LMMessageReceiverDispose(&self.record); };
    receivers[1].onMessage = [&](Recorder&) { LMMessageSenderAddReceiver(&sender, &newcomer.record); };
    LMMessageSenderSend(&sender, LMFourCC("avsq"));
    EXPECT_EQ(receiversOf(log), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(LMMessageSenderReceiverCount(&sender), 3);  // 2, 1 and the newcomer
    int nodes = 0;  // removed links included
    for (LMDListNode* n = sender.links.first; n; n = n->next) ++nodes;
    EXPECT_EQ(nodes, 3);  // the removed link was swept

    log.clear();
    receivers[1].onMessage = nullptr;
    // The newcomer was linked at the head, a place the running delivery had already passed. This
    // next delivery starts there, so number 4 comes first.
    LMMessageSenderSend(&sender, LMFourCC("avsq"));
    EXPECT_EQ(receiversOf(log), (std::vector<int>{4, 2, 1}));
    // The newcomer is a local and TearDown knows only the three fixture receivers, so it has to be
    // unlinked before the test returns.
    LMMessageReceiverDispose(&newcomer.record);

    // Disposed and linked again within one delivery: the link is revived, not swept.
    log.clear();
    receivers[2].init(3, &log);
    ASSERT_EQ(LMMessageSenderAddReceiver(&sender, &receivers[2].record), 0);
    receivers[2].onMessage = [&](Recorder& self) {
        LMMessageReceiverDispose(&self.record);
        self.init(3, &log);
        LMMessageSenderAddReceiver(&sender, &self.record);
        self.onMessage = nullptr;
    };
    // This delivery does the unlinking and relinking, and its log is thrown away. The one after it
    // shows the result: receiver 3 is linked once and still comes first.
    LMMessageSenderSend(&sender, LMFourCC("avsq"));
    log.clear();
    LMMessageSenderSend(&sender, LMFourCC("avsq"));
    EXPECT_EQ(receiversOf(log), (std::vector<int>{3, 2, 1}));
}

TEST_F(LMMessageBroadcastTest, AReceiverThatUnlinkedItselfIsNotCalledAgainByTheDelivery) {
    // Receiver 3 unlinks itself, becomes a valid receiver again without linking, and sends once
    // more from inside the delivery: its old link must be skipped there, not just freed later.
    receivers[2].onMessage = [&](Recorder& self) {
        LMMessageReceiverDispose(&self.record);
        self.onMessage = nullptr;
        self.init(3, &log);
        LMMessageSenderSend(&sender, LMFourCC("avnm"));
    };
    LMMessageSenderSend(&sender, LMFourCC("avsq"));
    // Receiver 3 hears avsq and sends avnm, which reaches 2 and 1, and then the outer delivery
    // goes on to 2 and 1. A second 3 would mean that the removed link was followed to a record
    // that is valid again.
    EXPECT_EQ(receiversOf(log), (std::vector<int>{3, 2, 1, 2, 1}));
    int nodes = 0;
    for (LMDListNode* n = sender.links.first; n; n = n->next) ++nodes;
    EXPECT_EQ(nodes, 2);  // freed once the outermost delivery ended

    log.clear();
    LMMessageSenderSend(&sender, LMFourCC("avsq"));
    EXPECT_EQ(receiversOf(log), (std::vector<int>{2, 1}));
}

TEST_F(LMMessageBroadcastTest, DisposingTheSenderSaysDiedAndLeavesNoLinks) {
    receivers[0].onMessage = [&](Recorder&) { LMMessageSenderDispose(&sender); };  // inside a delivery: ignored
    LMMessageSenderSend(&sender, LMFourCC("stuc"));
    EXPECT_TRUE(LMMessageSenderIsValid(&sender));
    receivers[0].onMessage = nullptr;

    log.clear();
    // Outside a delivery the same call takes effect. TearDown then disposes the sender once more,
    // which has to be harmless.
    LMMessageSenderDispose(&sender);
    ASSERT_EQ(log.size(), 3u);
    for (const Heard& h : log) {
        EXPECT_EQ(h.code, kLMMessageDied);
        // The first argument is the address of the sender's record, which lets a receiver with
        // several senders tell which one went.
        EXPECT_NE(h.argument1, 0u);
    }
    EXPECT_FALSE(LMMessageSenderIsValid(&sender));
    for (Recorder& r : receivers) EXPECT_EQ(LMMessageReceiverSenderCount(&r.record), 0);
}

TEST(LMMessageBroadcast, ReceiversNeedACallbackAndValidRecords) {
    LMMessageSenderRecord sender;
    ASSERT_EQ(LMMessageSenderInit(&sender), 0);
    // Initialising with a null callback succeeds, and it is the linking that refuses such a
    // receiver. Once disposed, the record is refused for being invalid, with the same error.
    LMMessageReceiverRecord silent;
    ASSERT_EQ(LMMessageReceiverInitWithFunction(&silent, nullptr), 0);
    EXPECT_EQ(LMMessageSenderAddReceiver(&sender, &silent), kLMParamErr);
    LMMessageReceiverDispose(&silent);
    EXPECT_EQ(LMMessageSenderAddReceiver(&sender, &silent), kLMParamErr);
    LMMessageSenderDispose(&sender);
    LMMessageSenderDispose(&sender);  // a second time: ignored
}

namespace {
// Receives by overriding a method instead of passing a callback. It keeps every code, but only the
// latest first argument.
class StoreLike : public LMMessageReceiver {
public:
    void receiveMessage(LMFourCharCode code, uintptr_t a1, uintptr_t, uintptr_t) override {
        codes.push_back(code);
        last = a1;
    }
    std::vector<LMFourCharCode> codes;
    uintptr_t last = 0;
};
}  // namespace

TEST(LMMessageBroadcast, ClassesLinkAndUnlinkWithTheirOwners) {
    auto* database = new LMMessageSender();
    StoreLike store;
    {
        // Its destructor unlinks it at the closing brace, which takes the count from 2 to 1
        // without an explicit call.
        StoreLike shortLived;
        ASSERT_EQ(shortLived.listenTo(*database), 0);
        ASSERT_EQ(store.listenTo(*database), 0);
        EXPECT_EQ(LMMessageSenderReceiverCount(database->senderRecord()), 2);
    }
    EXPECT_EQ(LMMessageSenderReceiverCount(database->senderRecord()), 1);
    database->broadcast(LMFourCC("apat"), 42);
    // Fetched while the sender still exists. After the delete only the address is compared, with
    // the argument of the died message.
    LMMessageSenderRecord* record = database->senderRecord();
    delete database;
    EXPECT_EQ(store.codes, (std::vector<LMFourCharCode>{LMFourCC("apat"), kLMMessageDied}));
    EXPECT_EQ(store.last, reinterpret_cast<uintptr_t>(record));
    EXPECT_EQ(LMMessageReceiverSenderCount(store.receiverRecord()), 0);
}

TEST(LMMessageBroadcast, MainContextDeliveriesGoThroughTheMainCooperativeThread) {
    mctest::FakeCoopThreads coop;
    LMMessageSender sender;
    StoreLike store;
    ASSERT_EQ(store.listenTo(sender), 0);

    // This thread never enters the fake cooperative threads, so its broadcast needs no perform.
    // Joining before the checks matters because the store's vector has no lock.
    std::thread preemptive([&] { sender.broadcast(LMFourCC("srlp")); });
    preemptive.join();
    EXPECT_EQ(coop.performs.load(), 0);  // delivered at once on the calling thread

    // Having entered, the worker gets its broadcast delivered through one perform. enter and leave
    // are paired on the worker itself, around the broadcast.
    std::thread worker([&] {
        mctest::FakeCoopThreads::enter(3);
        sender.broadcast(LMFourCC("stcc"));
        mctest::FakeCoopThreads::leave();
    });
    worker.join();
    EXPECT_EQ(coop.performs.load(), 1);
    EXPECT_EQ(store.codes, (std::vector<LMFourCharCode>{LMFourCC("srlp"), LMFourCC("stcc")}));
}
