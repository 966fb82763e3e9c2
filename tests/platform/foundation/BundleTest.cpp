/*
 * Builds a small bundle folder on disk and checks how pf::Bundle looks up files in it: at the top,
 * in a subdirectory and in the .lproj folders. A lookup that finds nothing or climbs out of the
 * bundle answers an empty path.
 */
#include "platform/foundation/Bundle.h"

#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Parent folders come first because ofstream does not create them.
void touch(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
}

}  // namespace

TEST(Bundle, FindsPlainThenLocalizedResourcesAndRefusesEscapes) {
    vtest::TestRoot root;
    std::string b = root.path() + "/App";
    touch(b + "/Selection.aif");
    touch(b + "/en.lproj/Localizable.strings");
    touch(b + "/fr.lproj/Localizable.strings");
    touch(b + "/fr.lproj/OnlyFrench.strings");
    touch(b + "/NewUI/Menu@1080.png");
    // Lies one level above the bundle, so the lookups below with ".." in the name or directory
    // point at a file that exists; their empty answers come from the refusal.
    touch(root.path() + "/secret.strings");

    auto bundle = pf::Bundle::bundleWithPath(b);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->localizations(), (std::vector<std::string>{"en", "fr"}));
    EXPECT_EQ(bundle->pathForResourceOfType("Selection", "aif"), b + "/Selection.aif");
    EXPECT_EQ(bundle->pathForResourceOfTypeInDirectory("Menu@1080", "png", "NewUI"), b + "/NewUI/Menu@1080.png");
    EXPECT_EQ(bundle->pathForResourceOfTypeInDirectoryForLocalization("Localizable", "strings", "", "fr"),
              b + "/fr.lproj/Localizable.strings");
    // The bundle's own choice prefers the development localization, then any other.
    EXPECT_EQ(bundle->pathForResourceOfType("Localizable", "strings"), b + "/en.lproj/Localizable.strings");
    EXPECT_EQ(bundle->pathForResourceOfType("OnlyFrench", "strings"), b + "/fr.lproj/OnlyFrench.strings");
    // A localization asked for by name has no fallback: "de" finds nothing although en and fr both
    // have the file.
    EXPECT_EQ(bundle->pathForResourceOfTypeInDirectoryForLocalization("Localizable", "strings", "", "de"), "");

    EXPECT_EQ(bundle->pathForResourceOfType("../secret", "strings"), "");
    EXPECT_EQ(bundle->pathForResourceOfTypeInDirectory("secret", "strings", ".."), "");
    EXPECT_EQ(bundle->pathForResourceOfTypeInDirectoryForLocalization("secret", "strings", "", ".."), "");
    EXPECT_FALSE(pf::Bundle::bundleWithPath(b + "/Selection.aif"));
}
