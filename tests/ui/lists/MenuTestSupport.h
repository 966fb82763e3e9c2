#pragma once

#include "platform/services/KRXImage.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace vtest {

// A screen for menu rows and views: pictures of known sizes written into the harness's bundle
// under the names the theme and the rows load, and a view the controls go into. The first
// control that accepts focus takes it; `other` is there to take it away.
class MenuScreen : public UIHarnessTest {
protected:
    std::string bundlePath() const { return root().path() + "/Applications/Vimmera.app"; }

    // A picture `name` of that many pixels, found by every later lookup.
    void writePicture(const std::string& name, int width, int height) {
        ui();
        std::string folder = bundlePath() + "/NewUI";
        std::filesystem::create_directories(folder);
        pf::Bytes png = markedPNG(width, height);
        std::ofstream(folder + "/" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        GXThemeInfo::sharedTheme()->purgeCache();
    }
    // A strings table of the bundle, read by the next lookups.
    void writeStrings(const std::string& table, const std::string& content) {
        ui();
        std::ofstream(bundlePath() + "/" + table + ".strings") << content;
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundlePath());
    }

    void show(const pf::Ref<GXControl>& control, const pf::Rect& frame) {
        if (!view) {
            view = GXControl::control();
            view->setAcceptsFocus(true);
            view->setFrame({0, 0, 1280 * scale(), 720 * scale()});
            other = GXControl::control();
            other->setAcceptsFocus(true);
            other->setFrame({0, 0, 10, 10});
            auto screen = pf::make<GXViewController>();
            screen->setView(view);
            ui().pushController(screen);
        }
        control->setFrame(frame);
        view->insertSubviewAtIndex(control, 0);
        if (!other->superview()) view->addSubview(other);
        view->setFocusedControl(control.get());
        ui().settle();
        control->layoutIfNeeded();
    }
    void unfocus() {
        view->setFocusedControl(other.get());
        ui().settle();
    }
    double scale() const { return _lines / 720.0; }
    void useLines(int lines) {
        _lines = lines;
        if (lines == 1080) useSize(1920, 1080);
    }

    pf::Ref<GXControl> view;
    pf::Ref<GXControl> other;

private:
    int _lines = 720;
};

}  // namespace vtest
