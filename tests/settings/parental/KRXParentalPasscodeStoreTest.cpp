/*
 * Checks where the parental passcode is read from: a value left in the preferences moves into the
 * keychain at the first read, and from then on the keychain item is the answer. The tests write
 * through the store or straight into the preferences, read back through the facade or the store,
 * and look at the plist and the keychain item themselves.
 */
#include "settings/parental/KRXParentalPasscodeStore.h"

#include "platform/prefs/Keychain.h"
#include "tests/settings/SettingsTestSupport.h"

namespace {
using vtest::SettingsTest;
}  // namespace

TEST_F(SettingsTest, ALegacyPasscodeMovesIntoTheKeychainOnFirstRead) {
    for (const char* legacyKey : {"ParentalControlsPasscode", "ParentalControlAccessPin"}) {
        SCOPED_TRACE(legacyKey);
        // A keychain item left by the first round would win over the legacy value, so it is
        // cleared before the second.
        ASSERT_TRUE(KRXParentalPasscodeStore::setPasscode(std::nullopt));
        dorvane()->setObjectForKey(pf::Value(), "ParentalControlsPasscode");
        dorvane()->setObjectForKey(pf::Value("1234"), legacyKey);
        // In the first round 9999 sits under the second legacy key, so reading 1234 proves that
        // the first key goes before it. In the second round the first key is null and the decoy
        // moves to an unrelated key.
        dorvane()->setObjectForKey(pf::Value("9999"), legacyKey == std::string("ParentalControlsPasscode")
                                                          ? "ParentalControlAccessPin"
                                                          : "Unrelated");
        ASSERT_TRUE(dorvane()->synchronize());

        EXPECT_EQ(facade().parentalControlsPasscode(), std::optional<std::string>("1234"));
        pf::Value file = plistOnDisk("com.zelto.dorvane");
        EXPECT_FALSE(file.containsKey("ParentalControlsPasscode"));
        EXPECT_FALSE(file.containsKey("ParentalControlAccessPin"));
        auto item = pf::Keychain::sharedInstance()->findItem({"com.zelto.dorvane", "ParentalControlAccessPin", pf::Value::dictionary()});
        ASSERT_TRUE(item);
        EXPECT_EQ(std::string(item->secret.begin(), item->secret.end()), "1234");

        dorvane()->setObjectForKey(pf::Value("5555"), "ParentalControlsPasscode");
        EXPECT_EQ(facade().parentalControlsPasscode(), std::optional<std::string>("1234")) << "the item wins once it exists";
    }
}

TEST_F(SettingsTest, NoPasscodeAnywhereIsNone) {
    EXPECT_FALSE(facade().parentalControlsPasscode());
    // Read back as text: a store that kept this as a number would lose the leading zeros.
    ASSERT_TRUE(KRXParentalPasscodeStore::setPasscode(std::string("0000")));
    EXPECT_EQ(KRXParentalPasscodeStore::passcode(), std::optional<std::string>("0000"));
    ASSERT_TRUE(KRXParentalPasscodeStore::setPasscode(std::string("")));
    EXPECT_FALSE(KRXParentalPasscodeStore::passcode());
}
