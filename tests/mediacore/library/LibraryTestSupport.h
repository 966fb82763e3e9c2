#pragma once

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/runtime/LMMessageBroadcast.h"

#include <gtest/gtest.h>

#include <string>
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
        static_cast<MessageLog*>(refcon)->heard.push_back({fourCC(code), a1, a2});
    }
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

}  // namespace mctest
