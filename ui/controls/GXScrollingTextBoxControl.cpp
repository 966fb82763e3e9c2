/*
 * Shows long text as list rows, one typeset line each, and moves a scroll bar with the selected
 * row. setText hands the text to the provider, whose data-set notification clears both focus
 * limits and asks for layout. layoutSubcontrols then sets the wrap width, judges whether the text
 * overflows and, if so, works out the limits again. Later selection changes are clamped to those
 * limits and mirrored in the scroll bar.
 */
#include "ui/controls/GXScrollingTextBoxControl.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXScrollingTextControlFactory.h"
#include "ui/controls/GXScrollingTextTextProvider.h"
#include "ui/controls/GXVerticalScrollBarControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListControl.h"

#include <algorithm>
#include <cmath>

GXScrollingTextBoxControl::GXScrollingTextBoxControl() {
    _list = GXListControl::listControl();
    _list->setSelectionLozengeStyle(kGXListControlNoLozenge);
    auto provider = pf::make<GXScrollingTextTextProvider>();
    _list->setProvider(pf::IRef<GXProvider>(provider));
    addSubview(_list);
    _scrollBar = pf::make<GXVerticalScrollBarControl>();
    _scrollBar->setImage(GXThemeInfo::sharedTheme()->scrollWidget());
    _scrollBar->setScrollPosition(1);
    addSubview(_scrollBar);
    setBorderWidth(1.0);
    setBorderColor(pf::Ref<PFColor>(GXColorGray50()));
    // Each observer is tied to this box's own list or provider, so another box's notifications
    // don't disturb these limits.
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &GXScrollingTextBoxControl::_listSelectionChanged,
                                          ListControlSelectionChangedNotification, _list.get());
    center->addObserverSelectorNameObject(this, &GXScrollingTextBoxControl::_providerCountChanged,
                                          GXProviderDataSetChangedNotification, provider.get());
}

GXScrollingTextBoxControl::~GXScrollingTextBoxControl() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

GXScrollingTextTextProvider* GXScrollingTextBoxControl::provider() const {
    if (_list->providers().empty()) return nullptr;
    return dynamic_cast<GXScrollingTextTextProvider*>(_list->providers().front().get());
}

void GXScrollingTextBoxControl::setText(pf::Ref<pf::AttributedString> text) {
    // Copied first, for accessibilityLabel, because the next line moves text away.
    _text = text;
    if (GXScrollingTextTextProvider* provider = this->provider()) provider->setAttributedString(std::move(text));
}

bool GXScrollingTextBoxControl::gxEventAction(GXEvent& event) {
    int32_t action = event.remoteAction();
    bool vertical = action == kGXRemoteUpButton || action == kGXRemoteDownButton || action == kGXRemoteTouchUp ||
                    action == kGXRemoteTouchDown;
    // The bar is hidden when the text fits in one page; vertical presses then take the ordinary
    // control path.
    if (vertical && !_scrollBar->isHidden()) {
        pf::Ref<GXScrollingTextBoxControl> protectedThis(this);
        (void)_list->gxEventAction(event);  // the box owns these presses whatever the list makes of them
        return true;
    }
    return GXControl::gxEventAction(event);
}

void GXScrollingTextBoxControl::layoutSubcontrols() {
    const double w = bounds().size.width, h = bounds().size.height;
    const pf::Size listSize{std::floor(w * 0.95), std::floor(h * _textHeightFactor)};
    _list->setFrame({std::floor(w * 0.025), std::floor(h * 0.01), listSize.width, listSize.height});
    GXScrollingTextTextProvider* provider = this->provider();
    // A changed width breaks the text anew and drops the limits through the notification; an
    // unchanged one returns early in the provider, so repeated layouts don't typeset again.
    if (provider) provider->setTextBoxSize({listSize.width, 0});
    // The first row's height stands for that of the others: 40 rows of 30 in a box 600 high give
    // 40 / (600 / 30) = 2 pages.
    double pages = 1;
    if (provider && provider->dataCount() > 0) {
        float h0 = provider->factory()->heightForControlForData(provider->dataAtIndex(0), this);
        if (h0 > 0) pages = double(provider->dataCount()) / (h / h0);
    }
    if (pages > 1 && (_upperFocusLimit == -1 || _lowerFocusLimit == -1)) {
        _calculateFocusLimitsWithTextBoxSize(listSize);
        _forceSelectionToFocusLimit();
    }
    _scrollBar->setFrame({std::floor(w * 0.98), 0, std::floor(w * 0.02), h});
    _scrollBar->setHidden(pages <= 1);
}

// Walks in from each end, summing row heights, to the row whose middle reaches half the list
// height, then steps one row back towards that end. With 20 rows of 30 and a height of 300, half
// is 150: row 5 is the first with 150 + 15 >= 150, so the upper limit is 4, and from the bottom
// row 14 gives a lower limit of 15.
void GXScrollingTextBoxControl::_calculateFocusLimitsWithTextBoxSize(pf::Size size) {
    if (size.width == 0 && size.height == 0) return;
    GXScrollingTextTextProvider* provider = this->provider();
    if (!provider) return;
    const int32_t last = int32_t(provider->dataCount()) - 1;
    if (last < 1) return;
    auto height = [&](int32_t row) {
        return provider->factory()->heightForControlForData(provider->dataAtIndex(row), this);
    };
    const double half = size.height / 2;
    double above = 0;
    for (int32_t k = 0; k <= last - 1; ++k) {
        double h = height(k);
        if (above + h / 2 >= half) {
            _upperFocusLimit = k - 1;
            break;
        }
        above += h;
    }
    if (_upperFocusLimit < 0) _upperFocusLimit = 0;
    double below = 0;
    for (int32_t j = last; j >= 1; --j) {
        double h = height(j);
        if (below + h / 2 >= half) {
            _lowerFocusLimit = std::min(j + 1, last);
            break;
        }
        below += h;
    }
}

// Clamps the selection, then maps it to a bar position from 1 at the upper limit to 0 at the
// lower: with limits 4 and 15, row 10 gives 1 - 6/11, about 0.45. Setting the selection only when
// it differs keeps a notified re-entry from repeating the change.
void GXScrollingTextBoxControl::_forceSelectionToFocusLimit() {
    const int64_t u = _upperFocusLimit, l = _lowerFocusLimit;
    int64_t s = _list->selection();
    s = s < u ? u : std::min(s, l);
    if (s != _list->selection()) _list->setSelection(s);
    double f = (s - u >= 1 && l > u) ? double(s - u) / double(l - u) : 0;
    _scrollBar->setScrollPosition(float(1 - f));
}

void GXScrollingTextBoxControl::_listSelectionChanged(pf::Notification*) {
    if (_upperFocusLimit != -1 && _lowerFocusLimit != -1) _forceSelectionToFocusLimit();
}

void GXScrollingTextBoxControl::_providerCountChanged(pf::Notification*) {
    _upperFocusLimit = -1;
    _lowerFocusLimit = -1;
    setNeedsLayout();
}

std::string GXScrollingTextBoxControl::accessibilityLabel() const { return _text ? _text->string() : std::string(); }
