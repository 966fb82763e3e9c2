/*
 * Checks how resources are looked up in the primary bundle, and how internal builds record images
 * that are found outside NewUI. Each test sets up a temporary bundle and fake settings first,
 * writes files into the bundle, and then asks for them by name; what a lookup returns follows the
 * files present at that moment.
 */
#include "ui/core/foundation/BundleGXAdditions.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/prefs/PreferenceStore.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/ui/doubles/ResourceBundleFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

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
    {
        LogCapture log{kKRXSystemLog};
        EXPECT_TRUE(urlForImageOfType(*bundle, "Menu", "png").isNull());
        EXPECT_TRUE(log.contains(3, kKRXSystemLog, "ERROR: Failed to get path for Menu.png"));
    }

    // At another display height the @1080 file no longer matches, so the plain Star.png is chosen
    // although both exist.
    facade.displayHeight = "720";
    fixture.write("NewUI/Icons/Star@1080.png", "png");
    fixture.write("NewUI/Icons/Star.png", "png");
    EXPECT_EQ(pathForImageOfTypeInDirectory(*bundle, "Star", "png", "Icons"), b + "/NewUI/Icons/Star.png");
    fixture.write("NewUI/Menu.png", "png");
    EXPECT_EQ(urlForImageOfType(*bundle, "Menu", "png").path(), b + "/NewUI/Menu.png");

    fixture.write("Theme.plist", "<plist/>");
    EXPECT_EQ(pathForPropertyListWithName(*bundle, "Theme"), b + "/Theme.plist");
    // The top-level list was returned a moment ago; the NewUI one takes over as soon as it exists,
    // so an earlier answer must not be kept.
    fixture.write("NewUI/Theme.plist", "<plist/>");
    EXPECT_EQ(pathForPropertyListWithName(*bundle, "Theme"), b + "/NewUI/Theme.plist");
}

TEST(BundleGXAdditions, InternalBuildsRecordImagesFoundOutsideNewUI) {
    ResourceBundleFixture fixture;
    FakeSettingsFacade facade;
    facade.internalBuild = true;
    // Recording needs this preference as well as an internal build here, and both are set before
    // the first lookup.
    pf::PreferenceStore::sharedInstance()->setAppValue("NewUIOldAssetLogging", pf::Value(true), "com.zelto.dorvane");
    auto bundle = primaryResourceBundle();
    fixture.write("NewUI/Fresh.png", "png");
    fixture.write("Icons/Old.png", "png");
    EXPECT_NE(pathForImageOfType(*bundle, "Fresh", "png"), "");            // found in NewUI: not recorded
    EXPECT_NE(pathForImageOfTypeInDirectory(*bundle, "Old", "png", "Icons"), "");
    EXPECT_NE(pathForImageOfTypeInDirectory(*bundle, "Old", "png", "Icons"), "");  // recorded once

    std::string folder = ourApplicationSupportPath() + "/NewUI";
    pf::Value record;
    // The record is written in the background, so this polls for about a second at least. A folder
    // that does not exist yet or a file that cannot be read leaves the record null and the loop
    // goes on; if time runs out, the comparison below fails.
    for (int i = 0; i < 500 && record.isNull(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        auto names = pf::contentsOfDirectory(folder);
        if (names && names->size() == 1) record = pf::propertyListWithContentsOfFile(folder + "/" + (*names)[0]);
    }
    EXPECT_EQ(record, pf::Value::array({"(Old,png,Icons)"}));
}
