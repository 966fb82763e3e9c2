#include "ui/lists/GXMenuView.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXSelectionLozengeLayer.h"

#include <cmath>

namespace {

struct ColumnDefaults {
    float width, leading, trailing;
};
// By alignment (left, centred, right), in the 1280 x 720 design.
constexpr ColumnDefaults kColumnDefaults[] = {{587, 80, 0}, {587, 0, 0}, {587, 15, 38}};

// Normalised lengths are kept as floats; back on the screen, single-precision noise is dropped
// so that whole design lengths stay whole.
double toWidth(float normalised) { return std::round(KRXNormToWidth(normalised) * 1024) / 1024; }

bool hasText(const GXTextControl* control) {
    return control && control->attributedString() && control->attributedString()->length() > 0;
}

}  // namespace

pf::Ref<GXMenuView> GXMenuView::menuViewWithListAlignment(int32_t listAlignment) {
    return pf::make<GXMenuView>(listAlignment);
}

GXMenuView::GXMenuView(int32_t listAlignment) : _listAlignment(listAlignment) {
    setAcceptsFocus(true);
    setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));
    const ColumnDefaults& d = kColumnDefaults[listAlignment >= 0 && listAlignment <= 2 ? listAlignment : 2];
    _listWidth = float(KRXNormFromWidth(d.width, 1));
    _listLeadingGap = float(KRXNormFromWidth(d.leading, 1));
    _listTrailingGap = float(KRXNormFromWidth(d.trailing, 1));

    _title = GXTextControl::textControl();
    addSubview(_title);
    _list = pf::make<GXListView>();
    _panel = pf::make<GXPanelControl>();
    _panel->setPanelMode(1);
    _panel->setAcceptsFocus(true);
    _panel->setAvoidsCursor(true);
    _panel->setControls({_list});
    // Backing under the scroller, lozenge above it: title, backing, scroller, cursor.
    addSubview(pf::Ref<GXControl>(_list->backingCursor()));
    _scroller = GXScrollControl::scrollControl();
    _scroller->setContent(_panel);
    _scroller->setFollowsFocus(false);
    addSubview(_scroller);
    addSubview(pf::Ref<GXControl>(_list->cursor()));
}

GXMenuView::~GXMenuView() = default;

std::string GXMenuView::title() const {
    return hasText(_title.get()) ? _title->attributedString()->string() : std::string();
}

void GXMenuView::setTitleWithAttributes(std::optional<std::string> title, pf::Value attributes) {
    if (attributes.isNull()) attributes = GXThemeInfo::sharedTheme()->menuTitleTextAttributes();
    _title->setTextWithAttributes(title.value_or(""), attributes);
    setNeedsLayout();
}

void GXMenuView::setTitleImageWithVerticalOffset(pf::Ref<KRXImage> image, float offset) {
    if (!_titleImage) {
        _titleImage = GXImageControl::imageControl();
        addSubview(_titleImage);
    }
    _titleImage->setImage(std::move(image));
    _titleImageVerticalOffset = offset;
    setNeedsLayout();
}

std::string GXMenuView::menuDescription() const {
    return hasText(_menuDescription.get()) ? _menuDescription->attributedString()->string() : std::string();
}

void GXMenuView::setMenuDescriptionWithAttributes(std::optional<std::string> text, pf::Value attributes) {
    if (!text) {
        if (_menuDescription) _menuDescription->removeFromSuperview();
        _menuDescription = nullptr;
        setNeedsLayout();
        return;
    }
    if (attributes.isNull())
        attributes = GXTextAttributesForFontStyle(20, 1, nullptr, _listAlignment == 1 ? 2 : 0, 1);
    if (!_menuDescription) {
        _menuDescription = GXTextControl::textControl();
        addSubview(_menuDescription);
    }
    _menuDescription->setTextWithAttributes(*text, attributes);
    setNeedsLayout();
}

pf::Rect GXMenuView::listFrame() const { return _scroller ? _scroller->frame() : pf::Rect(); }

void GXMenuView::setListFrame(const pf::Rect& frame) {
    if (_scroller) _scroller->setFrame(frame);
}

void GXMenuView::layoutSubcontrols() {
    const pf::Rect b = bounds();
    const double W = b.size.width, H = b.size.height;
    const double c = H / 720;
    const bool centred = _listAlignment == 1;
    const double spacer = std::floor(c * _verticalSpacer);
    const double w = toWidth(_listWidth), L = toWidth(_listLeadingGap),
                 T = toWidth(_listTrailingGap);
    double x = _listAlignment == 0 ? L : _listAlignment == 2 ? W - T - w : std::floor((W - (L + w + T)) / 2);
    auto centredX = [&](double width) { return centred ? std::floor((W - width) / 2) : std::floor(x + (w - width) / 2); };

    const bool hasImage = _titleImage && _titleImage->image();
    if (hasImage) {
        pf::Size i = _titleImage->image()->pixelBounds().size;
        _titleImage->setFrame(pf::Rect(centredX(i.width), H - i.height - std::floor(c * _titleImageVerticalOffset),
                                       i.width, i.height));
    }
    const bool titled = hasText(_title.get());
    if (titled) {
        double maxWidth = centred ? std::floor(W * 0.9) : std::floor(W * 0.48125);
        pf::Size s = _title->sizeThatFits(pf::Size(maxWidth, std::floor(GXThemeInfo::sharedTheme()->listIconHeight())));
        double y = std::floor(c * 621) + KRXNormToHeight(KRXNormFromHeight(25, 2));
        _title->setFrame(pf::Rect(centredX(s.width), y, s.width, s.height));
    }

    double top;
    if (_menuDescription) {
        pf::Size d = centred ? _menuDescription->sizeThatFits(pf::Size(std::floor(0.7 * W), frame().size.height))
                             : _menuDescription->sizeThatFits(pf::Size(w, frame().size.height));
        double dx = centred ? std::floor((W - d.width) / 2) : x;
        double base = hasImage ? _titleImage->frame().origin.y : _title->frame().origin.y;
        double dy = d.height > 0 ? base - d.height - spacer : base;
        _menuDescription->setFrame(pf::Rect(dx, dy, d.width, d.height));
        top = dy - GXScaleHeightToScreen(23) - spacer;
    } else if (titled) {
        top = _title->frame().origin.y - GXScaleHeightToScreen(23) + GXScaleHeightToScreen(11);
    } else if (hasImage) {
        top = _titleImage->frame().origin.y - GXScaleHeightToScreen(23) + GXScaleHeightToScreen(11);
    } else {
        top = H - GXScaleHeightToScreen(23);
    }
    top = std::ceil(top);

    GXBlueGlowSelectionLozengeLayer* cursor = _list->cursor();
    double gb = cursor ? cursor->bottomGlowHeight() : 0, gt = cursor ? cursor->topGlowHeight() : 0,
           ge = cursor ? cursor->edgeGlowWidth() : 0;
    double bottom = GXScaleHeightToScreen(23) + gb;
    _scroller->setFrame(pf::Rect(x + ge, bottom, w - 2 * ge, top - (gb + gt)).integral());
}
