#pragma once

#include "merchants/KRXMerchantCoordinator.h"
#include "platform/base/Object.h"
#include "tests/support/net/MainLoopWait.h"

#include <gtest/gtest.h>

namespace vtest {

// A channel coordinator of the test's own in the shared slot while the scope lives. A look-up of
// a channel (a welcome's appliance, the closest channel of a request's URL) otherwise makes the
// process's coordinator on first use; that one stays in the slot and follows the store's bags in
// every later test of the process, cleaning up after their retired channels too. The scope takes
// its coordinator out again and waits until it is freed.
class CoordinatorScope {
public:
    CoordinatorScope() { KRXMerchantCoordinator::setSingleton(_coordinator); }
    ~CoordinatorScope() {
        pf::Weak<KRXMerchantCoordinator> made(_coordinator.get());
        _coordinator = nullptr;
        KRXMerchantCoordinator::setSingleton(nullptr);
        // Notifications it posted on the main thread hold it until they are delivered.
        EXPECT_TRUE(runMainLoopUntil([&] { return !made.strongRef(); })) << "something still holds the test's coordinator";
    }
    CoordinatorScope(const CoordinatorScope&) = delete;
    CoordinatorScope& operator=(const CoordinatorScope&) = delete;

    const pf::Ref<KRXMerchantCoordinator>& coordinator() const { return _coordinator; }

private:
    pf::Ref<KRXMerchantCoordinator> _coordinator = pf::make<KRXMerchantCoordinator>();
};

}  // namespace vtest
