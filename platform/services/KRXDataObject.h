#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <mutex>
#include <string>

class KRXDataClient;

// What data items and collections share: the client that made them, a store of property values
// and update transactions. A stored value wins over what the subclass computes
// (concreteValueForProperty). Values may be read and set from any thread; notifications go out on
// the main thread.
class KRXDataObject : public pf::Object {
public:
    pf::Ref<KRXDataClient> dataClient() const;
    // The client's type, kept apart from the client so that it survives the client.
    uint32_t clientType() const { return _clientType; }

    pf::Value valueForProperty(const std::string& property) const;
    // Stores silently; a null value removes the stored one.
    void setValueWithoutTransactionForProperty(pf::Value value, const std::string& property);

    // Changes made between begin and commit are announced once, naming every changed property.
    // Transactions nest; the outermost commit announces. A set outside a transaction is one of its
    // own.
    void beginUpdateTransaction();
    void setValueForProperty(pf::Value value, const std::string& property);
    // options: kKRXDataItemSuppressPropertySetNotification and
    // kKRXDataItemSuppressItemUpdatedNotification (booleans).
    void commitUpdateTransactionWithOptions(const pf::Value& options = {});

    // Keyed values share the property store.
    pf::Value objectForKey(const std::string& key) const { return valueForProperty(key); }
    void setObjectForKey(pf::Value value, const std::string& key) {
        setValueWithoutTransactionForProperty(std::move(value), key);
    }

    // Every stored value, by property.
    pf::Value storedValues() const;
    // Hands the stored values and their version (it grows with every change of them) to
    // `reader` under the object's lock, without copying them; the reader must not call back into
    // the object.
    template <typename Reader> void readStoredValues(Reader&& reader) const {
        std::lock_guard<std::mutex> guard(_lock);
        reader(_values.dictionaryValue(), _valuesVersion.load(std::memory_order_relaxed));
    }
    // That version, without the lock: it moves after the values it counts have changed.
    uint64_t storedValuesVersion() const { return _valuesVersion.load(std::memory_order_acquire); }
    pf::Value dictionary() const { return storedValues(); }
    // Grows with every change of any object's stored values: two equal readings mean that no
    // object's stored values changed in between, without asking each object.
    static uint64_t storedValuesGeneration();

    std::string description() const override;

protected:
    explicit KRXDataObject(const pf::Ref<KRXDataClient>& dataClient);
    ~KRXDataObject() override;

    // What the object knows without a stored value; null by default.
    virtual pf::Value concreteValueForProperty(const std::string& property) const;
    virtual const char* className() const = 0;

private:
    void announce(const pf::Value& changes, const pf::Value& options);

    const pf::Weak<KRXDataClient> _dataClient;
    const uint32_t _clientType;
    mutable std::mutex _lock;
    pf::Value _values = pf::Value::dictionary();
    std::atomic<uint64_t> _valuesVersion{0};
    int _transactionDepth = 0;
    pf::Value _pendingChanges = pf::Value::dictionary();
};
