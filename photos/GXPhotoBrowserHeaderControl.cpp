/*
 * Lays out a title with an optional photo count, right-hand text, a subtitle, an icon and a
 * divider, plus a row of buttons whose surplus moves into a pop-up menu. Setters that change what
 * shows request a layout, and layoutSubcontrols then works out the frames from the current bounds,
 * measuring the buttons first because they limit the title's width. setButtons replaces the whole
 * row and closes an open menu. A choice in that menu runs the chosen button's own selection
 * handler, so a button acts the same in the row and in the menu.
 */
#include "photos/GXPhotoBrowserHeaderControl.h"

#include "photos/GXPhotoBrowserBannerButton.h"
#include "platform/base/Format.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>

namespace {

// Design lengths.
constexpr float kDesignWidth = 1280;
constexpr float kHeight = 100;
// The extra 19 goes below the title, which keeps its distance from the top: the space under it
// grows from 100 - 78 = 22 to 119 - 78 = 41.
constexpr float kHeightWithSubtitle = 119;
constexpr float kSideMargin = 96;
constexpr float kIconTextGap = 8;
// The two top distances run from the header's top edge down to the bottom edge of the icon's or
// title's frame, since y grows upwards here.
constexpr float kIconTopDistance = 85;
constexpr float kTitleTopDistance = 78;
constexpr float kButtonSpacing = 11;
// Up to this many buttons show in the row; past it the row keeps two and a "more" button.
constexpr size_t kMostButtonsInRow = 3;
// Three buttons all fit in the row; with four, the row holds two and "more", and the menu holds
// the other two.
constexpr size_t kButtonsBeforeMore = 2;

// Line-break code 4: truncated in the middle, so a long album name keeps its end.
pf::Value titleAttributes() { return GXTextAttributesForFontStyle(33, 0, nullptr, 0, 4); }
pf::Value countAttributes() { return GXTextAttributesForFontStyle(24, 1, GXColorGray40(), 0, 4); }
pf::Value rightJustifiedAttributes() { return GXTextAttributesForFontStyle(24, 1, GXColorGray40(), 0, 4); }
pf::Value subtitleAttributes() { return GXTextAttributesForFontStyle(20, 0, GXColorGray50(), 0, 3); }

bool hasText(const GXTextControl& control) {
    return control.attributedString() && control.attributedString()->length() > 0;
}

// Wraps a member function as a selection handler. The header is held weakly because it owns the
// panel, whose "more" button owns such a handler; a strong reference would close a cycle and keep
// the header alive. Once the header is gone the handler reports the selection as not handled.
pf::IRef<GXSelectionHandler> handlerFor(GXPhotoBrowserHeaderControl* header,
                                       bool (GXPhotoBrowserHeaderControl::*member)(GXControl&)) {
    pf::Weak<GXPhotoBrowserHeaderControl> weak(header);
    return pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation([weak, member](GXControl& control) {
        auto strong = weak.strongRef();
        return strong ? ((*strong).*member)(control) : false;
    }));
}

}  // namespace

GXPhotoBrowserHeaderControl::GXPhotoBrowserHeaderControl()
    : _titleControl(GXTextControl::textControl()),
      _rightJustifiedTextControl(GXTextControl::textControl()),
      _subtitleControl(GXTextControl::textControl()),
      _icon(GXImageControl::imageControl()),
      _divider(pf::make<GXHorizontalDividerControl>()) {
    // The button panel is not among these fixed children: setButtons creates it and the next
    // layout attaches it.
    setControls({_titleControl, _rightJustifiedTextControl, _subtitleControl, _icon, _divider});
    setAvoidsCursor(true);
    setIgnoreDirectionalInfoForFocus(true);
}

GXPhotoBrowserHeaderControl::~GXPhotoBrowserHeaderControl() {
    // Without this an open menu could outlive the header, its items leading to a handler that no
    // longer does anything.
    if (_moreMenu) _moreMenu->setIsVisible(false);
}

