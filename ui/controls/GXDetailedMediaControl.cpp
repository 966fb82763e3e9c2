/*
 * Arranges cover art, a metadata panel and a shelf of actions for one media item, with optional
 * lines for text and expiry. Providers supply the data: the metadata panel and the preview browser
 * are built from a provider's first datum, while the action providers are joined by an adapter
 * that feeds the shelf. Focus changes on the shelf come back as notifications and can replace the
 * metadata panel with one built for the selected action. Setters exchange the child controls, and
 * layoutSubcontrols places the art, shelf, panel and text lines by style.
 */
#include "ui/controls/GXDetailedMediaControl.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaType.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXDetailedMetadataControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXActionShelfControl.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXProviderDataSourceAdapter.h"
#include "ui/lists/IndexPathGXAdditions.h"

#include <cmath>

namespace {

constexpr int32_t kSelectionChangeSound = 15;

pf::Rect scaled(double x, double y, double w, double h) {
    // Each value is scaled and then rounded down by itself, also below zero: at a scale of 1.5,
    // 381 gives 571 and -81 gives -122.
    return {std::floor(GXScaleWidthToScreen(float(x))), std::floor(GXScaleHeightToScreen(float(y))),
            std::floor(GXScaleWidthToScreen(float(w))), std::floor(GXScaleHeightToScreen(float(h)))};
}

}  // namespace

GXDetailedMediaControl::GXDetailedMediaControl() : _actionShelf(pf::make<GXActionShelfControl>()) {
    // A constructor cannot ask a subclass; the base always wants cover art, and a subclass that
    // does not removes it in its own constructor.
    _coverArtPreviewControl = pf::make<GXCoverArtPreviewControl>();
    _coverArtPreviewControl->setAcceptsFocus(false);
    _coverArtPreviewControl->setRotation(0);
    addSubview(_coverArtPreviewControl);
    _actionShelf->setCentered(true);
    _actionShelf->setAcceptsFocus(false);
    _actionShelf->setScrollable(false);
    addSubview(_actionShelf);
    // Goes through the setter because the shelf also needs the columns and gap of the default
    // style. The shelf already exists here, made in the initializer list.
    setDetailControlStyle(0);
    setAvoidsCursor(true);
    // Limited to the shelf as sender, so focus changes posted by other controls do not rebuild the
    // metadata.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXDetailedMediaControl::_focusedActionChanged, kGXControlFocusChangedNotification,
        _actionShelf.get());
}

GXDetailedMediaControl::~GXDetailedMediaControl() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void GXDetailedMediaControl::setMediaType(pf::Ref<GXMediaType> type) {
    // Without cover art the type is dropped, not kept for a preview added later.
    if (_coverArtPreviewControl) _coverArtPreviewControl->setMissingAssetType(std::move(type));
}

void GXDetailedMediaControl::setImageProxy(pf::IRef<GXImageProxy> proxy) {
    if (_coverArtPreviewControl) _coverArtPreviewControl->setImageProxy(std::move(proxy));
}

void GXDetailedMediaControl::setTextLine(const std::string* text) {
    // Null removes the line, while an empty string keeps the control with no text.
    if (!text) {
        if (_textLine) _textLine->removeFromSuperview();
        _textLine = nullptr;
        return;
    }
    if (!_textLine) {
        _textLine = pf::make<GXTextControl>();
        _textLine->setAcceptsFocus(false);
        addSubview(_textLine);
    }
    _textLine->setTextWithAttributes(*text, GXThemeInfo::sharedTheme()->copyrightAttributes());
}

pf::Ref<GXControl> GXDetailedMediaControl::controlFromProvider(const pf::IRef<GXProvider>& provider,
                                                               const pf::Value& datum) {
    // Callers have to expect null: a missing provider, a missing factory or a factory that returns
    // nothing all end that way.
    if (!provider) return nullptr;
    auto factory = provider->controlFactory();
    if (!factory) return nullptr;
    return factory->controlForData(datum, nullptr, this);
}

void GXDetailedMediaControl::setMetadataProvider(pf::IRef<GXProvider> provider) {
    _metadataProvider = std::move(provider);
    if (_metadata) _metadata->removeFromSuperview();
    _metadata = nullptr;
    // A provider without data leaves the panel empty but stays stored, since _focusedActionChanged
    // uses its factory for the objects of selected actions.
    if (!_metadataProvider || _metadataProvider->dataCount() < 1) return;
    _metadata = controlFromProvider(_metadataProvider, _metadataProvider->dataAtIndex(0));
    if (!_metadata) return;
    _metadata->setAcceptsFocus(false);
    addSubview(_metadata);
}

