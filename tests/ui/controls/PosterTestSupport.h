#pragma once

#include "media/images/GXImageManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "VimmeraBuildPaths.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace vtest {

// A picture whose rows run from `top` (first row) to `bottom` colours, so that flips show.
inline pf::Ref<KRXImage> banded(int width, int height, uint32_t top = 0xffffffff, uint32_t bottom = 0xff2060a0) {
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = y < height / 2 ? top : bottom;
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

// Screens of posters: the project's placeholder pictures as the bundle's, the real image cache in
// the test's box root, and one view the posters are added to.
class PosterScreen : public UIHarnessTest {
protected:
    void SetUp() override {
        // The project's placeholder pictures beside the harness's sounds in its bundle.
        std::string bundle = root().path() + "/Applications/Vimmera.app";
        std::filesystem::create_directories(bundle);
        std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle + "/NewUI");
        (void)ui();
        GXThemeInfo::sharedTheme()->purgeCache();
        manager = GXImageManager::create(root().path() + "/Caches/Images", false, 50, GXImageManager::kNoCountLimit,
                                         1, 5, false);
        GXImageManagerInterface::setShared(manager.get());
        view = GXControl::control();
        view->setAcceptsFocus(true);
        view->setFrame({0, 0, GXScaleWidthToScreen(1280), GXScaleHeightToScreen(720)});
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
    }
    void TearDown() override {
        GXImageManagerInterface::setShared(nullptr);
        UIHarnessTest::TearDown();
    }

    void show(const pf::Ref<GXControl>& control) {
        view->addSubview(control);
        control->layoutIfNeeded();
    }
    // The worker's step and its completion on this thread.
    void finishTask(GXPosterControl& poster) {
        for (int i = 0; i < 5000 && poster.imageTask(); ++i) {
            ui().runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(poster.imageTask(), nullptr);
        poster.layoutIfNeeded();
    }
    // Waits for the cache's queued write of a name.
    void waitForCached(const std::string& name) {
        for (int i = 0; i < 3000 && !manager->imageNamed(name); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    pf::Ref<GXImageManager> manager;
    pf::Ref<GXControl> view;
};

}  // namespace vtest
