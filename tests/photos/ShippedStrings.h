#pragma once

#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "VimmeraBuildPaths.h"

#include <filesystem>
#include <string>

// A screen test that reads the shipped English texts instead of the keys, so that a format's
// numbers can be checked. The texts go again when the test ends.
class ShippedStringsTest : public vtest::UIHarnessTest {
protected:
    void loadShippedStrings() {
        ui();
        _bundle = root().path() + "/Applications/Vimmera.app";
        std::filesystem::copy_file(VIMMERA_SOURCE_RESOURCES "/strings/en.lproj/Localizable.strings",
                                   _bundle + "/Localizable.strings", std::filesystem::copy_options::overwrite_existing);
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(_bundle);
    }
    void TearDown() override {
        if (!_bundle.empty()) {
            std::filesystem::remove(_bundle + "/Localizable.strings");
            GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(_bundle);
        }
        vtest::UIHarnessTest::TearDown();
    }

private:
    std::string _bundle;
};
