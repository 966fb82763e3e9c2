#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/services/KRXImage.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXControl;
class GXGridView;
class KRXImage;
class KRXFeedElement;

// Makes the views of a channel page's photo batches: the batch view (a block of photos with a
// description line) and the comment-count badge of a photo. The cloud photo feature, which owns
// their look and does not link the channel screens, installs its maker with setShared(); while
// none is installed a page shows no photo batch and its photos no comment badge.
class KRXPhotoBatchViewsInterface {
public:
    virtual ~KRXPhotoBatchViewsInterface() = default;

    // Asked per item: the size of its largest picture, in pixels.
    using PhotoSizeHandler = std::function<pf::Size(KRXFeedElement& item)>;
    // Asked per item: its control; null when none can be made.
    using PhotoControlHandler = std::function<pf::Ref<GXControl>(KRXFeedElement& item)>;
    struct Description {
        std::optional<std::string> title, boldTitle, dimmedTitle;
    };

    // The batch over these items, with its description view (anchored at its lower left corner,
    // fading its opacity in 0.2 s).
    virtual pf::Ref<GXControl> photoBatchView(PhotoSizeHandler sizeHandler, PhotoControlHandler controlHandler,
                                              std::vector<pf::Ref<KRXFeedElement>> items,
                                              const Description& description) = 0;
    // A comment-count badge of style 0; the comment style when given.
    virtual pf::Ref<GXControl> commentCountBadge(std::optional<int32_t> commentStyle) = 0;

    // The media browser's view: a header over a grid of the page's photos. The operations below
    // take the view this maker made; a view the maker did not make is left alone.
    struct BrowserHeader {
        std::optional<std::string> title, subtitle;
        uint64_t count = 0;
        pf::Ref<KRXImage> icon;
        // Controls this maker made with bannerButton().
        std::vector<pf::Ref<GXControl>> buttons;
    };
    virtual pf::Ref<GXControl> browserView() { return nullptr; }
    // Whether the view's grid was set up; then browserGrid() answers it.
    virtual GXGridView* browserGrid(GXControl& view) {
        (void)view;
        return nullptr;
    }
    virtual void configureBrowserGrid(GXControl& view) { (void)view; }
    virtual void focusBrowserGridAtIndex(GXControl& view, int32_t index) {
        (void)view;
        (void)index;
    }
    virtual void setBrowserHeader(GXControl& view, const BrowserHeader& header) {
        (void)view;
        (void)header;
    }
    virtual void setBrowserHeaderButtons(GXControl& view, const std::vector<pf::Ref<GXControl>>& buttons) {
        (void)view;
        (void)buttons;
    }
    virtual void setBrowserHeaderAcceptsFocus(GXControl& view, bool accepts) {
        (void)view;
        (void)accepts;
    }
    // A button of the header's banner: its text over a picture for each focus state.
    virtual pf::Ref<GXControl> bannerButton(const std::optional<std::string>& text, pf::Ref<KRXImage> focusedImage,
                                            pf::Ref<KRXImage> unfocusedImage) {
        (void)text;
        (void)focusedImage;
        (void)unfocusedImage;
        return nullptr;
    }

    static KRXPhotoBatchViewsInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXPhotoBatchViewsInterface* maker) { sharedSlot().store(maker, std::memory_order_release); }

private:
    static std::atomic<KRXPhotoBatchViewsInterface*>& sharedSlot() {
        static std::atomic<KRXPhotoBatchViewsInterface*> slot{nullptr};
        return slot;
    }
};
