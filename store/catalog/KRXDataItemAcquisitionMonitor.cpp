/*
 * Turns the store's purchase-acquired notification into a single delegate call for one item. The
 * constructor registers a block that compares each acquired item's identifier with the kept one;
 * the first match unregisters it, and an empty _observer means that the watch is over.
 */
#include "store/catalog/KRXDataItemAcquisitionMonitor.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"

pf::Ref<KRXDataItemAcquisitionMonitor> KRXDataItemAcquisitionMonitor::monitorWithDataItem(const pf::Ref<KRXDataItem>& item) {
    if (!item || item->valueForProperty(kKRXDataPropertyOfferType).stringValue() != kKRXDataPropertyOfferTypeBuy) return nullptr;
    pf::Value identifier = item->valueForProperty(kKRXDataPropertyID);
    if (identifier.isNull()) return nullptr;
    return pf::make<KRXDataItemAcquisitionMonitor>(identifier);
}

KRXDataItemAcquisitionMonitor::KRXDataItemAcquisitionMonitor(pf::Value identifier) : _identifier(std::move(identifier)) {
    // Held weakly, because a strong reference in the registered block would keep the monitor alive
    // and its destructor, which unregisters, would not run.
    pf::Weak<KRXDataItemAcquisitionMonitor> weakThis(this);
    _observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXMusicStorePurchaseAcquired, nullptr, nullptr, [weakThis](pf::Notification* notification) {
            auto monitor = weakThis.strongRef();
            auto* item = dynamic_cast<KRXDataObject*>(notification->object());
            if (monitor && item) monitor->acquired(item->valueForProperty(kKRXDataPropertyID));
        });
}

KRXDataItemAcquisitionMonitor::~KRXDataItemAcquisitionMonitor() {
    if (_observer) pf::NotificationCenter::defaultCenter()->removeObserver(_observer.get());
}

void KRXDataItemAcquisitionMonitor::acquired(const pf::Value& identifier) {
    if (!_observer || identifier != _identifier) return;
    // The delegate may drop the last other reference to the monitor during the call.
    pf::Ref<KRXDataItemAcquisitionMonitor> protectedThis(this);
    pf::NotificationCenter::defaultCenter()->removeObserver(_observer.get());
    // Cleared before the delegate is told, so isWatching() is already false inside the callback.
    _observer = nullptr;
    if (auto delegate = _delegate.strongRef()) delegate->acquisitionMonitorDidAcquireItemWithIdentifier(*this, identifier);
}
