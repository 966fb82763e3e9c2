/*
 * Builds snapshots of the signed-in user and checks their fields, equality, hash and description.
 * The fixture sets up the process-wide device, account store and ICU locale, signIn replaces the
 * active account, and currentEnvironment() then gathers a snapshot from that state. Because the
 * state is shared, it has to be set before a snapshot is taken and put back afterwards. One test
 * starts this same binary again to compare the hash across processes, and the last one covers how
 * a QMKLocale is read from a dictionary.
 */
#include "UniversalQueuemark/QMKLocale.h"
#include "UniversalQueuemark/QMKUserEnvironment.h"

#include "platform/base/Value.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/services/Internationalization.h"
#include "platform/store/QVDevice.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class QMKUserEnvironmentTest : public testing::Test {
protected:
    // Sets the process locale to de_AT while the tests expect en-US, so a snapshot that took its
    // locale from ICU's default would fail.
    void SetUp() override {
        // The process's own locale, which the box's settings are not.
        _processLocale = uloc_getDefault();
        // ICU reads the status as well as writing it: a call handed a failure code returns without
        // doing its work, so it has to start at U_ZERO_ERROR.
        UErrorCode status = U_ZERO_ERROR;
        uloc_setDefault("de_AT", &status);
        QVDevice::currentDevice()->setStoreFrontIdentifier("143441-1,29");
    }
    // The locale, the account store and the device outlive the fixture, so what a test changed in
    // them would otherwise reach the next one.
    void TearDown() override {
        UErrorCode status = U_ZERO_ERROR;
        uloc_setDefault(_processLocale.c_str(), &status);
        QVAccountStore::defaultStore()->resetForTesting();
        QVDevice::currentDevice()->setStoreFrontIdentifier(std::nullopt);
    }
    // Makes a new account active in place of the one before. With std::nullopt or an empty store
    // front the snapshot falls back to the device's.
    pf::Ref<QVAccount> signIn(int64_t dsid, std::optional<std::string> storeFront) {
        auto account = pf::make<QVAccount>("someone", dsid);
        account->setStoreFrontIdentifier(std::move(storeFront));
        QVAccountStore::defaultStore()->setActiveAccount(account);
        return account;
    }

    // As a member it is in place before SetUp runs and is destroyed after TearDown.
    vtest::TestRoot root;

private:
    std::string _processLocale;
};

}  // namespace

TEST_F(QMKUserEnvironmentTest, SnapshotsOfTheSameUserAreEqualAndHashStably) {
    signIn(1234567890, "143441-1,29");
    auto first = QMKUserEnvironment::currentEnvironment();
    auto second = QMKUserEnvironment::currentEnvironment();
    EXPECT_EQ(first->protocolVersion(), 40u);
    EXPECT_EQ(first->DSID(), "1234567890");
    EXPECT_EQ(first->localeIdentifier(), "en-US");
    EXPECT_TRUE(first->isEqual(*second));
    // A fixed number, not just a comparison of two snapshots, catches a change of the hash formula
    // that would alter both alike.
    EXPECT_EQ(first->hash(), 424896486u);
    EXPECT_EQ(second->hash(), first->hash());

    // Only the DSID differs here, and that is enough to make the snapshots unequal.
    signIn(42, "143441-1,29");
    EXPECT_FALSE(QMKUserEnvironment::currentEnvironment()->isEqual(*first));
}

