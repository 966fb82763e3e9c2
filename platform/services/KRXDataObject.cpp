/*
 * Stores an object's property values under its lock and counts each change twice, in the object's
 * own version and in a generation shared by all objects. Reads prefer the stored value and turn to
 * the subclass only when there is none. Changes made with setValueForProperty gather until the
 * outermost commit, which announces them together after releasing the lock. Silent sets bypass
 * that gathering but still move both counters.
 */
#include "platform/services/KRXDataObject.h"

#include "platform/base/Format.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXKeyedValues.h"
#include "platform/services/KRXMainThread.h"

#include <atomic>

namespace {

std::atomic<uint64_t>& generation() {
    static std::atomic<uint64_t> value{0};
    return value;
}

// Under the changed object's lock, after the change: a reader that finds the generation as it
// was before reading an object has read the object's values as they are.
void valuesChanged() { generation().fetch_add(1); }

}  // namespace

uint64_t KRXDataObject::storedValuesGeneration() { return generation().load(); }

// A null client is accepted and gives type 0.
KRXDataObject::KRXDataObject(const pf::Ref<KRXDataClient>& dataClient)
    : _dataClient(dataClient), _clientType(dataClient ? dataClient->clientType() : 0) {}

KRXDataObject::~KRXDataObject() = default;

pf::Ref<KRXDataClient> KRXDataObject::dataClient() const { return _dataClient.strongRef(); }

pf::Value KRXDataObject::valueForProperty(const std::string& property) const {
    {
        std::lock_guard<std::mutex> guard(_lock);
        const pf::Value& stored = _values[property];
        // The copy for the caller is made while the lock is still held. The lock is released
        // before the subclass is asked, because the mutex is not recursive and a computed value
        // may itself need valueForProperty.
        if (!stored.isNull()) return stored;
    }
    return concreteValueForProperty(property);
}

pf::Value KRXDataObject::concreteValueForProperty(const std::string&) const { return {}; }

void KRXDataObject::setValueWithoutTransactionForProperty(pf::Value value,
                                                          const std::string& property) {
    std::lock_guard<std::mutex> guard(_lock);
    KRXStoreKeyedValue(_values, std::move(value), property);
    _valuesVersion.fetch_add(1, std::memory_order_release);
    valuesChanged();
}

pf::Value KRXDataObject::storedValues() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _values;
}

void KRXDataObject::beginUpdateTransaction() {
    std::lock_guard<std::mutex> guard(_lock);
    ++_transactionDepth;
}

// Outside a transaction the depth goes from 0 to 1 and back to 0, which announces this one change;
// inside one, the change waits for the outer commit. The lock is taken anew for each step because
// begin and commit lock it themselves.
void KRXDataObject::setValueForProperty(pf::Value value, const std::string& property) {
    bool ownTransaction;
    {
        std::lock_guard<std::mutex> guard(_lock);
        ownTransaction = _transactionDepth == 0;
    }
    if (ownTransaction) beginUpdateTransaction();
    {
        std::lock_guard<std::mutex> guard(_lock);
        // A removal is announced as a null new value.
        _pendingChanges.setObjectForKey(value, property);
        if (value.isNull()) {
            _values.removeObjectForKey(property);
        } else {
            _values.setObjectForKey(std::move(value), property);
        }
        _valuesVersion.fetch_add(1, std::memory_order_release);
        valuesChanged();
    }
    if (ownTransaction) commitUpdateTransactionWithOptions();
}

void KRXDataObject::commitUpdateTransactionWithOptions(const pf::Value& options) {
    pf::Value changes;
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (_transactionDepth == 0) return;  // a commit without a begin has nothing to announce
        // After two begins, the first commit takes the depth from 2 to 1 and ends here; the second
        // reaches 0 and announces. Only the options of that last commit count.
        if (--_transactionDepth > 0) return;
        // Leaves an empty dictionary for the next transaction and lets the announcement run
        // without the lock.
        changes = std::exchange(_pendingChanges, pf::Value::dictionary());
    }
    if (changes.count() == 0) return;
    announce(changes, options);
}

void KRXDataObject::announce(const pf::Value& changes, const pf::Value& options) {
    pf::Ref<pf::Object> self(this);
    if (!options[kKRXDataItemSuppressPropertySetNotification].boolValue()) {
        KRXPostNotificationOnMainThread(kKRXDataItemPropertySetNotification, self,
                                        pf::Value::dictionary({{kKRXPropertiesUpdated, changes}}));
    }
    if (!options[kKRXDataItemSuppressItemUpdatedNotification].boolValue()) {
        // The client is held weakly, so the notification's object is null once the client is gone.
        KRXPostNotificationOnMainThread(
            kKRXDataItemUpdatedNotification, dataClient(),
            pf::Value::dictionary({{kKRXDataItemKey, self}, {kKRXPropertiesUpdated, changes}}));
    }
}

// Reads through valueForProperty, so computed values show up too; it must not be called with the
// lock held.
std::string KRXDataObject::description() const {
    return pf::format("<%s %@ \"%s\">", className(), valueForProperty(kKRXDataPropertyID),
                      valueForProperty(kKRXDataPropertyName).stringValue().c_str());
}
