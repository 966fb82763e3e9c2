/*
 * Gives artwork tests plain pictures, an image proxy that answers from maps, and a screen to put
 * controls on. A test fills a TestProxy's ids and images, passes it to a control through asProxy()
 * and adds the control with show(); afterwards it can read from the proxy which sizes were
 * requested or cancelled.
 */
#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"

#include <map>
#include <string>
#include <vector>

namespace vtest {

inline pf::Ref<KRXImage> solidImage(int width, int height, uint32_t argb = 0xff2288cc) {
    std::vector<uint32_t> pixels(size_t(width) * height, argb);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

// Artwork of a test by size code: ids per code, pictures at hand per id; records what it is asked.
class TestProxy final : public pf::Object, public GXImageProxy {
public:
    std::map<GXImageSize, std::string> ids;
    std::map<std::string, pf::Ref<KRXImage>> images;
    pf::Ref<KRXImage> defaultImage;
    // Mutable because imageForImageSize() is const and still has to record its calls.
    mutable std::vector<GXImageSize> imageRequests;
    std::vector<GXImageSize> cancels;

    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override {
        auto it = ids.find(size);
        return it == ids.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize size) const override {
        // Recorded before the lookup, so requests that find nothing count too.
        imageRequests.push_back(size);
        auto id = imageIDForImageSize(size);
        // Null can mean two things: the size has no id, or its id has no picture yet. The second
        // lets a test hold a control in its loading state.
        if (!id) return nullptr;
        auto it = images.find(*id);
        return it == images.end() ? nullptr : it->second;
    }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return defaultImage; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    // Only notes the value as passed; the maps stay as they are, so later requests still succeed.
    void cancelImageRequestsForImageSizes(GXImageSize sizes) override { cancels.push_back(sizes); }
    pf::Ref<pf::Object> object() const override { return nullptr; }
};

inline pf::IRef<GXImageProxy> asProxy(const pf::Ref<TestProxy>& proxy) { return pf::IRef<GXImageProxy>(proxy); }

// A screen the tests add their controls to, laid out as they come.
class ArtworkScreen : public UIHarnessTest {
protected:
    // The first call creates the view and pushes its screen; later calls add to the same view. The
    // control is laid out before returning, so a test can read its frames at once.
    void show(const pf::Ref<GXControl>& control) {
        if (!view) {
            view = GXControl::control();
            view->setFrame({0, 0, 1280, 720});
            auto screen = pf::make<GXViewController>();
            screen->setView(view);
            ui().pushController(screen);
        }
        view->addSubview(control);
        control->layoutIfNeeded();
    }
    pf::Ref<GXControl> view;
};

}  // namespace vtest
