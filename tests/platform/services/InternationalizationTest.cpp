/*
 * Checks the language names read from the main bundle's SystemLanguages.plist and the country
 * functions that ask the locale service. The language tests first point the static bundle path at
 * a folder, either the shipped resources or a temporary root, and then compare the whole returned
 * map. The country tests look up codes and names, then store a system country and make sure
 * refused values leave it alone.
 */
#include "platform/services/Internationalization.h"

#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/TestRoot.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// The path is static state, so the destructor sets it again even when a failed assertion leaves
// the test early.
struct MainBundleScope {
    explicit MainBundleScope(const std::string& path) { pf::Bundle::setMainBundlePath(path); }
    ~MainBundleScope() { pf::Bundle::setMainBundlePath(""); }
};

TEST(InternationalizationLanguages, TheShippedLanguagesAreNamedInTheirOwnLanguage) {
    vtest::TestRoot root;
    MainBundleScope bundle(VIMMERA_SOURCE_RESOURCES);
    auto languages = pf::systemLanguageKeysAndDisplayNames();
    const std::map<std::string, std::string> expected = {
        {"English", "English"}, {"French", "français"},   {"German", "Deutsch"}, {"Spanish", "español"},
        {"Italian", "italiano"}, {"Dutch", "Nederlands"}, {"Japanese", "日本語"},
    };
    EXPECT_EQ(languages, expected);
}

TEST(InternationalizationLanguages, AMissingFileGivesNoneAndKeysWithoutANameAreLeftOut) {
    vtest::TestRoot root;
    {
        MainBundleScope bundle(root.path());
        EXPECT_TRUE(pf::systemLanguageKeysAndDisplayNames().empty());
    }
    // The temporary stream closes at the end of the statement, so the list is on disk before it is
    // read. Of its four entries German alone has a name; an unknown key, a number and an empty
    // string are dropped.
    std::ofstream(root.pathFor("SystemLanguages.plist"))
        << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>Languages</key><array>)"
           R"(<string>German</string><string>Qqqq</string><integer>4</integer><string></string></array></dict></plist>)";
    MainBundleScope bundle(root.path());
    const std::map<std::string, std::string> expected = {{"German", "Deutsch"}};
    EXPECT_EQ(pf::systemLanguageKeysAndDisplayNames(), expected);
}

TEST(InternationalizationCountries, CodesAndNamesComeFromTheLocaleService) {
    auto codes = pf::isoCountryCodes();
    for (const char* code : {"DE", "FR", "JP", "US"})
        EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
    // An empty list would pass this check; the four lookups above rule that out.
    EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](const std::string& code) { return code.size() == 2; }));

    struct Case {
        const char* code;
        const char* language;
        std::optional<std::string> name;
    } cases[] = {
        {"DE", "en", "Germany"}, {"DE", "fr", "Allemagne"}, {"JP", "ja", "日本"},
        {"QQ", "en", std::nullopt}, {"", "en", std::nullopt}, {"DEU", "en", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pf::displayNameOfCountry(c.code, c.language), c.name) << c.code << " " << c.language;
}

TEST(InternationalizationCountries, TheSystemCountryIsStoredOnlyWhenTheServiceKnowsIt) {
    vtest::TestRoot root;
    EXPECT_EQ(pf::systemCountryCode(), "US");
    ASSERT_TRUE(pf::setSystemCountryCode("FR"));
    EXPECT_EQ(pf::systemCountryCode(), "FR");

    // Lower-case, unknown and path-like codes each fail with an error, and FR, stored above,
    // stays.
    for (const char* refused : {"XX", "fr", "", "../FR"}) {
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(pf::setSystemCountryCode(refused, &error)) << refused;
        EXPECT_TRUE(error) << refused;
        EXPECT_EQ(pf::systemCountryCode(), "FR");
    }
}

}  // namespace
