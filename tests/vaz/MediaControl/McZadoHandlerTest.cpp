#include "vaz/vurozu-core/src/MediaControl/McZadoHandler.h"

#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace duzuraz;
using namespace duzuraz::mediacontrol;

namespace {

struct CountingTransaction : zado::IZado {
    void abortTransaction() override { ++aborts; }
    int aborts = 0;
};

// The caller's handler: every callback in order, answering error actions as told.
struct CallerHandler : zado::IZadoHandler {
    void startTransaction(zado::IZado*) override { calls.push_back("start"); }
    void stopTransaction(uint32_t actionId, uint32_t reasonCode, const std::string& userText,
                         const std::string& language) override {
        calls.push_back("stop " + std::to_string(actionId) + " " + std::to_string(reasonCode) + " " + userText + " " +
                        language);
    }
    int handleActionId(zado::IZado*, uint32_t actionId, uint32_t, const std::string&, const std::string&, uint32_t,
                       uint32_t retryCount) override {
        calls.push_back("action " + std::to_string(actionId) + " " + std::to_string(retryCount));
        return answer;
    }
    void reportNetworkingError() override { calls.push_back("network"); }
    std::vector<std::string> calls;
    int answer = 1;
};

}  // namespace

TEST(McZadoHandler, AbortReachesOnlyTheTransactionRunningNow) {
    auto caller = std::make_shared<CallerHandler>();
    MediaControlInternal::McZadoHandler handler(nullptr, caller);
    CountingTransaction first, second;

    handler.abort();  // before any transaction: nothing to abort

    handler.startTransaction(&first);
    EXPECT_EQ(handler.handleActionId(&first, 2, 0, "", "", 3, 1), 1);
    handler.reportNetworkingError();
    handler.abort();
    EXPECT_EQ(first.aborts, 1);
    handler.stopTransaction(4, 7, "Try later", "en");

    handler.abort();  // between transactions
    EXPECT_EQ(first.aborts, 1);

    handler.startTransaction(&second);
    handler.abort();
    handler.stopTransaction(0, 0, "", "");
    EXPECT_EQ(second.aborts, 1);
    EXPECT_EQ(first.aborts, 1);

    EXPECT_EQ(caller->calls, (std::vector<std::string>{"start", "action 2 1", "network", "stop 4 7 Try later en",
                                                       "start", "stop 0 0  "}));
}

TEST(McZadoHandler, WithoutACallersHandlerNoErrorActionIsTaken) {
    MediaControlInternal::McZadoHandler handler(nullptr, nullptr);
    CountingTransaction transaction;
    handler.startTransaction(&transaction);
    EXPECT_EQ(handler.handleActionId(&transaction, 2, 0, "", "", 3, 0), 0);
    handler.reportNetworkingError();
    handler.abort();
    EXPECT_EQ(transaction.aborts, 1);
    handler.stopTransaction(0, 0, "", "");
}