TEST_F(QMKUserEnvironmentTest, TheLocaleIsTheBoxsLanguageAndRegionAndEachChangesTheHash) {
    signIn(1234567890, "143441-1,29");
    // Taken before a language or region is set, as the baseline for the comparison in the loop.
    const uint32_t boxDefault = QMKUserEnvironment::currentEnvironment()->stableHash();
    EXPECT_EQ(QMKUserEnvironment::currentEnvironment()->localeIdentifier(), "en-US") << "nothing set yet";
    const struct {
        const char* language;
        const char* region;
        const char* identifier;
    } cases[] = {
        {"fr", "FR", "fr-FR"},
        {"French", "CA", "fr-CA"},
        {"pt-BR", "PT", "pt-PT"},  // the box's region, not the language's
        {"zh-Hans", "CN", "zh-CN"},
        {"en", "GB", "en-GB"},
        {"en", "US", "en-US"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(pf::setSystemLanguage(c.language));
        ASSERT_TRUE(pf::setSystemCountryCode(c.region));
        auto environment = QMKUserEnvironment::currentEnvironment();
        EXPECT_EQ(environment->localeIdentifier(), c.identifier) << c.language << " " << c.region;
        // Checks both directions: five rows must move the hash away from the baseline, and the
        // closing en-US row must bring it back, so the hash follows the value and not the fact
        // that a setting was written.
        EXPECT_EQ(environment->stableHash() == boxDefault, std::string(c.identifier) == "en-US") << c.identifier;
    }
}

// Without a DSID a snapshot equals itself but no second snapshot, even when the other fields
// agree. The hashes still match, which is allowed, since equal hashes do not promise equal
// objects.
TEST_F(QMKUserEnvironmentTest, WithoutAnAccountSnapshotsDifferButHashTheSame) {
    auto first = QMKUserEnvironment::currentEnvironment();
    auto second = QMKUserEnvironment::currentEnvironment();
    EXPECT_FALSE(first->DSID());
    EXPECT_EQ(first->storeFrontIdentifier(), "143441-1,29");
    EXPECT_TRUE(first->isEqual(*first));
    EXPECT_FALSE(first->isEqual(*second));
    EXPECT_FALSE(first->isEqualToEnvironment(nullptr));
    EXPECT_EQ(first->hash(), 1602312351u);
    EXPECT_EQ(second->hash(), first->hash());
    // A missing DSID shows as empty quotes, not as the redaction mark used for a present one.
    EXPECT_NE(first->description().find("dsid = \"\""), std::string::npos) << first->description();
}

TEST_F(QMKUserEnvironmentTest, AnAccountWithoutStoreFrontTakesTheDevicesAndTheDSIDStaysOutOfTheDescription) {
    struct Case {
        std::optional<std::string> accountStoreFront;
        std::string expected;
    };
    // An absent and an empty account store front both give way to the device's; a non-empty one
    // wins over it.
    const Case cases[] = {{std::nullopt, "143441-1,29"}, {"", "143441-1,29"}, {"143444-2,29", "143444-2,29"}};
    for (const auto& c : cases) {
        signIn(1234567890, c.accountStoreFront);
        auto environment = QMKUserEnvironment::currentEnvironment();
        EXPECT_EQ(environment->storeFrontIdentifier(), c.expected);
        std::string description = environment->description();
        EXPECT_EQ(description.find("1234567890"), std::string::npos) << description;
        EXPECT_NE(description.find("<redacted>"), std::string::npos) << description;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(description.rfind("<QMKUserEnvironment: 0x", 0), 0u) << description;
    }
}

TEST_F(QMKUserEnvironmentTest, EqualityNeedsEveryFieldAndAnotherKindIsNeverEqual) {
    // Each unequal row below differs from this one in a single field, so a field left out of the
    // comparison shows up as one failing row. The last row sets an absent locale against a present
    // one.
    auto base = pf::make<QMKUserEnvironment>(40, "1", "sf", "en-US");
    struct Case {
        pf::Ref<QMKUserEnvironment> other;
        bool equal;
    };
    const Case cases[] = {
        {pf::make<QMKUserEnvironment>(40, "1", "sf", "en-US"), true},
        {pf::make<QMKUserEnvironment>(41, "1", "sf", "en-US"), false},
        {pf::make<QMKUserEnvironment>(40, "2", "sf", "en-US"), false},
        {pf::make<QMKUserEnvironment>(40, "1", "sg", "en-US"), false},
        {pf::make<QMKUserEnvironment>(40, "1", "sf", "fr-FR"), false},
        {pf::make<QMKUserEnvironment>(40, "1", "sf", std::nullopt), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base->isEqual(*c.other), c.equal) << c.other->description();
        EXPECT_EQ(c.other->isEqualToEnvironment(base.get()), c.equal);
    }
    auto locale = QMKLocale::initWithDictionary(pf::Value::dictionary());
    EXPECT_FALSE(base->isEqual(*locale));
}

// Run by the test below in a second process: prints the hash of the same user.
TEST_F(QMKUserEnvironmentTest, PrintsTheHashForAnotherProcess) {
    // The variable is set only in the command the parent runs, so an ordinary run of the suite
    // skips this test.
    if (!getenv("QMK_PRINT_ENVIRONMENT_HASH")) GTEST_SKIP() << "only as a child of the test below";
    signIn(1234567890, "143441-1,29");
    printf("environment hash %zu\n", QMKUserEnvironment::currentEnvironment()->hash());
}

TEST_F(QMKUserEnvironmentTest, TheHashIsTheSameInAnotherProcess) {
    signIn(1234567890, "143441-1,29");
    // The path names this process by number because /proc/self would be resolved by the shell that
    // popen starts and lead to the shell's own binary.
    std::string command = "QMK_PRINT_ENVIRONMENT_HASH=1 /proc/" + std::to_string(getpid()) +
                          "/exe --gtest_filter=QMKUserEnvironmentTest.PrintsTheHashForAnotherProcess";
    // pclose as the deleter closes the pipe and waits for the child, also when an assertion leaves
    // the test early.
    std::unique_ptr<FILE, int (*)(FILE*)> child(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(child);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, child.get())) output += buffer;
    // The child prints the test framework's lines too, so the hash line is searched for within the
    // output.
    EXPECT_NE(output.find("environment hash " + std::to_string(QMKUserEnvironment::currentEnvironment()->hash())),
              std::string::npos)
        << output;
}

TEST(QMKLocale, TakesOnlyTextsFromItsDictionary) {
    auto both = QMKLocale::initWithDictionary(pf::Value::dictionary({{"displayName", "English"}, {"locale", "en-US"}}));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->displayName(), "English");
    EXPECT_EQ(both->locale(), "en-US");
    // A number under "locale" counts as absent and does not spoil the name beside it.
    auto nameOnly = QMKLocale::initWithDictionary(pf::Value::dictionary({{"displayName", "English"}, {"locale", 7}}));
    ASSERT_TRUE(nameOnly);
    EXPECT_EQ(nameOnly->displayName(), "English");
    EXPECT_FALSE(nameOnly->locale());
    // A null value is no dictionary and yields no object, unlike a dictionary with unusable
    // entries.
    EXPECT_FALSE(QMKLocale::initWithDictionary(pf::Value()));
}
