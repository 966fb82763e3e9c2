/*
 * Replaces the photo feature's views with plain controls and keeps the arguments for the test to
 * inspect. Batch handlers, items and description hold the latest call only, while badge styles and
 * focus requests accumulate. The browser part has an order: browserView makes the view,
 * configureBrowserGrid gives it a grid, and only then does browserGrid answer one. Nothing here
 * registers the object, so the test has to pass it to setShared.
 */
#pragma once

#include "channels/screens/KRXPhotoBatchViewsInterface.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXGridView.h"

#include <optional>
#include <vector>

namespace vtest {

// Stands in for the photo feature's batch views: keeps what the makers gave it and answers
// plain controls.
class RecordingPhotoBatchViews final : public KRXPhotoBatchViewsInterface {
public:
    pf::Ref<GXControl> photoBatchView(PhotoSizeHandler size, PhotoControlHandler control,
                                      std::vector<pf::Ref<KRXFeedElement>> batchItems,
                                      const Description& batchDescription) override {
        // The handlers are kept so that a test can call them itself, as a real view would.
        sizeHandler = std::move(size);
        controlHandler = std::move(control);
        items = std::move(batchItems);
        description = batchDescription;
        made = pf::make<GXControl>();
        return made;
    }
    // A missing style is recorded too, so the vector's size is the number of badges asked for.
    pf::Ref<GXControl> commentCountBadge(std::optional<int32_t> commentStyle) override {
        badgeStyles.push_back(commentStyle);
        return pf::make<GXControl>();
    }

    // The media browser: a plain view whose grid is made when set up; the header's state and the
    // focus requests are kept.
    pf::Ref<GXControl> browserView() override {
        browser = pf::make<GXControl>();
        // A new browser starts without a grid, so one left from an earlier browser is not answered
        // for it.
        grid = nullptr;
        return browser;
    }
    GXGridView* browserGrid(GXControl& view) override { return &view == browser.get() ? grid.get() : nullptr; }
    void configureBrowserGrid(GXControl& view) override {
        // Counts calls for other views as well, though only the current browser gets a grid; a
        // repeated call replaces that grid.
        ++gridConfigurations;
        if (&view == browser.get()) grid = pf::make<GXGridView>();
    }
    void focusBrowserGridAtIndex(GXControl&, int32_t index) override { focused.push_back(index); }
    void setBrowserHeader(GXControl&, const BrowserHeader& given) override { header = given; }
    // Replaces the buttons alone and leaves the rest of the last header in place.
    void setBrowserHeaderButtons(GXControl&, const std::vector<pf::Ref<GXControl>>& buttons) override {
        header.buttons = buttons;
    }
    void setBrowserHeaderAcceptsFocus(GXControl&, bool accepts) override { headerAcceptsFocus = accepts; }
    pf::Ref<GXControl> bannerButton(const std::optional<std::string>& text, pf::Ref<KRXImage>, pf::Ref<KRXImage>) override {
        auto button = pf::make<GXControl>();
        button->setIdentifier(text.value_or(""));
        return button;
    }

    pf::Ref<GXControl> browser;
    pf::Ref<GXGridView> grid;
    int gridConfigurations = 0;
    std::vector<int32_t> focused;
    BrowserHeader header;
    // Empty until the setter is called, which tells "never told" from "told false".
    std::optional<bool> headerAcceptsFocus;

    PhotoSizeHandler sizeHandler;
    PhotoControlHandler controlHandler;
    std::vector<pf::Ref<KRXFeedElement>> items;
    Description description;
    pf::Ref<GXControl> made;
    std::vector<std::optional<int32_t>> badgeStyles;
};

}  // namespace vtest
