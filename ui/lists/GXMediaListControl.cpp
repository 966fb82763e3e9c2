/*
 * Feeds an inner list and keeps a preview beside it in step with the selected row. Changes of
 * providers or selection made through this control go to the list and end in updatePreview(),
 * which asks the row's provider for a control and swaps it in. While the control is active it also
 * watches the list's scroll notifications: a start cancels the pending timer, a stop arms it
 * again, and its firing leads back to updatePreview(). The header is made late, by the first
 * title, title image or layout call.
 */
#include "ui/lists/GXMediaListControl.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/foundation/TimerGXAdditions.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXLegacyProvider.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuListItemProvider.h"

#include <cmath>

GXMediaListControl::GXMediaListControl() : _previewDelay(GXThemeInfo::sharedTheme()->previewDelayDuration()) {
    _list = GXListControl::listControl();
    addSubview(_list);
    setAcceptsFocus(true);
}

// The page may go away without having been deactivated, so the observers and the pending timer are
// dropped here as well.
GXMediaListControl::~GXMediaListControl() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_previewDelayTimer) _previewDelayTimer->invalidate();
}

pf::Ref<GXMediaListControl> GXMediaListControl::mediaListControl() { return pf::make<GXMediaListControl>(); }

// This cannot run in the constructor, where a virtual call would not reach a subclass's
// _wantsHeader(). The flag is set first, so the question is asked once even when the answer is no.
void GXMediaListControl::ensureHeader() {
    if (_headerChecked) return;
    _headerChecked = true;
    if (!_wantsHeader()) return;
    _header = pf::make<GXHeaderControl>();
    addSubview(_header);
}

void GXMediaListControl::setListProviders(std::vector<pf::IRef<GXProvider>> providers) {
    _list->setProviders(std::move(providers));
    reload();
}

const std::vector<pf::IRef<GXProvider>>& GXMediaListControl::listProviders() const { return _list->providers(); }

GXControl* GXMediaListControl::listProviderRequester() const { return _list.get(); }

void GXMediaListControl::setTitle(const std::string& title) {
    ensureHeader();
    // Text that arrives while an icon is shown is dropped, not kept for later: once the image is
    // gone the caller has to set it again.
    if (_header && !_header->icon()) _header->setTitle(title);
}

void GXMediaListControl::setSubtitle(const std::string& subtitle) {
    ensureHeader();
    if (_header && !_header->icon()) _header->setSubtitle(subtitle);
}

std::string GXMediaListControl::title() const { return _header ? _header->title() : std::string(); }
std::string GXMediaListControl::subtitle() const { return _header ? _header->subtitle() : std::string(); }

void GXMediaListControl::setTitleImage(pf::Ref<KRXImage> image) {
    ensureHeader();
    if (!_header) return;
    if (image) {
        // The typed null picks the pointer overload; a bare nullptr could also be taken for a
        // std::string argument.
        _header->setTitle(static_cast<const std::string*>(nullptr));
        _header->setSubtitle(static_cast<const std::string*>(nullptr));
    }
    _header->setIconHorizontalOffsetKerningFactor(std::move(image), 0, 0);
    setNeedsLayout();
}

KRXImage* GXMediaListControl::titleImage() const { return _header ? _header->icon() : nullptr; }

void GXMediaListControl::setSelection(int64_t index) {
    _list->setSelection(index);
    updatePreview();
}

int64_t GXMediaListControl::selection() const { return _list->selection(); }

int32_t GXMediaListControl::itemCount() const {
    GXMenuListItemProvider* source = _list->datasource();
    return source ? int32_t(source->itemCount()) : 0;
}

void GXMediaListControl::reload() {
    _list->reload();
    updatePreview();
}