pf::Ref<GXPhotoBrowserHeaderControl> GXPhotoBrowserHeaderControl::photoBrowserHeader() {
    return pf::make<GXPhotoBrowserHeaderControl>();
}

void GXPhotoBrowserHeaderControl::setTitle(const std::string& title) {
    _title = title;
    _rebuildTitle();
}

// Joins title and count into one string, so they are measured and placed as a single text while
// the count keeps its own smaller, grey style. Must run after a change to the title, or to the
// count while it is displayed.
void GXPhotoBrowserHeaderControl::_rebuildTitle() {
    auto text = pf::AttributedString::withString(_title, titleAttributes());
    if (_displaysCount) {
        auto count = pf::AttributedString::withString(pf::format(GXLocalizedString("NumberOfPhotos"), _count), countAttributes());
        text->append(*count);
    }
    _titleControl->setAttributedString(text);
    setNeedsLayout();
}

void GXPhotoBrowserHeaderControl::setCount(int64_t count) {
    _count = count;
    // The number is kept even while hidden, so a later setDisplaysCount(true) shows the latest
    // one.
    if (_displaysCount) _rebuildTitle();
}

void GXPhotoBrowserHeaderControl::setDisplaysCount(bool displays) {
    if (displays == _displaysCount) return;
    _displaysCount = displays;
    _rebuildTitle();
}

std::string GXPhotoBrowserHeaderControl::rightJustifiedText() const { return _rightJustifiedTextControl->text(); }

void GXPhotoBrowserHeaderControl::setRightJustifiedText(const std::string& text) {
    _rightJustifiedTextControl->setTextWithAttributes(text, rightJustifiedAttributes());
    setNeedsLayout();
}

std::string GXPhotoBrowserHeaderControl::subtitle() const { return _subtitleControl->text(); }

void GXPhotoBrowserHeaderControl::setSubtitle(const std::string& subtitle) {
    _subtitleControl->setTextWithAttributes(subtitle, subtitleAttributes());
    setNeedsLayout();
}

KRXImage* GXPhotoBrowserHeaderControl::icon() const { return _icon->image(); }

void GXPhotoBrowserHeaderControl::setIcon(pf::Ref<KRXImage> icon) {
    _icon->setImage(std::move(icon));
    setNeedsLayout();
}

void GXPhotoBrowserHeaderControl::setIconVerticalOffset(double offset) {
    _iconVerticalOffset = offset;
    setNeedsLayout();
}

void GXPhotoBrowserHeaderControl::setAlwaysDisplaysSubtitle(bool always) {
    _alwaysDisplaysSubtitle = always;
    setNeedsLayout();
}

void GXPhotoBrowserHeaderControl::setButtons(const Buttons& buttons) {
    _buttons = buttons;
    if (_buttonsPanel) {
        _buttonsPanel->removeFromSuperview();
        _buttonsPanel = nullptr;
    }
    // An open menu still lists the previous buttons, so it has to go before the list behind it is
    // replaced.
    _dismissMoreMenu();
    _moreMenuButtons.clear();
    if (!_buttons.empty()) {
        _buttonsPanel = pf::make<GXPanelControl>();
        _buttonsPanel->setPanelMode(GXPanelModeHorizontalFlow);
        _buttonsPanel->setHorizontalSpacing(kButtonSpacing);
        std::vector<pf::Ref<GXControl>> shown;
        if (_buttons.size() <= kMostButtonsInRow) {
            shown.assign(_buttons.begin(), _buttons.end());
        } else {
            // With five buttons the row gets numbers 0 and 1 and "more", and the menu gets 2, 3
            // and 4, in the order given.
            shown.assign(_buttons.begin(), _buttons.begin() + kButtonsBeforeMore);
            auto more = GXPhotoBrowserBannerButton::button();
            more->setText(localizedStoreString("PhotoCollectionMoreTitle"));
            more->setSelectionHandler(handlerFor(this, &GXPhotoBrowserHeaderControl::_handleMoreButton));
            shown.push_back(more);
            _moreMenuButtons.assign(_buttons.begin() + kButtonsBeforeMore, _buttons.end());
        }
        _buttonsPanel->setControls(shown);
    }
    // Without buttons there is nothing in the header to select, so focus passes it by.
    setAcceptsFocus(!_buttons.empty());
    setNeedsLayout();
}

