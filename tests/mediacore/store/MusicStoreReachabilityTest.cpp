/*
 * Checks that the answer about the asset host is worked out from the bag URL and the reachability
 * flags, then held until the testing setter clears it with nullopt.
 */
#include "mediacore/store/MusicStoreReachability.h"

#include "platform/foundation/URL.h"
#include "platform/services/HostReachability.h"
#include "platform/store/QVStoreConfiguration.h"

#include <gtest/gtest.h>

TEST(MusicStoreReachability, TheAssetHostIsAskedOnceAndTheAnswerKept) {
    pf::URL previous = QVStoreConfiguration::bagURL();
    MusicStoreSetAssetHostReachableForTesting(std::nullopt);
    QVStoreConfiguration::setBagURL(pf::URL());
    EXPECT_EQ(MusicStoreIsAssetHostReachable(), 0);  // no store configured: nobody can tell

    MusicStoreSetAssetHostReachableForTesting(std::nullopt);
    QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
    pf::HostReachability::setFlagsForTesting(pf::HostReachability::kReachable);
    EXPECT_EQ(MusicStoreIsAssetHostReachable(), 1);
    pf::HostReachability::setFlagsForTesting(0);
    EXPECT_EQ(MusicStoreIsAssetHostReachable(), 1);  // remembered
    // Dropping the kept 1 makes the next call look at the flags again, which are 0 by now.
    MusicStoreSetAssetHostReachableForTesting(std::nullopt);
    EXPECT_EQ(MusicStoreIsAssetHostReachable(), 0);

    // These settings outlast the test, so they are put back for later ones.
    pf::HostReachability::setFlagsForTesting(std::nullopt);
    MusicStoreSetAssetHostReachableForTesting(std::nullopt);
    QVStoreConfiguration::setBagURL(previous);
}
