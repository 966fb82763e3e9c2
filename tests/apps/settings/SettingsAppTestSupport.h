#pragma once

#include "tests/support/shell/DemoBundle.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "media/images/GXImageManager.h"
#include "media/images/GXImageManagerInterface.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "apps/settings/SettingsStrings.h"
#include "ui/core/appliances/GXApplianceManagerInterface.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vtest {

// The Settings appliance's string table found as the appliance manager finds it.
class SettingsTableOnly final : public GXApplianceManagerInterface {
public:
    std::optional<std::string> localizedStringsFileNameForApplianceIdentifier(const std::string& key) override {
        if (key == kSETTINGSApplianceIdentifier) return std::string("Settings");
        return std::nullopt;
    }
};

// Settings views on the harness over a copy of the program's resources and string tables.
class SettingsViewTest : public UIHarnessTest {
protected:
    void SetUp() override {
        UIHarnessTest::SetUp();
        if (screenSize.width != 1280) useSize(int(screenSize.width), int(screenSize.height));
        std::string bundle = root().path() + "/Applications/Vimmera.app";
        layDemoBundle(bundle, false);
        (void)ui();
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
        GXApplianceManagerInterface::setShared(&_table);
    }
    void TearDown() override {
        if (_usesImageManager) {
            GXImageManagerInterface::setShared(nullptr);
            GXImageManager::_resetSharedManagersForTesting();
        }
        GXApplianceManagerInterface::setShared(nullptr);
        UIHarnessTest::TearDown();
    }

    // The control alone on a screen, in a frame of that size at the bottom left.
    void show(pf::Ref<GXControl> control, pf::Size size) {
        auto view = GXControl::control();
        view->setFrame({0, 0, 1920, 1080});
        control->setFrame({0, 0, size.width, size.height});
        if (control->acceptsFocus()) {
            view->setAcceptsFocus(true);
            view->setDefaultFocus(control.get());
        }
        view->addSubview(std::move(control));
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().settle();
    }

    // Pictures of the bundle reach image controls through the general-purpose image cache, as
    // they do once the program has started.
    void useImageManager() {
        _usesImageManager = true;
        GXImageManager::_resetSharedManagersForTesting();
        GXImageManager::installSharedInstances();
    }

    static pf::Ref<KRXImage> solidImage(int width, int height) {
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xff3366cc);
        return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
    }

    // Set by a fixture's constructor; the harness starts at that size.
    pf::Size screenSize{1280, 720};

private:
    SettingsTableOnly _table;
    bool _usesImageManager = false;
};

}  // namespace vtest
