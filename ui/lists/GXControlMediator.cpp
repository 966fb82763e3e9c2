/*
 * Announces changes of a menu row through the default notification center, with the mediator as
 * the object. The threshold kind works out its active flag instead of being told it: it observes
 * its providers, and each notice compares the group's data count with the threshold. Replacing the
 * providers moves the observation along with the group.
 */
#include "ui/lists/GXControlMediator.h"

#include "platform/foundation/NotificationCenter.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXProviderGroup.h"

pf::Ref<GXControlMediator> GXControlMediator::mediator() { return pf::make<GXControlMediator>(); }

pf::Ref<GXControlMediator> GXControlMediator::mediatorWithControlIdentifier(pf::Ref<GXControl> control,
                                                                           std::optional<std::string> identifier) {
    auto mediator = pf::make<GXControlMediator>();
    // The fields are filled directly, not through the setters, so creating a mediator posts
    // nothing.
    mediator->_control = std::move(control);
    mediator->_identifier = std::move(identifier);
    return mediator;
}

GXControlMediator::~GXControlMediator() = default;

void GXControlMediator::setActive(bool active) {
    if (active == _active) return;
    // The new value is stored before the notice goes out, so an observer that reads it back sees
    // the new state.
    _active = active;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediatorActiveStateChanged, this);
}

void GXControlMediator::setControl(pf::Ref<GXControl> control) {
    if (control == _control) return;
    _control = std::move(control);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediatorControlChanged, this);
}

void GXControlMediator::setPreviewControl(pf::Ref<GXControl> preview) {
    if (preview == _preview) return;
    _preview = std::move(preview);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediatorPreviewControlChanged, this);
}

// The empty group lets the other methods use `_dataProviderGroup` without a null check.
GXThresholdControlMediator::GXThresholdControlMediator() : _dataProviderGroup(GXProviderGroup::groupWithProviders({})) {}

GXThresholdControlMediator::~GXThresholdControlMediator() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void GXThresholdControlMediator::observeProviders(bool observe) {
    auto center = pf::NotificationCenter::defaultCenter();
    for (const auto& provider : _dataProviderGroup->providers()) {
        if (!provider) continue;
        const pf::Object* object = provider.object().get();
        for (const char* name : {GXProviderItemsModifiedNotification, GXProviderDataSetChangedNotification}) {
            if (observe)
                center->addObserverSelectorNameObject(this, &GXThresholdControlMediator::_dataProviderChanged, name,
                                                      object);
            else
                center->removeObserverNameObject(this, name, object);
        }
    }
}

void GXThresholdControlMediator::setDataProviders(std::vector<pf::IRef<GXProvider>> providers) {
    // `observeProviders` works on the group in place, so the old one must be let go before it is
    // replaced; otherwise its providers would keep notifying this mediator.
    observeProviders(false);
    _dataProviderGroup = GXProviderGroup::groupWithProviders(std::move(providers));
    observeProviders(true);
}

void GXThresholdControlMediator::setDataProvider(pf::IRef<GXProvider> provider) {
    std::vector<pf::IRef<GXProvider>> providers;
    if (provider) providers.push_back(std::move(provider));
    setDataProviders(std::move(providers));
}

void GXThresholdControlMediator::setActiveThreshold(int32_t threshold) {
    _activeThreshold = threshold;
    refreshActiveState();
}

// With a threshold of 3, a count of 2 gives inactive and 3 gives active; `setActive` posts only
// when the answer flips.
void GXThresholdControlMediator::refreshActiveState() { setActive(_dataProviderGroup->dataCount() >= _activeThreshold); }
