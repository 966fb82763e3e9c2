/*
 * Presents the leading items of another provider as a provider of its own. Reads take one mutex
 * and check the index against the smaller of the limit and the inner count before the inner
 * provider is asked. Change notices from the inner provider come in through the default
 * notification center, are clipped if they carry ranges, and go out again with this object as the
 * sender.
 */
#include "ui/lists/GXSubsetProvider.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXProviderHelpers.h"

#include <algorithm>

pf::Ref<GXSubsetProvider> GXSubsetProvider::providerWithProvider(pf::IRef<GXProvider> provider) {
    return providerWithProviderDataLimit(std::move(provider), kNoLimit);
}

pf::Ref<GXSubsetProvider> GXSubsetProvider::providerWithProviderDataLimit(pf::IRef<GXProvider> provider,
                                                                          int32_t limit) {
    if (!provider) return nullptr;
    return pf::make<GXSubsetProvider>(std::move(provider), limit);
}

GXSubsetProvider::GXSubsetProvider(pf::IRef<GXProvider> provider, int32_t limit)
    : _provider(std::move(provider)), _dataLimit(limit) {
    // Both registrations name the inner provider as sender, so the notices of other providers do
    // not arrive here.
    auto center = pf::NotificationCenter::defaultCenter();
    const pf::Object* inner = _provider.object().get();
    center->addObserverSelectorNameObject(this, &GXSubsetProvider::_innerProviderChanged,
                                          GXProviderItemsModifiedNotification, inner);
    center->addObserverSelectorNameObject(this, &GXSubsetProvider::_innerProviderChanged,
                                          GXProviderDataSetChangedNotification, inner);
}

GXSubsetProvider::~GXSubsetProvider() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void GXSubsetProvider::setDataLimit(int32_t limit) {
    std::lock_guard<std::mutex> hold(_lock);
    _dataLimit.store(limit);
}

// The caller must already hold the lock: the mutex is not recursive, and dataAtIndex() needs the
// check and the read under one hold.
int32_t GXSubsetProvider::countLocked() const { return std::min(_dataLimit.load(), _provider->dataCount()); }

int32_t GXSubsetProvider::dataCount() const {
    std::lock_guard<std::mutex> hold(_lock);
    return countLocked();
}

pf::Value GXSubsetProvider::dataAtIndex(int32_t index) const {
    std::lock_guard<std::mutex> hold(_lock);
    if (index < 0 || index >= countLocked()) return {};
    return _provider->dataAtIndex(index);
}

std::optional<std::string> GXSubsetProvider::hashForDataAtIndex(int32_t index) const {
    std::lock_guard<std::mutex> hold(_lock);
    if (index < 0 || index >= countLocked()) return std::nullopt;
    return _provider->hashForDataAtIndex(index);
}

pf::IRef<GXControlFactory> GXSubsetProvider::controlFactory() const { return _provider->controlFactory(); }

void GXSubsetProvider::_innerProviderChanged(pf::Notification* notification) {
    // A receiver of the re-posted notice may drop the last reference to this object; this one
    // keeps it alive until the method returns.
    pf::Ref<GXSubsetProvider> protectedThis(this);
    auto center = pf::NotificationCenter::defaultCenter();
    std::optional<std::vector<GXIndexRange>> ranges = providerRanges(notification);
    if (!ranges) {
        center->postNotificationNameObject(notification->name(), this);
        return;
    }
    // With a limit of 10, changed items 8 to 12 are passed on as 8 and 9, and a change at 15 alone
    // posts nothing. The max() keeps a negative limit from becoming a huge size_t.
    GXIndexRange shown{0, size_t(std::max(0, dataLimit()))};
    std::vector<GXIndexRange> clipped;
    for (const GXIndexRange& range : *ranges) {
        GXIndexRange part = range.intersection(shown);
        if (!part.isEmpty()) clipped.push_back(part);
    }
    if (clipped.empty()) return;
    postProviderItemsModifiedNotificationForRangesObject(clipped, this);
}
