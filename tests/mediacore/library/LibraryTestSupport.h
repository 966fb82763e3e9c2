#pragma once

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMBitSet256.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMMessageBroadcast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace mctest {

inline std::string fourCC(LMFourCharCode code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[size_t(i)] = char(code >> (24 - 8 * i));
    return text;
}

// What a receiver heard, as four-character codes with their first two arguments.
struct HeardMessage {
    std::string code;
    uintptr_t argument1;
    uintptr_t argument2;
    // 'cpli' names its changed fields by a set that lives only while the message is sent.
    LMBitSet256 fields{};
};

struct MessageLog {
    LMMessageReceiverRecord receiver{};
    std::vector<HeardMessage> heard;

    MessageLog() { EXPECT_EQ(LMMessageReceiverInit(&receiver, &MessageLog::proc, this), 0); }
    ~MessageLog() { LMMessageReceiverDispose(&receiver); }
    void listen(LMMessageSenderRecord* sender) { ASSERT_EQ(LMMessageSenderAddReceiver(sender, &receiver), 0); }
    std::vector<std::string> codes() const {
        std::vector<std::string> all;
        for (const HeardMessage& m : heard) all.push_back(m.code);
        return all;
    }
    static void proc(LMFourCharCode code, uintptr_t a1, uintptr_t a2, uintptr_t, void* refcon) {
        HeardMessage message{fourCC(code), a1, a2};
        if (message.code == "cpli" && a2) message.fields = *reinterpret_cast<const LMBitSet256*>(a2);
        static_cast<MessageLog*>(refcon)->heard.push_back(message);
    }
};

// A database handler that records every message and passes it to the default handler, unless
// the test gave the message an answer of its own.
struct HandlerLog {
    std::vector<std::string> messages;
    OSStatus answerToRetain = 0;
    std::vector<std::pair<std::string, OSStatus>> answers;
    static OSStatus handle(LMDatabase* database, LMFourCharCode message, void* block, uintptr_t refcon) {
        auto* log = reinterpret_cast<HandlerLog*>(refcon);
        log->messages.push_back(fourCC(message));
        if (message == LMFourCC("tdrt") && log->answerToRetain) return log->answerToRetain;
        for (const auto& [code, status] : log->answers)
            if (code == fourCC(message)) return status;
        return LMDatabaseDefaultHandler(database, message, block);
    }
    void attach(LMDatabase* database) { LMDatabaseSetHandler(database, &HandlerLog::handle, reinterpret_cast<uintptr_t>(this)); }
    std::vector<std::string> without(const char* code) const {
        std::vector<std::string> rest;
        for (const std::string& m : messages)
            if (m != code) rest.push_back(m);
        return rest;
    }
    long count(const char* code) const { return std::count(messages.begin(), messages.end(), std::string(code)); }
};

// A library context of the test's own, freed at the end.
class LibraryContextTest : public testing::Test {
protected:
    void SetUp() override {
        context = LMContextAlloc();
        ASSERT_NE(context, nullptr);
        contextLog.listen(&context->sender);
    }
    void TearDown() override {
        while (LMDatabase* database = LMContextGetFirstDatabase(context)) LMDatabaseDispose(database);
        LMContextFree(context);
    }
    LMDatabase* makeDatabase(const char (&kind)[5]) {
        LMDatabase* database = nullptr;
        EXPECT_EQ(LMDatabaseCreate(context, LMFourCC(kind), &database), 0);
        return database;
    }

    AppContext* context = nullptr;
    MessageLog contextLog;
};

// A context with one 'lib ' database whose handler messages and broadcasts are recorded.
class LibraryDatabaseTest : public LibraryContextTest {
protected:
    void SetUp() override {
        LibraryContextTest::SetUp();
        LMDeferredCallDiscardAll();
        database = makeDatabase("lib ");
        ASSERT_NE(database, nullptr);
        handler.attach(database);
        databaseLog.listen(&database->sender);
    }
    void TearDown() override {
        LMDeferredCallDiscardAll();
        LibraryContextTest::TearDown();
    }

    LMDatabase* database = nullptr;
    HandlerLog handler;
    MessageLog databaseLog;
};

}  // namespace mctest
