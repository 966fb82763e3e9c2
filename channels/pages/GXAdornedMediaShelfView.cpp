/*
 * Arranges a media shelf with optional text, pictures and a button around it. The setters swap
 * single parts in and out through replace, which asks for a new layout when something changed.
 * layoutSubcontrols then places whatever parts are set, measuring y upward from the lower edge.
 * Loading and display calls go straight to the shelf.
 */
#include "channels/pages/GXAdornedMediaShelfView.h"

#include "channels/pages/KRXPageViewLayout.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXImageHeaderViewButton.h"
#include "ui/lists/GXMediaShelfView.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {


// A control whose image is not there yet counts as zero by zero, so layout gives it an empty frame
// instead of failing.
pf::Size pixelSize(const GXImageControl& control) {
    return control.image() ? control.image()->pixelBounds().size : pf::Size{};
}

}  // namespace

GXAdornedMediaShelfView::GXAdornedMediaShelfView() {
    setAcceptsFocus(true);
    setHasFocusScrollPriority(true);
}

// Defined here because the header only forward declares the classes its references hold.
GXAdornedMediaShelfView::~GXAdornedMediaShelfView() = default;

// Layout is requested only when KRXReplaceSubview reports a change. Setters with follow-up work,
// such as setMediaShelf, hang it on the returned value.
template <typename T> bool GXAdornedMediaShelfView::replace(pf::Ref<T>& slot, pf::Ref<T> control) {
    if (!KRXReplaceSubview(*this, slot, std::move(control))) return false;
    setNeedsLayout();
    return true;
}

// The setters may run in any order, so the picture is moved to index 0 to stay behind parts that
// were added earlier. Clearing it skips that step.
void GXAdornedMediaShelfView::setBackgroundImage(pf::Ref<GXImageControl> image) {
    if (replace(_backgroundImage, std::move(image)) && _backgroundImage) insertSubviewAtIndex(_backgroundImage, 0);
}

void GXAdornedMediaShelfView::setSlug(pf::Ref<GXTextControl> slug) { replace(_slug, std::move(slug)); }
void GXAdornedMediaShelfView::setTitle(pf::Ref<GXTextControl> title) { replace(_title, std::move(title)); }
void GXAdornedMediaShelfView::setTitleImage(pf::Ref<GXImageControl> image) { replace(_titleImage, std::move(image)); }
void GXAdornedMediaShelfView::setSubtitle(pf::Ref<GXTextControl> subtitle) { replace(_subtitle, std::move(subtitle)); }
void GXAdornedMediaShelfView::setLogoImage(pf::Ref<GXImageControl> image) { replace(_logoImage, std::move(image)); }
void GXAdornedMediaShelfView::setActionButton(pf::Ref<KRXImageHeaderViewButton> button) {
    replace(_actionButton, std::move(button));
}

// Default focus follows the shelf. Clearing the shelf passes null, so no pointer to the old one
// stays behind as the default.
void GXAdornedMediaShelfView::setMediaShelf(pf::Ref<GXMediaShelfView> shelf) {
    if (replace(_mediaShelf, std::move(shelf))) setDefaultFocus(_mediaShelf.get());
}

void GXAdornedMediaShelfView::loadWithCompletionBlock(CompletionBlock completion) {
    if (_mediaShelf) {
        // The completion is moved away here, so the return must follow: the call below would
        // otherwise test an emptied function.
        _mediaShelf->loadWithCompletionBlock(std::move(completion));
        return;
    }
    // A container waits for every cell's completion before it shows the row.
    if (completion) completion(this);
}

void GXAdornedMediaShelfView::cancelContainerViewLoad() {
    if (_mediaShelf) _mediaShelf->cancelContainerViewLoad();
}

void GXAdornedMediaShelfView::setReadyToDisplay() {
    if (_mediaShelf) _mediaShelf->setReadyToDisplay();
}

void GXAdornedMediaShelfView::setIgnoreLoadAndDisplayOnDemand() {
    if (_mediaShelf) _mediaShelf->setIgnoreLoadAndDisplayOnDemand();
}

void GXAdornedMediaShelfView::setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool disable) {
    if (_mediaShelf) _mediaShelf->setIgnoreLoadAndDisplayOnDemandDisableAnimations(disable);
}

