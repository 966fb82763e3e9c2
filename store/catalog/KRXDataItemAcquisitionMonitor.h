#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>

class KRXDataItem;
class KRXDataItemAcquisitionMonitor;

class KRXDataItemAcquisitionDelegate {
public:
    virtual ~KRXDataItemAcquisitionDelegate() = default;
    virtual void acquisitionMonitorDidAcquireItemWithIdentifier(KRXDataItemAcquisitionMonitor& monitor,
                                                               const pf::Value& identifier) = 0;
};

// Watches whether the user bought an item that has a buy offer: the store's purchase-acquired
// notification for an item with the same identifier tells the delegate, once, and ends the watch.
class KRXDataItemAcquisitionMonitor final : public pf::Object {
public:
    // Null unless the item's offer type is the buy offer and it has an identifier.
    static pf::Ref<KRXDataItemAcquisitionMonitor> monitorWithDataItem(const pf::Ref<KRXDataItem>& item);
    explicit KRXDataItemAcquisitionMonitor(pf::Value identifier);

    void setDelegate(pf::IWeak<KRXDataItemAcquisitionDelegate> delegate) { _delegate = std::move(delegate); }
    const pf::Value& identifier() const { return _identifier; }
    bool isWatching() const { return _observer != nullptr; }

private:
    ~KRXDataItemAcquisitionMonitor() override;
    void acquired(const pf::Value& identifier);

    const pf::Value _identifier;
    pf::IWeak<KRXDataItemAcquisitionDelegate> _delegate;
    pf::Ref<pf::Object> _observer;
};