void GXPhotoBrowserHeaderControl::_dismissMoreMenu() {
    if (!_moreMenu) return;
    // The member gives up the menu before it is hidden, so code that runs during hiding no longer
    // finds it there; the local reference keeps it alive until the call returns.
    pf::Ref<GXContextMenuControl> menu = std::move(_moreMenu);
    menu->setIsVisible(false);
}

// Builds the menu afresh at each press from the buttons left out of the row, reading their texts
// at that moment.
bool GXPhotoBrowserHeaderControl::_handleMoreButton(GXControl&) {
    pf::Ref<GXPhotoBrowserHeaderControl> protect(this);
    _dismissMoreMenu();
    auto handler = handlerFor(this, &GXPhotoBrowserHeaderControl::_moreMenuItemSelected);
    std::vector<pf::Ref<GXControl>> items;
    for (const auto& button : _moreMenuButtons) {
        auto item = GXMenuItem::control();
        item->setTextWithAttributes(button->text(), item->centeredTextAttributes());
        // The item carries its button, which is how _moreMenuItemSelected finds the action to run.
        // Cancel uses the same handler but carries no object.
        item->setObject(pf::Value(pf::Ref<pf::Object>(button)));
        item->setSelectionHandler(handler);
        items.push_back(item);
    }
    auto cancel = GXMenuItem::control();
    cancel->setTextWithAttributes(GXLocalizedString("Cancel"), cancel->centeredTextAttributes());
    cancel->setSelectionHandler(handler);
    items.push_back(cancel);
    _moreMenu = pf::make<GXContextMenuControl>();
    _moreMenu->setProvider(pf::IRef<GXProvider>(GXMediatorProvider::providerWithControls(std::move(items))));
    _moreMenu->setIsVisible(true);
    return true;
}

bool GXPhotoBrowserHeaderControl::_moreMenuItemSelected(GXControl& item) {
    // The button's action may replace the buttons or release the header, so the header and the
    // menu are both held until this returns.
    pf::Ref<GXPhotoBrowserHeaderControl> protect(this);
    pf::Ref<GXContextMenuControl> menu = _moreMenu;
    if (menu) menu->setIsVisible(false);
    pf::Ref<pf::Object> object = item.object().objectValue();
    // For Cancel the cast gives null and the menu just closes. Otherwise the handler receives the
    // button, not the menu item, as if it had been pressed in the row.
    if (auto* button = dynamic_cast<GXPhotoBrowserBannerButton*>(object.get()))
        if (auto buttonHandler = button->selectionHandler()) buttonHandler->handleSelectionForControl(*button);
    // The action may have put another menu in place meanwhile; only the one handled here is
    // forgotten.
    if (_moreMenu == menu) _moreMenu = nullptr;
    return true;
}

// With _alwaysDisplaysSubtitle the line's room is reserved even when blank, so the header's height
// does not jump as a subtitle comes and goes.
bool GXPhotoBrowserHeaderControl::_showsSubtitleLine() const {
    return hasText(*_subtitleControl) || _alwaysDisplaysSubtitle;
}

// The offered size is ignored: the header asks for the full design width and one of two heights.
pf::Size GXPhotoBrowserHeaderControl::sizeThatFits(pf::Size) const {
    return GXScaleSizeToScreen({kDesignWidth, _showsSubtitleLine() ? kHeightWithSubtitle : kHeight});
}

