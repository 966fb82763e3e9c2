/*
 * Passes another provider's data through or withholds it, depending on how many data a group of
 * watched providers holds. Notices drive it: a data-set change in a watched provider recounts the
 * group and may flip _hidden, while the wrapped provider's own notices are posted again with this
 * object as sender when it is showing. The read methods consult _hidden and do not recount, so
 * what they report changes in step with the notices.
 */
#include "ui/lists/GXDependentProvider.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXProviderGroup.h"
#include "ui/lists/GXProviderHelpers.h"

pf::Ref<GXDependentProvider> GXDependentProvider::providerWithDependentProviderProvidersThreshold(
    pf::IRef<GXProvider> dependent, std::vector<pf::IRef<GXProvider>> providers, int32_t threshold) {
    return pf::make<GXDependentProvider>(std::move(dependent), std::move(providers), threshold);
}

GXDependentProvider::GXDependentProvider(pf::IRef<GXProvider> dependent, std::vector<pf::IRef<GXProvider>> providers,
                                         int32_t threshold)
    : _provider(std::move(dependent)),
      _providerGroup(GXProviderGroup::groupWithProviders(std::move(providers))),
      _threshold(threshold) {
    auto center = pf::NotificationCenter::defaultCenter();
    // Item modifications are not observed here, because only the group's count matters. Null
    // entries are skipped.
    for (const auto& watched : _providerGroup->providers())
        if (watched)
            center->addObserverSelectorNameObject(this, &GXDependentProvider::_watchedProviderChanged,
                                                  GXProviderDataSetChangedNotification, watched.object().get());
    if (_provider) {
        center->addObserverSelectorNameObject(this, &GXDependentProvider::_dependentProviderChanged,
                                              GXProviderDataSetChangedNotification, _provider.object().get());
        center->addObserverSelectorNameObject(this, &GXDependentProvider::_dependentProviderModified,
                                              GXProviderItemsModifiedNotification, _provider.object().get());
    }
    // Set without a notice, as this is only the starting state. The test is strict: with a
    // threshold of 3, three watched data still show the provider and four hide it.
    _hidden = _providerGroup->dataCount() > _threshold;
}

GXDependentProvider::~GXDependentProvider() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

const std::vector<pf::IRef<GXProvider>>& GXDependentProvider::providers() const { return _providerGroup->providers(); }

int32_t GXDependentProvider::dataCount() const { return _hidden || !_provider ? 0 : _provider->dataCount(); }

pf::Value GXDependentProvider::dataAtIndex(int32_t index) const {
    return _hidden || !_provider ? pf::Value() : _provider->dataAtIndex(index);
}

std::optional<std::string> GXDependentProvider::hashForDataAtIndex(int32_t index) const {
    if (_hidden || !_provider) return std::nullopt;
    return _provider->hashForDataAtIndex(index);
}

// Unlike the data, the factory is handed out even while hidden.
pf::IRef<GXControlFactory> GXDependentProvider::controlFactory() const {
    return _provider ? _provider->controlFactory() : nullptr;
}

void GXDependentProvider::_watchedProviderChanged(pf::Notification*) {
    // An observer may release the last outside reference during the post.
    pf::Ref<GXDependentProvider> protectedThis(this);
    int32_t count = _providerGroup->dataCount();
    bool hidden = count > _threshold;
    // With a threshold of 2, going from 1 to 2 data is silent. Going to 3 sets _hidden before
    // posting, so an observer that asks for dataCount() at once gets 0.
    if (hidden == _hidden) return;
    _hidden = hidden;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
}

void GXDependentProvider::_dependentProviderChanged(pf::Notification*) {
    // The count stays 0 while hidden, so there is nothing to report; the notice posted on
    // reappearing covers whatever changed meanwhile.
    if (_hidden) return;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
}

void GXDependentProvider::_dependentProviderModified(pf::Notification* notification) {
    if (_hidden) return;
    // Indices are the same on both sides, so the ranges pass on unshifted.
    postProviderItemsModifiedNotificationForRangesObject(providerRanges(notification), this);
}
