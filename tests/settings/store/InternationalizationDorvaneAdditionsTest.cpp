/*
 * Builds a bundle of localization folders under the test root and checks the display name listed
 * for each language code.
 */
#include "settings/store/InternationalizationDorvaneAdditions.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

TEST(InternationalizationDorvaneAdditions, EveryLocalizationIsListedWithItsOwnNameOrItsCode) {
    vtest::TestRoot root;
    std::string bundlePath = root.pathFor("Bundle");
    struct Localization {
        const char* code;
        const char* table;  // null: no Localizable.strings at all
    };
    // Only fr has a UseMe entry, so it is listed as Français. The others fall back to their codes
    // for three different reasons: de has a table without that key, ja has no table, and nl has a
    // file that is not a strings table.
    const Localization localizations[] = {
        {"fr", "\"UseMe\" = \"Français\";\n\"Other\" = \"x\";\n"},
        {"de", "\"Other\" = \"y\";\n"},
        {"ja", nullptr},
        {"nl", "this is not a strings table"},
    };
    for (const auto& l : localizations) {
        std::string folder = bundlePath + "/" + l.code + ".lproj";
        ASSERT_TRUE(pf::createDirectory(folder, true));
        if (l.table) {
            ASSERT_TRUE(pf::writeFileAtomically(folder + "/Localizable.strings", std::string_view(l.table)));
        }
    }
    auto bundle = pf::Bundle::bundleWithPath(bundlePath);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(languageKeysAndDisplayStrings(*bundle),
              pf::Value::dictionary({{"fr", "Français"}, {"de", "de"}, {"ja", "ja"}, {"nl", "nl"}}));
}