void GXPhotoBrowserHeaderControl::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    const double W = size.width, H = size.height;
    const double margin = GXScaleWidthToScreen(kSideMargin);
    const pf::Size panel = _buttonsPanel ? _buttonsPanel->sizeThatFits(size) : pf::Size{0, 0};

    double textX = margin;
    if (_icon->image()) {
        const pf::Size iconSize = _icon->pixelBounds();
        // A positive offset lowers the icon, as it is subtracted from a y that grows upwards.
        _icon->setFrame({margin, H - GXScaleHeightToScreen(kIconTopDistance) - KRXNormToHeight(_iconVerticalOffset),
                         iconSize.width, iconSize.height});
        textX += iconSize.width + GXScaleWidthToScreen(kIconTextGap);
    }
    const double titleY = H - GXScaleHeightToScreen(kTitleTopDistance);
    // At an unscaled width of 1280 the margins leave 1088 for text; a button panel 300 wide cuts
    // that to 788.
    double room = W - 2 * margin - panel.width;

    // Buttons take the right-hand edge, so the text there gives way to them. It is only hidden,
    // and returns at the layout after the buttons are removed.
    const bool showsRightText = hasText(*_rightJustifiedTextControl) && _buttons.empty();
    _rightJustifiedTextControl->setHidden(!showsRightText);
    if (showsRightText) {
        const pf::Size text = _rightJustifiedTextControl->renderedSizeWithMaxSize({W / 2, H});
        _rightJustifiedTextControl->setFrame(pf::Rect{W - textX - text.width, titleY, text.width, text.height}.integral());
        room -= textX + text.width;
    }
    // A wide panel or right-hand text can push the remaining room below zero, hence the clamp.
    const pf::Size title = _titleControl->renderedSizeWithMaxSize({std::max(0.0, room), H});
    _titleControl->setFrame({textX, titleY, title.width, title.height});
    if (hasText(*_subtitleControl)) {
        const pf::Size subtitle = _subtitleControl->renderedSizeWithMaxSize({std::max(0.0, room), H});
        // Hangs directly below the title, its top edge meeting the title's bottom edge.
        _subtitleControl->setFrame({margin, titleY - subtitle.height, subtitle.width, subtitle.height});
    }
    const double dividerHeight = _divider->recommendedHeight();
    _divider->setFrame({margin, 0, W - 2 * margin, dividerHeight});
    if (_buttonsPanel) {
        // Reaches from the top of the divider to the top of the title: with the title at 22 and 40
        // tall and a divider of 2, the panel starts at 2 and is 60 high.
        _buttonsPanel->setFrame({W - margin - panel.width, dividerHeight, panel.width, titleY + title.height - dividerHeight});
        // A new panel is attached at its first layout; later passes find it already in place and
        // only move it.
        if (_buttonsPanel->superview() != this) addSubview(_buttonsPanel);
    }
}

std::string GXPhotoBrowserHeaderControl::accessibilityLabel() const {
    return GXAXJoinLabels(_titleControl->accessibilityLabel(), _rightJustifiedTextControl->accessibilityLabel(),
                          _subtitleControl->accessibilityLabel(), _icon->accessibilityLabel());
}

// Lists all the buttons, those behind "more" included and "more" itself left out. The lambdas
// share one copy of the list, so count, lookup and search agree with each other even if setButtons
// runs while the array is in use. An index out of range gives null.
pf::KeyValueArray<GXControl> GXPhotoBrowserHeaderControl::accessibilityControls() const {
    Buttons buttons = _buttons;
    auto shared = std::make_shared<Buttons>(std::move(buttons));
    return pf::KeyValueArray<GXControl>(
        [shared] { return int32_t(shared->size()); },
        [shared](int32_t index) -> GXControl* {
            return index >= 0 && size_t(index) < shared->size() ? (*shared)[size_t(index)].get() : nullptr;
        },
        [shared](const GXControl* control) -> int32_t {
            for (size_t i = 0; i < shared->size(); ++i)
                if ((*shared)[i].get() == control) return int32_t(i);
            return pf::KeyValueArray<GXControl>::kNotFound;
        });
}
