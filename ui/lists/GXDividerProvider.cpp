/*
 * Adds a divider row in front of another provider's data and acts as the control factory for the
 * combined rows. Reads shift the index by one while the divider shows, and item notices from the
 * wrapped provider are shifted the same way before they are posted again. The cached _showDivider
 * decides the shift everywhere, so it has to be brought up to date before observers are told of a
 * change. Controls and heights for ordinary rows come from the wrapped provider's own factory.
 */
#include "ui/lists/GXDividerProvider.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/lists/GXProviderHelpers.h"

pf::Ref<GXDividerProvider> GXDividerProvider::providerWithProvider(pf::IRef<GXProvider> provider) {
    // The other methods use _provider without a test, so a null one must be stopped here.
    if (!provider) return nullptr;
    return pf::make<GXDividerProvider>(std::move(provider));
}

GXDividerProvider::GXDividerProvider(pf::IRef<GXProvider> provider) : _provider(std::move(provider)) {
    auto center = pf::NotificationCenter::defaultCenter();
    const pf::Object* inner = _provider.object().get();
    center->addObserverSelectorNameObject(this, &GXDividerProvider::_providerItemsModified,
                                          GXProviderItemsModifiedNotification, inner);
    center->addObserverSelectorNameObject(this, &GXDividerProvider::_providerDataSetChanged,
                                          GXProviderDataSetChangedNotification, inner);
}

GXDividerProvider::~GXDividerProvider() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

bool GXDividerProvider::computeShowDivider() const {
    return !_dividerHidden && _topDivider && _provider->dataCount() > 0;
}

// Takes a showing row out, announces that, then puts it back and announces again, so that
// observers drop the old divider control before they meet its replacement. Over 3 data a relabel
// reports 4, then 3, then 4 rows. If the divider neither showed nor shows now, nothing is posted.
void GXDividerProvider::updateDividerRow() {
    pf::Ref<GXDividerProvider> protectedThis(this);
    auto center = pf::NotificationCenter::defaultCenter();
    if (_showDivider) {
        _showDivider = false;
        center->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
    }
    _showDivider = computeShowDivider();
    if (_showDivider) center->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
}

void GXDividerProvider::setDividerHidden(bool hidden) {
    if (hidden == _dividerHidden) return;
    _dividerHidden = hidden;
    updateDividerRow();
}

void GXDividerProvider::addDividerWithLabel(const std::optional<std::string>& label) {
    // A new control is made even when a divider exists, so pointers obtained earlier from
    // divider() no longer name the current one.
    _topDivider = pf::make<GXHorizontalDividerControl>();
    if (label) _topDivider->setLabel(*label);
    updateDividerRow();
}

void GXDividerProvider::removeDivider() {
    _topDivider = nullptr;
    updateDividerRow();
}

int32_t GXDividerProvider::dataCount() const { return _provider->dataCount() + (_showDivider ? 1 : 0); }

pf::Value GXDividerProvider::dataAtIndex(int32_t index) const {
    if (_showDivider && index == 0) return pf::Value(_topDivider);
    // With the divider showing, row 1 is the wrapped provider's datum 0.
    return _provider->dataAtIndex(_showDivider ? index - 1 : index);
}

std::optional<std::string> GXDividerProvider::hashForDataAtIndex(int32_t index) const {
    if (_showDivider && index == 0) return std::nullopt;
    return _provider->hashForDataAtIndex(_showDivider ? index - 1 : index);
}

pf::IRef<GXControlFactory> GXDividerProvider::controlFactory() const {
    // Returns itself rather than the wrapped factory, which knows nothing of the divider's datum.
    return pf::IRef<GXControlFactory>(const_cast<GXDividerProvider*>(this));
}

pf::Ref<GXControl> GXDividerProvider::controlForData(const pf::Value& datum, GXControl* currentControl,
                                                     GXControl* requester) {
    // The divider's datum is the control itself, recognised by identity. The null test comes first
    // so that a datum without an object cannot match a missing divider.
    if (_topDivider && datum.objectValue().get() == _topDivider.get()) return _topDivider;
    pf::IRef<GXControlFactory> factory = _provider->controlFactory();
    return factory ? factory->controlForData(datum, currentControl, requester) : nullptr;
}

float GXDividerProvider::heightForControlForData(const pf::Value& datum, GXControl* requester) {
    if (_topDivider && datum.objectValue().get() == _topDivider.get()) return _topDivider->recommendedHeight();
    pf::IRef<GXControlFactory> factory = _provider->controlFactory();
    auto* heights = dynamic_cast<GXControlHeightFactory*>(factory.get());
    // The cast also yields null when there is no factory. GXGridControl takes a height of 0 as
    // unknown and measures the control instead.
    return heights ? heights->heightForControlForData(datum, requester) : 0;
}

std::string GXDividerProvider::accessibilityLabel() const {
    return _topDivider ? _topDivider->accessibilityLabel() : std::string();
}

void GXDividerProvider::_providerItemsModified(pf::Notification* notification) {
    pf::Ref<GXDividerProvider> protectedThis(this);
    std::optional<std::vector<GXIndexRange>> ranges = providerRanges(notification);
    if (ranges && _showDivider)
        for (GXIndexRange& range : *ranges) range.location += 1;
    postProviderItemsModifiedNotificationForRangesObject(ranges, this);
}

void GXDividerProvider::_providerDataSetChanged(pf::Notification* notification) {
    pf::Ref<GXDividerProvider> protectedThis(this);
    // Done before any post, because the wrapped data may just have become empty or gained its
    // first datum, and dataCount() depends on this flag.
    _showDivider = computeShowDivider();
    const pf::Value& label = notification->userInfo()[GXDividerProviderLabelKey];
    if (label.isString()) {
        // Relabelling posts its own notices; the wrapped change is announced once more below.
        addDividerWithLabel(label.stringValue());
    }
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
}