void GXAdornedMediaShelfView::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    // Leaves the frames as they are until the view has a real size.
    if (size.width == 0 || size.height == 0) return;
    const double H = std::round(size.height), W = size.width;
    const double left = KRXPageNormWidth(95), limit = KRXPageNormWidth(590);

    if (_backgroundImage) {
        pf::Size pixels = pixelSize(*_backgroundImage);
        _backgroundImage->setFrame({0, 0, std::min(W, pixels.width), pixels.height});
    }
    if (_mediaShelf) {
        pf::Size fitted = _mediaShelf->sizeThatFits(size);
        _mediaShelf->setFrame({0, KRXPageNormHeight(10), fitted.width, fitted.height});
    }
    // The top edge for the next part of the text column, which is filled downward. If the norm
    // functions returned their arguments unchanged and H were 400, a slug would sit at 329 and
    // leave the cursor at 317. A title 40 high would then sit at 277 and leave 268, and a subtitle
    // 30 high would sit at 238 and leave 217.
    double cursor;
    if (_slug) {
        pf::Size measured = _slug->renderedSizeWithMaxSizeMaxLinesMinWidth({limit, KRXPageNormHeight(118)}, 1, limit);
        const double bottom = H - KRXPageNormHeight(71);
        _slug->setFrame({left, bottom, std::min(measured.width, limit), measured.height});
        cursor = bottom - KRXPageNormHeight(12);
    } else {
        // Without a slug the column starts nearer the top, with a larger margin for a title
        // picture than for text.
        cursor = H - KRXPageNormHeight(_titleImage ? 65 : 34);
    }
    // The picture wins over the title text: when both are set, the text gets no new frame.
    if (_titleImage) {
        pf::Size pixels = pixelSize(*_titleImage);
        const double height = std::min(pixels.height, KRXPageNormHeight(150));
        _titleImage->setFrame({left, cursor - pixels.height, std::min(pixels.width, limit), height});
        cursor -= height + KRXPageNormHeight(24);
    } else if (_title) {
        pf::Size measured = _title->renderedSizeWithMaxSizeMaxLinesMinWidth({limit, KRXPageNormHeight(118)}, 3, limit);
        _title->setFrame({left, cursor - measured.height, std::min(measured.width, limit), measured.height});
        cursor -= measured.height + KRXPageNormHeight(9);
    }
    if (_subtitle) {
        pf::Size measured = _subtitle->renderedSizeWithMaxSizeMaxLinesMinWidth({limit, KRXPageNormHeight(80)}, 3, limit);
        _subtitle->setFrame({left, cursor - measured.height, std::min(measured.width, limit), measured.height});
        cursor -= measured.height + KRXPageNormHeight(21);
    }
    if (_actionButton) {
        pf::Size fitted = _actionButton->sizeThatFits({limit, KRXPageNormHeight(64)});
        // The button is at least 318 normalized units wide: a fitted width of 250 becomes 318,
        // while 400 stays 400.
        const double width = std::max(fitted.width, KRXPageNormWidth(318));
        _actionButton->setFrame({left, cursor - fitted.height, width, fitted.height});
    }
    if (_logoImage) {
        pf::Size logo = pixelSize(*_logoImage);
        // Placed from the right and top edges, independent of the text column's cursor.
        _logoImage->setFrame({W - KRXPageNormWidth(50) - logo.width, H - KRXPageNormHeight(34) - logo.height, logo.width, logo.height});
    }
}

// Lists the shelf's controls first, then the adornments that are set. The title text is listed
// even when a title picture is shown in its place.
pf::KeyValueArray<GXControl> GXAdornedMediaShelfView::accessibilityControls() const {
    auto controls = std::make_shared<std::vector<pf::Ref<GXControl>>>();
    if (_mediaShelf) {
        auto shelf = _mediaShelf->accessibilityControls();
        for (int32_t i = 0; i < shelf.count(); ++i)
            if (auto* control = shelf.objectAtIndex(i)) controls->emplace_back(control);
    }
    for (GXControl* part : std::initializer_list<GXControl*>{_slug.get(), _title.get(), _subtitle.get(), _logoImage.get(),
                                                            _actionButton.get()})
        if (part) controls->emplace_back(part);
    // The three functions share one list that holds references, so the result stays usable after a
    // part is replaced. It is a snapshot and does not pick up later changes. An unknown control
    // gives -1.
    return pf::KeyValueArray<GXControl>(
        [controls] { return int32_t(controls->size()); },
        [controls](int32_t index) { return (*controls)[size_t(index)].get(); },
        [controls](const GXControl* control) {
            for (size_t i = 0; i < controls->size(); ++i)
                if ((*controls)[i].get() == control) return int32_t(i);
            return int32_t(-1);
        });
}