void GXMediaListControl::updatePreview() {
    // Providers, mediators and factories run below, and this reference keeps the control alive if
    // one of them releases the page.
    pf::Ref<GXMediaListControl> protectedThis(this);
    // Sharing holds on to an existing preview only; while there is none, the first is still made.
    if (_preview && shareItemArtwork()) return;
    int32_t local = 0;
    int64_t selected = _list->selection();
    // The range is checked before the 64-bit selection is narrowed. Without a valid selection
    // there is no provider, fresh stays null and the old preview is taken down. The local index
    // counts within the provider found, not within the whole list.
    pf::IRef<GXProvider> provider =
        selected >= 0 && selected < GXNotFound ? _list->providerForDataAtIndex(int32_t(selected), &local) : nullptr;
    pf::Ref<GXControl> fresh;
    if (provider && local < provider->dataCount()) {
        pf::Value datum = provider->dataAtIndex(local);
        if (dynamic_cast<GXMediatorProvider*>(provider.get())) {
            if (auto mediator = datum.objectValueAs<GXControlMediator>()) fresh = pf::Ref<GXControl>(mediator->previewControl());
        } else if (pf::IRef<GXControlFactory> factory = provider->controlFactory()) {
            // The factory is handed the current preview so that it can return the same control,
            // and this page as requester, which tells it to make a preview rather than a row.
            fresh = factory->controlForData(datum, _preview.get(), this);
        }
    }
    // Covers a reused control as well as null replacing null; neither needs a change of subviews
    // or a new layout.
    if (fresh == _preview) return;
    if (_preview) _preview->removeFromSuperview();
    _preview = std::move(fresh);
    if (_preview) {
        addSubview(_preview);
        setNeedsLayout();
    }
}

std::string GXMediaListControl::accessibilityLabel() const { return _header ? _header->accessibilityLabel() : std::string(); }

std::string GXMediaListControl::accessibilityScreenContent() const {
    return _preview ? _preview->accessibilityScreenContent() : std::string();
}

void GXMediaListControl::layoutSubcontrols() {
    ensureHeader();
    const double width = bounds().size.width, height = bounds().size.height;
    const double k = std::trunc(GXScaleHeightToScreen(37));
    // Frames are measured from the bottom edge. On a 720-line screen a header 60 high gets y = 720
    // - 60 - 37 = 623, and the list runs from 18 up to it, 605 high. Without a header hh is 0 and
    // the list ends at 683.
    double hh = _header ? _header->sizeThatFits({width, height}).height : 0;
    const double x = std::floor(GXScaleWidthToScreen(655));
    // The header's top stands 37 design lines below the top of a full screen.
    double headerY = std::floor(GXScaleHeightToScreen(720) - hh - k);
    if (_header) _header->setFrame({x, headerY, std::floor(GXScaleWidthToScreen(590)), hh});
    double listY = std::floor(GXScaleHeightToScreen(18));
    _list->setFrame({x, listY, std::floor(GXScaleWidthToScreen(587)), std::floor(headerY - listY)});
    if (_preview) _preview->setFrame({0, 0, std::ceil(0.52 * width), height});
}

void GXMediaListControl::cancelPreviewTimer() {
    if (_previewDelayTimer) invalidateWithObject(_previewDelayTimer.get(), pf::Ref<pf::Object>(this));
    _previewDelayTimer = nullptr;
}

void GXMediaListControl::controlWasActivated() {
    GXControl::controlWasActivated();
    auto center = pf::NotificationCenter::defaultCenter();
    // Both observers are tied to this page's own list, so the scrolling of other lists does not
    // touch the preview.
    center->addObserverSelectorNameObject(this, &GXMediaListControl::_listScrollWillStart,
                                          ListControlScrollWillStartNotification, _list.get());
    center->addObserverSelectorNameObject(this, &GXMediaListControl::_listScrollWillStop,
                                          ListControlScrollWillStopNotification, _list.get());
}

void GXMediaListControl::controlWasDeactivated() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, ListControlScrollWillStartNotification, _list.get());
    center->removeObserverNameObject(this, ListControlScrollWillStopNotification, _list.get());
    // Without this a timer armed just before the page was left would still build a preview for it.
    cancelPreviewTimer();
    GXControl::controlWasDeactivated();
}

void GXMediaListControl::_listScrollWillStart(pf::Notification*) { cancelPreviewTimer(); }

void GXMediaListControl::_listScrollWillStop(pf::Notification*) {
    // Cancelling first leaves at most one timer pending, so the delay counts from the latest stop.
    cancelPreviewTimer();
    if (_previewDelay <= 0) {
        updatePreview();
        return;
    }
    // A strong capture would let the scheduled timer keep the page alive until it fires.
    pf::Weak<GXMediaListControl> weak(this);
    _previewDelayTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(_previewDelay, false, [weak](pf::Timer*) {
        auto control = weak.strongRef();
        if (!control) return;
        // Cleared before the update, so a later cancel does not act on a timer that has already
        // fired.
        control->_previewDelayTimer = nullptr;
        control->updatePreview();
    });
}
