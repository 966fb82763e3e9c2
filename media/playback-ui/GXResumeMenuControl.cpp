/*
 * Lays out a menu list over a blurred, dimmed picture, with an optional title and footnote. The
 * title and footnote controls are made on first use, and each change to them asks for a layout,
 * which places whatever exists by then. Focus starts on the list, and the play buttons act on its
 * selected entry.
 */
#include "media/playback-ui/GXResumeMenuControl.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/services/KRXImage.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListControl.h"

#include <cmath>

namespace {

constexpr double kBlurRadius = 9.0;
constexpr int kContentModeScaleAspectFit = 1;

}  // namespace

GXResumeMenuControl::GXResumeMenuControl()
    : _resumeMenu(pf::make<GXListControl>()), _blurControl(pf::make<GXImageControl>()) {
    _blurControl->setContentMode(kContentModeScaleAspectFit);
    _blurControl->setBackgroundColor(pf::Ref<PFColor>(blurControlBackgroundColor()));
    // The dimming sits inside the blur control and resizes with it through the mask, so
    // layoutSubcontrols need not place it.
    auto dimming = pf::make<GXControl>();
    dimming->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
    dimming->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 0.3));
    _blurControl->addSubview(dimming);
    // The picture is added before the list so that it lies behind it.
    addSubview(_blurControl);
    addSubview(_resumeMenu);
    setAcceptsFocus(true);
    setDefaultFocus(_resumeMenu.get());
}

GXResumeMenuControl::~GXResumeMenuControl() = default;

PFColor* GXResumeMenuControl::blurControlBackgroundColor() { return GXColorBlack(); }

// The first call creates the control, even for an empty string; from then on title() returns a
// value and the layout makes room for the title.
void GXResumeMenuControl::setTitle(const std::string& title) {
    if (!_title) {
        _title = pf::make<GXTextControl>();
        addSubview(_title);
    }
    _title->setTextWithAttributes(title, GXThemeInfo::sharedTheme()->menuTitleTextAttributes());
    setNeedsLayout();
}

std::optional<std::string> GXResumeMenuControl::title() const {
    return _title ? std::optional<std::string>(_title->text()) : std::nullopt;
}

void GXResumeMenuControl::setFootnote(const std::string& footnote) {
    if (!_footnote) {
        _footnote = pf::make<GXTextControl>();
        addSubview(_footnote);
    }
    _footnote->setTextWithAttributes(footnote, GXTextAttributesForFontStyle(18, 1, GXColorGray50(), 2, 3));
    setNeedsLayout();
}

std::optional<std::string> GXResumeMenuControl::footnote() const {
    return _footnote ? std::optional<std::string>(_footnote->text()) : std::nullopt;
}

// The picture goes straight into the layer's contents, and the filter list is replaced on each
// call, so blurs don't pile up.
void GXResumeMenuControl::setImage(pf::Ref<pf::Image> image) {
    auto blur = pf::LayerFilter::filterWithType(pf::LayerFilter::kGaussianBlur, "blur");
    blur->setValueForKey(kBlurRadius, "inputRadius");
    _blurControl->layer()->setFilters(pf::Value::array({pf::Value(pf::Ref<pf::Object>(blur))}));
    _blurControl->layer()->setContents(std::move(image));
}

void GXResumeMenuControl::setBlurOversizeFactor(float factor) {
    _blurOversizeFactor = factor;
    setNeedsLayout();
}

// The base class gets the event first, and only what it leaves unhandled is checked for play. With
// no selected entry the event stays unhandled; a selected entry without a handler still consumes
// it.
bool GXResumeMenuControl::gxEventAction(GXEvent& event) {
    if (GXControl::gxEventAction(event)) return true;
    const int32_t action = event.remoteAction();
    if (action != kGXRemotePlayPauseButton && action != kGXRemotePlay) return false;
    // Play picks the highlighted entry, as select does.
    GXControl* selected = _resumeMenu->selectedObject();
    if (!selected) return false;
    if (pf::IRef<GXSelectionHandler> handler = selected->selectionHandler()) handler->handleSelectionForControl(*selected);
    return true;
}

// List and title are centred as one block. With H 1000, a list 400 high starts at 300; a title 60
// high moves it to 270 and takes 670 to 730 itself, so the block still centres on 500.
void GXResumeMenuControl::layoutSubcontrols() {
    const pf::Rect b = bounds();
    const double W = b.size.width, H = b.size.height;
    // The list is asked for its height with 40% of the screen height as the maximum.
    const double c = _resumeMenu->listHeightToMaximum(float(H * 0.4));
    double d = (H - c) * 0.5;
    const double e = W * 0.8;
    if (_title) {
        const pf::Size size = _title->sizeThatFits(_title->frame().size);
        d -= size.height * 0.5;
        _title->setFrame(pf::Rect((W - e) * 0.5, c + d, e, size.height).integral());
    }
    _resumeMenu->setFrame(pf::Rect((W - W * 0.4) * 0.5, d, W * 0.4, c).integral());
    // The footnote has a fixed place at a tenth of the height and doesn't shift the list or title.
    if (_footnote) {
        const pf::Size size = _footnote->sizeThatFits(_footnote->frame().size);
        const double width = std::floor(e);
        _footnote->setFrame(
            pf::Rect(std::floor((W - width) * 0.5), std::floor(b.origin.y + H * 0.1), width, size.height).integral());
    }
    // The picture is scaled about the centre: factor 1.1 on a width of 1920 gives 2112 starting at
    // -96, so 96 points hang over each side. A factor of 1 matches the bounds exactly.
    const double k = _blurOversizeFactor;
    _blurControl->setFrame(pf::Rect((W - W * k) * 0.5, (H - H * k) * 0.5, W * k, H * k));
}
