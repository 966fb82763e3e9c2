#include "vaz/vurozu-core/src/Logging/UserTransaction.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"

#include <cstdlib>
#include <mutex>

namespace duzuraz::DURAdiroz {

namespace {

std::mutex& transactionMutex() {
    static std::mutex mutex;
    return mutex;
}
int sCount = 0;

void setXid(uint64_t xid, bool fresh) {
    std::shared_ptr<config::SystemData> systemData = config::SystemDataRegistry::instance().get();
    if (!systemData) return;
    if (fresh) {
        // The launcher seeds this generator; the id only tells transactions apart in the logs.
        const auto low = static_cast<uint32_t>(std::rand());
        xid = (static_cast<uint64_t>(systemData->predictedServerTime()) << 32) | low;
    }
    systemData->setXid(xid);
}

}  // namespace

void UserTransaction::Begin() {
    std::lock_guard guard(transactionMutex());
    if (sCount++ == 0) setXid(0, true);
}

void UserTransaction::End() {
    std::lock_guard guard(transactionMutex());
    if (sCount == 0) return;
    // The id stays for the outer transaction; only the last End clears it.
    if (--sCount == 0) setXid(0, false);
}

int UserTransaction::depth() {
    std::lock_guard guard(transactionMutex());
    return sCount;
}

}  // namespace duzuraz::DURAdiroz