void GXDetailedMediaControl::setDetailedMetadataControl(pf::Ref<GXControl> control) {
    // The same control again would otherwise be taken out and added anew.
    if (control == _metadata) return;
    if (_metadata) _metadata->removeFromSuperview();
    _metadata = std::move(control);
    if (!_metadata) return;
    _metadata->setAcceptsFocus(false);
    addSubview(_metadata);
}

void GXDetailedMediaControl::setPreviewBrowserProvider(pf::IRef<GXProvider> provider) {
    _previewBrowserProvider = std::move(provider);
    if (_previewBrowser) _previewBrowser->removeFromSuperview();
    _previewBrowser = nullptr;
    if (!_previewBrowserProvider || _previewBrowserProvider->dataCount() < 1) return;
    _previewBrowser =
        controlFromProvider(_previewBrowserProvider, _previewBrowserProvider->dataAtIndex(0));
    if (!_previewBrowser) return;
    addSubview(_previewBrowser);
    // Unlike the metadata panel, the browser is meant for interaction and takes the focus as soon
    // as it is there.
    setFocusedControl(_previewBrowser.get());
}

void GXDetailedMediaControl::setExpiryText(pf::Ref<pf::AttributedString> text) {
    if (!_expiryText) {
        _expiryText = pf::make<GXTextControl>();
        addSubview(_expiryText);
    }
    // Once made, the control stays even for a null text; layoutSubcontrols checks the string and
    // reserves no room when there is none.
    _expiryText->setAttributedString(std::move(text));
}

void GXDetailedMediaControl::setActionProviders(std::vector<pf::IRef<GXProvider>> providers) {
    // The selection has to be saved while the old data source is still in place; it is restored
    // only after the reload below.
    if (_actionShelf->active()) _actionShelf->updatePersistentSavedSelection();
    bool anyData = false;
    // Counted before the list is moved into the adapter, after which it can no longer be read
    // here.
    for (const auto& provider : providers)
        if (provider && provider->dataCount() > 0) anyData = true;
    auto adapter = pf::make<GXProviderDataSourceAdapter>();
    adapter->setProviders(std::move(providers));
    adapter->setShowsDividers(false);
    // The shelf holds its adapter, so it lives exactly as long as the shelf.
    _actionShelf->setDataSource(adapter);
    _actionShelf->setDelegate(adapter.get());
    _actionShelf->reloadData();
    // With no data in any provider the shelf refuses the focus, which would otherwise land on an
    // empty row.
    _actionShelf->setAcceptsFocus(anyData);
    if (_actionShelf->active()) _actionShelf->restorePersistentSavedSelection();
}

std::vector<pf::IRef<GXProvider>> GXDetailedMediaControl::actionProviders() const {
    auto* source = _actionShelf->dataSource();
    return source ? source->providers() : std::vector<pf::IRef<GXProvider>>{};
}

void GXDetailedMediaControl::setActionSelectionHandler(pf::IRef<GXSelectionHandler> handler) {
    _actionShelf->setSelectionHandler(std::move(handler));
}

void GXDetailedMediaControl::invokeActionSelectionHandler() {
    // The handler receives the shelf itself, not the selected action, and its result is ignored.
    if (auto handler = _actionShelf->selectionHandler()) (void)handler->handleSelectionForControl(*_actionShelf);
}

void GXDetailedMediaControl::setActionStyle(int32_t style) { _actionShelf->setActionControlStyle(style); }

void GXDetailedMediaControl::setActionFocusedIndex(int32_t index) {
    _actionShelf->setFocusedIndexPath(indexPathForColumnInSection(index, 0));
}

void GXDetailedMediaControl::setDetailControlStyle(int64_t style) {
    _style = style;
    double gap = KRXNormFromWidth(23, 1);
    if (style == 0) {
        _actionShelf->setColumnCount(6);
        _actionShelf->setHorizontalGap(gap);
    } else if (style == 1) {
        _actionShelf->setColumnCount(4);
        _actionShelf->setHorizontalGap(gap);
        // Style 0 sets no margin here because layoutSubcontrols derives it from a preferred item
        // width. Any other style only stores its number and leaves the shelf's settings as they
        // were.
        _actionShelf->setCoverflowMargin(0.2174699);
    }
    setNeedsLayout();
}

bool GXDetailedMediaControl::gxEventAction(GXEvent& event) {
    // The base class goes first, so an event it handles never toggles the details.
    if (GXControl::gxEventAction(event)) return true;
    if (!_detailsTogglingEnabled) return false;
    int32_t action = event.remoteAction();
    // Both ways of going up count, but only on the press, so a release does not toggle a second
    // time.
    if ((action != kGXRemoteUpButton && action != kGXRemoteTouchUp) ||
        event.value() != kGXEventValueButtonDown)
        return false;
    GXSoundHandler::playSound(kSelectionChangeSound);
    if (auto* metadata = dynamic_cast<GXDetailedMetadataControl*>(_metadata.get()))
        metadata->toggleSummaryMetadataView();
    // The press counts as handled, sound included, even when the current metadata control is of a
    // type that cannot toggle.
    return true;
}

