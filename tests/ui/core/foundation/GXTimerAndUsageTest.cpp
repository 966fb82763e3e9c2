#include "ui/core/foundation/GXTimer.h"
#include "ui/core/foundation/GXUsageReporter.h"

#include "platform/services/AggregateDictionary.h"

#include <gtest/gtest.h>

TEST(GXTimer, TheFactoryIsSwitchedOffButTimersStillWork) {
    EXPECT_EQ(GXTimer::createTimerWithName("launch"), nullptr);
    auto timer = pf::make<GXTimer>("launch");
    EXPECT_EQ(timer->name(), "launch");
    timer->reset();
    timer->setCancel(true);
    EXPECT_TRUE(timer->cancel());
}

TEST(GXUsageReporter, ForwardsCountersAndDistributions) {
    auto& stats = pf::AggregateDictionary::shared();
    GXUsageReporter::setValueForScalarKey(5, "com.zelto.test.count");
    GXUsageReporter::incrementScalarKey("com.zelto.test.count");
    GXUsageReporter::incrementScalarKey("com.zelto.test.count");
    GXUsageReporter::decrementScalarKey("com.zelto.test.count");
    EXPECT_EQ(stats.scalarValueForKey("com.zelto.test.count"), 6);
    GXUsageReporter::clearScalarKey("com.zelto.test.count");
    EXPECT_EQ(stats.scalarValueForKey("com.zelto.test.count"), 0);

    GXUsageReporter::pushValueForDistributionKey(1.5, "com.zelto.test.latency");
    GXUsageReporter::pushValueForDistributionKey(2.5, "com.zelto.test.latency");
    EXPECT_EQ(stats.distributionForKey("com.zelto.test.latency"), (std::vector<double>{1.5, 2.5}));
    GXUsageReporter::clearDistributionKey("com.zelto.test.latency");
    EXPECT_TRUE(stats.distributionForKey("com.zelto.test.latency").empty());
}
