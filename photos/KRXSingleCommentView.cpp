/*
 * Measures and builds the controls of one comment: the footer at the bottom, the text above it and
 * an optional divider along the top edge. The setters just store attributed strings; sizeThatFits
 * adds up their heights and layoutSubcontrols turns them into controls. Since the controls are not
 * rebuilt once they exist, strings have to be set before the first layout with a real size.
 */
#include "photos/KRXSingleCommentView.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

namespace {

// The space below the footer, and above the text when a divider runs along the top.
double commentSpacing() { return GXScaleHeightToScreen(6); }

// An empty string gives null, which later means no control and no height. A null alignment leaves
// the one in the theme's attributes.
pf::Ref<pf::AttributedString> attributed(const std::string& string, pf::Value attributes, int* alignment) {
    if (string.empty()) return nullptr;
    if (alignment) attributes.setObjectForKey(pf::Value(GXTextAlignmentToPFText(*alignment)), GXTextAlignmentKey);
    return pf::AttributedString::withString(string, std::move(attributes));
}

double heightIn(const pf::AttributedString* string, pf::Size box) {
    return string ? typographicBoundsWithConstraint(*string, box).height : 0;
}

}  // namespace

KRXSingleCommentView::KRXSingleCommentView()
    : _horizontalMargin(KRXNormFromWidth(30, kKRXReferenceResolution720)) {}

KRXSingleCommentView::~KRXSingleCommentView() = default;

// Takes the text with its own attributes, whereas the string setters apply the theme's.
void KRXSingleCommentView::setText(pf::Ref<pf::AttributedString> text) { _text = std::move(text); }

void KRXSingleCommentView::setFooter(pf::Ref<pf::AttributedString> footer) { _footer = std::move(footer); }

void KRXSingleCommentView::setTextString(const std::string& string) {
    _text = attributed(string, GXThemeInfo::sharedTheme()->metadataSummaryFieldAttributes(), nullptr);
}

void KRXSingleCommentView::setTextStringAlignment(const std::string& string, int alignment) {
    _text = attributed(string, GXThemeInfo::sharedTheme()->metadataSummaryFieldAttributes(), &alignment);
}

// An empty string clears the footer, and the text then starts right above the bottom spacing.
void KRXSingleCommentView::setFooterString(const std::string& string) {
    _footer = attributed(string, GXThemeInfo::sharedTheme()->photoCommentFooterAttributes(), nullptr);
}

void KRXSingleCommentView::setFooterStringAlignment(const std::string& string, int alignment) {
    _footer = attributed(string, GXThemeInfo::sharedTheme()->photoCommentFooterAttributes(), &alignment);
}

double KRXSingleCommentView::spacingTotal() const { return commentSpacing() * (_showsDivider ? 2 : 1); }

pf::Size KRXSingleCommentView::sizeThatFits(pf::Size proposed) const {
    const pf::Size box{proposed.width - 2 * KRXNormToWidth(_horizontalMargin), proposed.height};
    // The width is returned as proposed, margins included. Text and footer are each measured
    // against the whole proposed height, so their sum is not held to it. The divider adds no
    // height beyond its extra spacing.
    return {proposed.width, spacingTotal() + heightIn(_text.get(), box) + heightIn(_footer.get(), box)};
}

void KRXSingleCommentView::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    // The pieces are placed once: a comment keeps its first layout when its size changes.
    if (size.width == 0 || size.height == 0 || !subviews().empty()) return;
    const double p = commentSpacing();
    const double m = KRXNormToWidth(_horizontalMargin);
    const double textWidth = size.width - 2 * m;
    std::vector<pf::Ref<GXControl>> controls;
    if (_showsDivider) {
        auto divider = pf::make<GXHorizontalDividerControl>();
        divider->setHeightStyle(1);
        divider->setAlignmentFactor(0);
        const double b = GXThemeInfo::sharedTheme()->thinBorderWidth();
        divider->setFrame({0, size.height - b, size.width, b});
        controls.push_back(divider);
    }
    double footerHeight = 0;
    if (_footer) {
        auto footer = GXTextControl::textControl();
        footer->setAttributedString(_footer);
        footerHeight = footer->sizeThatFits({textWidth, size.height}).height;
        footer->setFrame({m, p, textWidth, footerHeight});
        controls.push_back(footer);
    }
    if (_text) {
        auto text = GXTextControl::textControl();
        text->setAttributedString(_text);
        // The text gets what the footer and the spacing leave. With a height of 200, a spacing of
        // 6, a footer of 20 and a divider, it starts at 26 and is 168 high, ending 6 below the top
        // edge; without the divider it is 174 high and reaches the top.
        text->setFrame({m, p + footerHeight, textWidth, size.height - footerHeight - spacingTotal()});
        controls.push_back(text);
    }
    setControls(controls);
}

// Reads the text before the footer, although the footer's control is added first.
std::string KRXSingleCommentView::accessibilityLabel() const {
    return GXAXJoinLabels(_text ? _text->string() : std::string(), _footer ? _footer->string() : std::string());
}
