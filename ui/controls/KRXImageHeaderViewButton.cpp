/*
 * Builds the header button on top of the three-part stretch view: this code picks the pictures and
 * the title text, while the base class measures and places them. The constructor,
 * controlWasFocused and controlWasUnfocused all go through _configureImagesForFocused, so the
 * pictures and text attributes change together. The title is not stored here. It lives in the text
 * control that serves as content view, and is read back from there when the attributes change.
 */
#include "ui/controls/KRXImageHeaderViewButton.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXResourceImageProxy.h"

namespace {

// Focus changes cross-fade the pill's pictures instead of switching them at once.
void addContentsTransition(GXImageControl& view) {
    auto fade = pf::TransitionAnimation::animation();
    fade->setType(kPFTransitionFade);
    fade->setDuration(0.25);
    fade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    fade->setFillMode(pf::FillMode::Backwards);
    // Starts from the view's existing actions, if it has a dictionary, so that entries other than
    // "contents" are kept.
    pf::Value actions = view.actions().isDictionary() ? view.actions() : pf::Value::dictionary();
    actions.setObjectForKey(pf::Value(pf::Ref<pf::Object>(fade)), "contents");
    view.setActions(actions);
}

void showPicture(GXImageControl* view, const std::string& name) {
    view->setImageProxy(pf::IRef<GXImageProxy>(KRXResourceImageProxy::imageProxyWithImageNameImageType(name, "png")));
}

}  // namespace

KRXImageHeaderViewButton::KRXImageHeaderViewButton() {
    // The fades go in before any picture is set. The title does not exist yet, so the configure
    // call below stops after the pictures.
    for (GXImageControl* view : {leftImageView(), centerImageView(), rightImageView()}) addContentsTransition(*view);
    setAcceptsFocus(true);
    setAvoidsCursor(true);
    _configureImagesForFocused(false);
}

KRXImageHeaderViewButton::~KRXImageHeaderViewButton() = default;

void KRXImageHeaderViewButton::setTitle(const std::string& title) {
    setTitleWithAttributes(title, GXThemeInfo::sharedTheme()->headerActionButtonUnfocusedAttributes());
}

// Reuses the text control when the content view already is one. Any other content, or none, is
// replaced by a new text control, which makes the static_cast valid.
void KRXImageHeaderViewButton::setTitleWithAttributes(const std::string& title, const pf::Value& attributes) {
    auto* text = dynamic_cast<GXTextControl*>(contentView());
    if (!text) {
        setContentView(GXTextControl::textControl());
        text = static_cast<GXTextControl*>(contentView());
    }
    text->setTextWithAttributes(title, attributes);
    setNeedsLayout();
}

std::string KRXImageHeaderViewButton::title() const {
    auto* text = dynamic_cast<GXTextControl*>(contentView());
    return text ? text->text() : std::string();
}

pf::AttributedString* KRXImageHeaderViewButton::titleWithAttributes() const {
    auto* text = dynamic_cast<GXTextControl*>(contentView());
    return text ? text->attributedString() : nullptr;
}

// The base class already tries the content view's label, so the title is the last resort.
std::string KRXImageHeaderViewButton::accessibilityLabel() const {
    std::string own = KRXThreePartHorizontalStretchView::accessibilityLabel();
    return own.empty() ? title() : own;
}

void KRXImageHeaderViewButton::controlWasFocused() {
    KRXThreePartHorizontalStretchView::controlWasFocused();
    _configureImagesForFocused(true);
}

void KRXImageHeaderViewButton::controlWasUnfocused() {
    KRXThreePartHorizontalStretchView::controlWasUnfocused();
    _configureImagesForFocused(false);
}

void KRXImageHeaderViewButton::_configureImagesForFocused(bool focused) {
    const std::string state = focused ? "Button-Selected-" : "Button-Normal-";
    showPicture(leftImageView(), state + "Left");
    showPicture(centerImageView(), state + "Tile");
    showPicture(rightImageView(), state + "Right");
    // Without this return, a button with no title would gain an empty text control, because
    // setTitleWithAttributes creates one on demand.
    if (!dynamic_cast<GXTextControl*>(contentView())) return;
    auto theme = GXThemeInfo::sharedTheme();
    // Applying the same text again is what changes its look, so attributes passed to
    // setTitleWithAttributes from outside last only until the next focus change.
    setTitleWithAttributes(title(), focused ? theme->headerActionButtonFocusedAttributes()
                                            : theme->headerActionButtonUnfocusedAttributes());
}
