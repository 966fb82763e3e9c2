#include "ui/core/foundation/BundleGXAdditions.h"

#include "platform/foundation/Bundle.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "tests/ui/doubles/ResourceBundleFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(BundleGXAdditions, ImagesPreferTheDisplayVariantInNewUIThenTheTopLevel) {
    ResourceBundleFixture fixture;
    FakeSettingsFacade facade;
    auto bundle = primaryResourceBundle();
    std::string b = fixture.bundlePath();
    const char* files[] = {"NewUI/Menu@1080.png", "NewUI/Menu.png", "Menu@1080.png", "Menu.png"};
    for (const char* file : files) fixture.write(file, "png");
    // Each file in turn is the best one left.
    for (const char* file : files) {
        EXPECT_EQ(pathForImageOfType(*bundle, "Menu", "png"), b + "/" + file);
        std::filesystem::remove(b + "/" + file);
    }
    EXPECT_EQ(pathForImageOfType(*bundle, "Menu", "png"), "");

    facade.displayHeight = "720";
    fixture.write("NewUI/Icons/Star@1080.png", "png");
    fixture.write("NewUI/Icons/Star.png", "png");
    EXPECT_EQ(pathForImageOfTypeInDirectory(*bundle, "Star", "png", "Icons"), b + "/NewUI/Icons/Star.png");

    fixture.write("Theme.plist", "<plist/>");
    EXPECT_EQ(pathForPropertyListWithName(*bundle, "Theme"), b + "/Theme.plist");
    fixture.write("NewUI/Theme.plist", "<plist/>");
    EXPECT_EQ(pathForPropertyListWithName(*bundle, "Theme"), b + "/NewUI/Theme.plist");
}
