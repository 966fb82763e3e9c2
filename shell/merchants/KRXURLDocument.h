#pragma once

#include "shell/merchants/GXMerchant.h"
#include "platform/base/Value.h"

#include <mutex>
#include <string>

// A response loaded for a merchant: its body and what the loader worked out of it, with
// caller-defined metadata such as "catalogagent.internal.original-url".
class KRXURLDocument final : public pf::Object {
public:
    explicit KRXURLDocument(pf::Ref<GXMerchant> merchant) : _merchant(std::move(merchant)) {}

    const pf::Ref<GXMerchant>& merchant() const { return _merchant; }

    const pf::Bytes& content() const { return _content; }
    void setContent(pf::Bytes content) { _content = std::move(content); }
    // The parsed property list; null when the body is not one.
    const pf::Value& propertyList() const { return _propertyList; }
    void setPropertyList(pf::Value propertyList) { _propertyList = std::move(propertyList); }

    pf::Value metadataForKey(const std::string& key) const {
        std::lock_guard guard(_lock);
        return _metadata.isNull() ? pf::Value() : _metadata.objectForKey(key);
    }
    void setMetadataForKey(pf::Value value, const std::string& key) {
        std::lock_guard guard(_lock);
        if (_metadata.isNull()) _metadata = pf::Value::dictionary();
        _metadata.setObjectForKey(std::move(value), key);
    }

private:
    ~KRXURLDocument() override = default;

    pf::Ref<GXMerchant> _merchant;
    pf::Bytes _content;
    pf::Value _propertyList;
    mutable std::mutex _lock;
    pf::Value _metadata;
};

inline pf::Ref<GXMerchant> GXMerchant::merchantForObject(const pf::Object& object) {
    if (auto* document = dynamic_cast<const KRXURLDocument*>(&object)) return document->merchant();
    return nullptr;
}