void GXDetailedMediaControl::_focusedActionChanged(pf::Notification* notification) {
    (void)notification;
    if (!_autoRefreshMetadata) return;
    GXControl* selected = _actionShelf->selectedControl();
    if (!selected) return;
    pf::Value datum = selected->object();
    // An action without an object leaves the present metadata in place.
    if (datum.isNull()) return;
    pf::Ref<GXDetailedMediaControl> keepAlive(this);
    // The datum comes from the action, the factory from the metadata provider, so that factory
    // must know the objects the actions carry.
    auto control = controlFromProvider(_metadataProvider, datum);
    if (auto* detailed = dynamic_cast<GXDetailedMetadataControl*>(control.get())) {
        GXControl* focused = _actionShelf->focusedAction();
        // A description on the focused action replaces the summary. It is set before the new panel
        // goes up, so the panel never appears with the other text.
        pf::Value description = focused ? focused->valueForKey("KRXControlDescriptionText") : pf::Value();
        if (description.isString()) {
            detailed->setSummary(description.stringValue());
            detailed->setDisplayOption(1);
        }
    }
    // Null is passed on as well and takes the old panel away.
    setDetailedMetadataControl(control);
    setNeedsLayout();
}

pf::Rect GXDetailedMediaControl::focusCursorFrame() const {
    GXControl* focused = _actionShelf->focusedAction();
    if (!focused) return frame();
    pf::Rect rect = focused->frame();
    // The action's frame is relative to the shelf, so adding the origins of the shelf and of this
    // control gives the coordinates frame() uses. An action at x 10 in a shelf at 381, with the
    // control at 100, gives 491.
    rect.origin.x += _actionShelf->frame().origin.x + frame().origin.x;
    rect.origin.y += _actionShelf->frame().origin.y + frame().origin.y;
    return rect;
}

pf::Size GXDetailedMediaControl::sizeThatFits(pf::Size proposed) const {
    (void)proposed;
    // The size is fixed by the design and scaled to the screen; the proposal has no influence.
    return GXScaleRectToScreen({0, 0, 1280, 441}).size;
}

void GXDetailedMediaControl::layoutSubcontrols() {
    if (_style == 0) {
        if (_coverArtPreviewControl) _coverArtPreviewControl->setFrame(scaled(-100, -81, 615, 607));
        _actionShelf->setFrame(scaled(381, 0, 830, 100));
        if (_metadata) _metadata->setFrame(scaled(381, 100, 830, 335));
        if (_textLine) {
            // Style 0 lets the text choose its size within a design width of 322, while style 1
            // gives it a fixed frame.
            pf::Size own = _textLine->sizeThatFits({322, 0});
            pf::Rect origin = scaled(82, 0, 0, 0);
            _textLine->setFrame({origin.origin.x, origin.origin.y, own.width, own.height});
        }
        _actionShelf->configureCoverflowMarginForPreferredItemWidth(
            KRXNormToWidth(KRXNormFromWidth(155, 2)));
    } else if (_style == 1) {
        if (_coverArtPreviewControl) _coverArtPreviewControl->setFrame(scaled(-43, -29, 610, 507));
        _actionShelf->setFrame(scaled(437, 5, 830, 100));
        if (_metadata) _metadata->setFrame(scaled(495, 105, 713, 319));
        if (_textLine) _textLine->setFrame(scaled(57, 0, 322, 10));
    }
    bool hasExpiry = _expiryText && _expiryText->attributedString() &&
                     !_expiryText->attributedString()->string().empty();
    if (hasExpiry && _coverArtPreviewControl) {
        pf::Rect art = _coverArtPreviewControl->frame();
        double e = std::floor(GXScaleHeightToScreen(30));
        _expiryText->setFrame({art.origin.x, std::floor(GXScaleHeightToScreen(8)), art.size.width, e});
        // The art gives up a strip at its top for the expiry text and keeps its lower edge: in
        // style 0 at scale 1 the top goes from -81 to -51 and the height from 607 to 577, both
        // ending at 526. This relies on the style branch having set the frame afresh in the same
        // pass; otherwise every layout would cut off another strip.
        _coverArtPreviewControl->setFrame(
            {art.origin.x, art.origin.y + e, art.size.width, art.size.height - e});
    }
}

std::string GXDetailedMediaControl::accessibilityScreenContent() const {
    // The metadata panel speaks for the whole screen; without one the text is empty.
    return _metadata ? _metadata->accessibilityLabel() : std::string();
}
