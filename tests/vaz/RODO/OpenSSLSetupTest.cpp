/*
 * Drives the OpenSSL wrapper through its states: down, up with a given seed, up seeding itself,
 * and down again. The wrapper and the random generator keep static state shared by the whole
 * process, so tests take it down first where the starting state matters and leave it down at the
 * end. Error codes tell a bad seed from a call made in the wrong state.
 */
#include "tests/vaz/RODO/RodoTestSupport.h"

#include "vaz/vurozu-core/src/RODO/RodoSupport.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <unistd.h>

using duzuraz::crypto::OpenSSLLib;
using namespace rodotest;

namespace {

class OpenSSLSetup : public ::testing::Test {
protected:
    // Runs even when an assertion ends a test early, so the next test does not find the library
    // up.
    ~OpenSSLSetup() override { OpenSSLLib::cleanup(); }
};

TEST_F(OpenSSLSetup, SeedLengthAndStateTransitions) {
    // Cleaning up a library that is already down succeeds, which lets tests call it without
    // knowing the state.
    EXPECT_EQ(OpenSSLLib::cleanup(), duzuraz::DZErr_OK);
    EXPECT_EQ(OpenSSLLib::init_ssl(), duzuraz::DZErr_Uninitialized);

    // A seed of 63 bytes is one too short; 64 is accepted below.
    EXPECT_EQ(OpenSSLLib::init(Bytes(63, 1)), duzuraz::DZErr_BadParameter);
    EXPECT_FALSE(OpenSSLLib::cryptoReady());
    // The lock table stays from the failed attempt, so a retry is refused until cleanup.
    EXPECT_EQ(OpenSSLLib::init(Bytes(64, 1)), duzuraz::DZErr_InvalidStateTransition);
    EXPECT_EQ(OpenSSLLib::cleanup(), duzuraz::DZErr_OK);

    EXPECT_EQ(OpenSSLLib::init(Bytes(64, 1)), duzuraz::DZErr_OK);
    EXPECT_TRUE(OpenSSLLib::sslReady());
    // A second init is refused but leaves the running library as it was.
    EXPECT_EQ(OpenSSLLib::init(Bytes(64, 1)), duzuraz::DZErr_InvalidStateTransition);
    EXPECT_TRUE(OpenSSLLib::cryptoReady());
    EXPECT_EQ(OpenSSLLib::cleanup(), duzuraz::DZErr_OK);
    EXPECT_FALSE(OpenSSLLib::cryptoReady());
    // OpenSSL is not ended for good: it comes up again.
    EXPECT_EQ(OpenSSLLib::init(Bytes(64, 2)), duzuraz::DZErr_OK);
    EXPECT_TRUE(rodo::Random::init_);
}

// Without a seed of ours (no secure bytes came) the library still comes up whole, OpenSSL seeding
// its generator itself; a short seed stays refused.
TEST_F(OpenSSLSetup, WithoutASeedTheLibraryComesUpSeedingItself) {
    EXPECT_EQ(OpenSSLLib::cleanup(), duzuraz::DZErr_OK);
    // Cleared by hand, because next() throws while the flag is false; the draw below then shows
    // that initSelfSeeded() sets it.
    rodo::Random::init_ = false;
    EXPECT_EQ(OpenSSLLib::initSelfSeeded(), duzuraz::DZErr_OK);
    EXPECT_TRUE(OpenSSLLib::cryptoReady());
    EXPECT_TRUE(OpenSSLLib::sslReady());
    const Bytes drawn = rodo::Random::next(32);
    EXPECT_EQ(drawn.size(), 32u);
    EXPECT_NE(drawn, rodo::Random::next(32));
    EXPECT_EQ(OpenSSLLib::initSelfSeeded(), duzuraz::DZErr_InvalidStateTransition);
    EXPECT_EQ(OpenSSLLib::cleanup(), duzuraz::DZErr_OK);
    // An empty seed does not select self-seeding, which has its own entry point. The cleanup
    // before it makes this a refusal of the seed and not of the state.
    EXPECT_EQ(OpenSSLLib::init(Bytes()), duzuraz::DZErr_BadParameter);
}

TEST_F(OpenSSLSetup, CleanupCryptoRefusedWhileTlsUp) {
    ASSERT_EQ(OpenSSLLib::init(Bytes(64, 1)), duzuraz::DZErr_OK);
    // TLS rests on the crypto part, so that part cannot be taken away alone; the full cleanup in
    // the destructor handles both.
    EXPECT_EQ(OpenSSLLib::cleanup_crypto(), duzuraz::DZErr_InvalidStateTransition);
    EXPECT_TRUE(OpenSSLLib::cryptoReady());
}

TEST_F(OpenSSLSetup, LockingCallbackLocksAndUnlocksOneMutex) {
    OpenSSLLib::lockingCallback(1, 0, __FILE__, __LINE__);  // no table: nothing happens
    EXPECT_EQ(OpenSSLLib::lockFor(0), nullptr);

    ASSERT_EQ(OpenSSLLib::init(Bytes(64, 1)), duzuraz::DZErr_OK);
    duzuraz::DURAdiroz::Mutex* mutex = OpenSSLLib::lockFor(0);
    ASSERT_NE(mutex, nullptr);
    // The mode is a set of bits: 1 takes the lock even with 4 set beside it, and 2 releases it.
    // Index 0 is the table's one entry, as the null for index 1 shows.
    OpenSSLLib::lockingCallback(1 | 4, 0, __FILE__, __LINE__);
    EXPECT_TRUE(mutex->isOwnedByCurrentThread());
    OpenSSLLib::lockingCallback(2, 0, __FILE__, __LINE__);
    EXPECT_FALSE(mutex->isOwnedByCurrentThread());
    EXPECT_EQ(OpenSSLLib::lockFor(1), nullptr);
    OpenSSLLib::lockingCallback(1, 5, __FILE__, __LINE__);  // beyond the table: ignored
}

// Uses no fixture, so it has to call cleanup itself at the end.
TEST(RodoRandom, RefusesBeforeSetUp) {
    rodo::Random::init_ = false;
    try {
        rodo::Random::next(16);
        FAIL() << "no exception";
    } catch (const rodo::OpenSSLException& e) {
        EXPECT_STREQ(e.what(), "Random must be initialized before use");
    }
    ASSERT_EQ(OpenSSLLib::init(Bytes(64, 3)), duzuraz::DZErr_OK);
    const Bytes a = rodo::Random::next(16);
    EXPECT_EQ(a.size(), 16u);
    EXPECT_NE(a, rodo::Random::next(16));
    // A request for no bytes is valid and gives an empty result without throwing.
    EXPECT_TRUE(rodo::Random::next(0).empty());
    OpenSSLLib::cleanup();
}

}  // namespace
