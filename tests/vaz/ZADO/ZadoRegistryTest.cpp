/*
 * Checks that ZadoRegistry answers a Deregistered event by clearing both the manager and the
 * persistor it holds, and that it listens as long as either is set. The registry is reached
 * through static calls, so the test sets both back to null before it ends.
 */
#include "vaz/vurozu-core/src/Utilities/EventDispatcher.h"
#include "vaz/vurozu-core/src/ZADO/ZadoAuthorizationManager.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"
#include "tests/vaz/support/RecordingPersistor.h"

#include <gtest/gtest.h>

namespace {

using namespace duzuraz;
using zado::ZadoRegistry;

struct CountingManager : zado::ZadoAuthorizationManager {
    void clear() override { ++clears; }
    int clears = 0;
};


TEST(ZadoRegistry, ListensWhileEitherIsSetAndClearsBothOnDeregistration) {
    auto manager = std::make_shared<CountingManager>();
    auto persistor = std::make_shared<vaztest::RecordingPersistor>();
    util::EventDispatcher::publish(util::EventDispatcher::Deregistered);  // nothing set: nothing happens

    ZadoRegistry::setAuthorizationManager(manager);
    EXPECT_TRUE(ZadoRegistry::isListening());
    ZadoRegistry::setPlaydataPersistor(persistor);
    util::EventDispatcher::publish(util::EventDispatcher::Deregistered);
    // Registered must clear nothing, so both counts stay at 1.
    util::EventDispatcher::publish(util::EventDispatcher::Registered);
    EXPECT_EQ(manager->clears, 1);
    EXPECT_EQ(persistor->clears, 1);

    ZadoRegistry::setAuthorizationManager(nullptr);
    EXPECT_TRUE(ZadoRegistry::isListening());
    ZadoRegistry::setPlaydataPersistor(nullptr);
    EXPECT_FALSE(ZadoRegistry::isListening());
    // The test still owns the manager, but the registry has let go of it, so its count stays at 1.
    util::EventDispatcher::publish(util::EventDispatcher::Deregistered);
    EXPECT_EQ(manager->clears, 1);
}

}  // namespace
