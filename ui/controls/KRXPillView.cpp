/*
 * Turns a colour number into three badge pictures and keeps a styled title as the content of the
 * stretch view. Each setter returns early when nothing changes; otherwise it updates its part and
 * asks for layout. The title's text and colour are stored separately and joined in updateText, so
 * they can be set in either order.
 */
#include "ui/controls/KRXPillView.h"

#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"

namespace {

// Gives null when there is no bundle or no such picture; the caller passes that on as the contents
// of its part.
pf::Ref<KRXImage> styleImage(const char* format, const char* style) {
    auto bundle = primaryResourceBundle();
    if (!bundle) return nullptr;
    pf::URL url = urlForImageOfType(*bundle, pf::format(format, style), "png");
    return url.isNull() ? nullptr : KRXImage::imageWithURL(url);
}

}  // namespace

KRXPillView::KRXPillView() {
    // The field starts at -1, so 0 counts as a change and the first pictures get loaded.
    setColor(0);
    _titleColor = pf::Ref<PFColor>(GXColorWhite());
    setPadding(KRXNormFromWidth(5, kKRXReferenceResolution720));
}

KRXPillView::~KRXPillView() = default;

const char* KRXPillView::styleNameForColor(int32_t color) {
    static const char* const names[] = {"black_gradient", "blue_gradient", "gold_gradient", "grey_20w",
                                        "grey_80b", "light_blue_gradient", "orange_gradient", "red",
                                        "red_gradient", "turquoise_flat", "white_gradient", "yellow_gradient"};
    // Index 7 is "red" too, so 7, -5 and 12 all give the same pictures. color() still reports the
    // number that was set.
    if (color < 0 || color >= int32_t(std::size(names))) return "red";
    return names[color];
}

void KRXPillView::setColor(int32_t color) {
    if (color == _color) return;
    _color = color;
    const char* style = styleNameForColor(color);
    leftImageView()->setImageAsContents(styleImage("badge_%s_left", style));
    centerImageView()->setImageAsContents(styleImage("badge_%s_center", style));
    rightImageView()->setImageAsContents(styleImage("badge_%s_right", style));
    setNeedsLayout();
}

void KRXPillView::setPosition(int32_t position) {
    if (position == _position) return;
    _position = position;
    setNeedsLayout();
}

void KRXPillView::setTitle(const std::string& title) {
    // The check on the control lets a first empty title through, which would otherwise equal the
    // initial _title and create no text control.
    if (title == _title && _textControl) return;
    _title = title;
    if (!_textControl) {
        _textControl = GXTextControl::textControl();
        setContentView(_textControl);
    }
    updateText();
    setNeedsLayout();
}

void KRXPillView::setTitleColor(pf::Ref<PFColor> color) {
    // Null becomes white before the comparison, so passing null to a pill that is already white
    // changes nothing.
    if (!color) color = pf::Ref<PFColor>(GXColorWhite());
    if (_titleColor && _titleColor->isEqual(*color)) return;
    _titleColor = std::move(color);
    updateText();
    setNeedsLayout();
}

void KRXPillView::updateText() {
    // Does nothing before the first setTitle, which calls this after creating the control and so
    // picks up a colour set earlier.
    if (_textControl) _textControl->setTextWithAttributes(_title, GXTextAttributesForFontStyle(12, 2, _titleColor.get(), 2, 3));
}
