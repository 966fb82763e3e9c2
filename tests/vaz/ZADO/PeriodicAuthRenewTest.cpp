#include "vaz/vurozu-core/src/ZADO/PeriodicAuthRenew.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Configuration/SystemDataKey.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace duzuraz;

constexpr uint64_t kStartSeconds = 1388534400;

class PeriodicAuthRenewTest : public vaztest::ZadoStubFixture {
protected:
    void registerUntil(uint64_t expirationSeconds) {
        systemData().setCurrentDeviceAccount("1");
        registerCurrent("t", expirationSeconds, {"zid", "szid"}, freshKey(16, 1), freshKey(32, 2));
    }
};

struct PeriodCase {
    const char* what;
    uint64_t clockOffsetMs;  // after 1388534400000 ms
    int64_t expiresInSeconds;  // after 1388534400 s
    uint64_t period;
};

class PeriodTable : public PeriodicAuthRenewTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodTable, ComesTenSecondsBeforeTheTicketEndsAndNeverWithinAMinute) {
    const PeriodCase c = GetParam();
    vaztest::ManualTime clock(pf::Date::dateWithTimeIntervalSince1970(static_cast<double>(kStartSeconds)));
    clock.advance(c.clockOffsetMs);
    registerUntil(static_cast<uint64_t>(static_cast<int64_t>(kStartSeconds) + c.expiresInSeconds));
    PeriodicAuthRenew renew;
    EXPECT_EQ(renew.period(), c.period) << c.what;
    EXPECT_EQ(renew.calculateNextPeriod(), c.period) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Expirations, PeriodTable,
    ::testing::Values(PeriodCase{"10 hours left", 0, 36000, 35990}, PeriodCase{"14,400,000 ms left", 0, 14400, 14390},
                      PeriodCase{"14,400,999 ms left", 1, 14401, 14390}, PeriodCase{"14,401,000 ms left", 0, 14401, 14391},
                      PeriodCase{"3 hours left", 0, 10800, 10790}, PeriodCase{"expired an hour ago", 0, -3600, 60},
                      PeriodCase{"expires after 2106 in 32 bits", 0, 4294967301LL - static_cast<int64_t>(kStartSeconds),
                                 2906432891ULL}));

TEST_F(PeriodicAuthRenewTest, FollowsTheStoredExpirationAndIgnoresOtherNotices) {
    vaztest::ManualTime clock(pf::Date::dateWithTimeIntervalSince1970(static_cast<double>(kStartSeconds)));
    PeriodicAuthRenew renew;
    EXPECT_EQ(renew.period(), 86400u) << "not registered";
    std::shared_ptr<zado::Zado> zado = std::make_shared<zado::Zado>(nullptr, 0);
    renew.execute(zado);
    EXPECT_EQ(stub.count(), 0u) << "an unregistered device renews nothing";
    EXPECT_EQ(renew.period(), 86400u);

    registerUntil(kStartSeconds + 12 * 3600);
    EXPECT_EQ(renew.period(), 43190u) << "the new expiration's notice reschedules";
    clock.advance(3600 * 1000);
    renew.datumChanged(config::SystemDataKey::CTicket);
    EXPECT_EQ(renew.period(), 43190u);
    renew.datumChanged(config::SystemDataKey::CTicketExpiration);
    EXPECT_EQ(renew.period(), 39590u);
}

TEST_F(PeriodicAuthRenewTest, BacksOffAfterRenewalsInARowThatStoreNothing) {
    vaztest::ManualTime clock(pf::Date::dateWithTimeIntervalSince1970(static_cast<double>(kStartSeconds)));
    registerUntil(kStartSeconds + 30);
    stub.script("authenticationrenewal", {vaztest::ZadoStub::error(1)});
    PeriodicAuthRenew renew;
    EXPECT_EQ(renew.period(), 60u);
    std::shared_ptr<zado::Zado> zado = std::make_shared<zado::Zado>(nullptr, 0);
    std::vector<uint64_t> periods;
    for (int run = 0; run < 3; ++run) {
        renew.execute(zado);
        periods.push_back(renew.period());
    }
    EXPECT_EQ(periods, (std::vector<uint64_t>{60, 120, 240}));
    for (int run = 0; run < 10; ++run) renew.execute(zado);
    EXPECT_EQ(renew.period(), 3600u) << "never more than an hour";

    stub.script("authenticationrenewal", {vaztest::ZadoStub::renewed("t2", kStartSeconds + 30)});
    renew.execute(zado);
    EXPECT_EQ(renew.period(), 60u) << "a renewal that worked ends the back-off";
    EXPECT_EQ(stub.count(), 14u);
    EXPECT_EQ(systemData().cTicket(), (std::vector<uint8_t>{'t', '2'}));
}

TEST_F(PeriodicAuthRenewTest, ARenewalThatStoresATwelveHourTicketComesBackTwelveHoursLessTenSecondsLater) {
    vaztest::ManualTime clock(pf::Date::dateWithTimeIntervalSince1970(static_cast<double>(kStartSeconds)));
    registerUntil(kStartSeconds + 3600);
    stub.script("authenticationrenewal", {vaztest::ZadoStub::renewed("t2", kStartSeconds + 12 * 3600)});
    PeriodicAuthRenew renew;
    EXPECT_EQ(renew.period(), 3590u);
    renew.execute(std::make_shared<zado::Zado>(nullptr, 0));
    EXPECT_EQ(renew.period(), 43190u) << "the stored expiration's notice rescheduled it";
    EXPECT_EQ(posted("authenticationrenewal").size(), 1u);
}

}  // namespace
