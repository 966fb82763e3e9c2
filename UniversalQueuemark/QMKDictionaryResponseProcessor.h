#pragma once

#include "platform/base/Error.h"
#include "platform/base/Value.h"

#include <functional>
#include <optional>
#include <string>

// Turns a reply body into what a request hands back; null with a reason when it cannot.
class QMKResponseProcessor {
public:
    virtual ~QMKResponseProcessor() = default;
    virtual pf::Value processResponseData(const pf::Bytes& data, pf::Ref<pf::Error>* error) const = 0;
};

// A JSON object reply, or the object found at a dotted key path inside it, optionally made into
// a model value by `objectClass` (which answers null for a dictionary it cannot take).
class QMKDictionaryResponseProcessor final : public QMKResponseProcessor {
public:
    using ObjectClass = std::function<pf::Value(const pf::Value& dictionary)>;

    explicit QMKDictionaryResponseProcessor(std::optional<std::string> dictionaryKeyPath = std::nullopt,
                                            ObjectClass objectClass = nullptr)
        : _dictionaryKeyPath(std::move(dictionaryKeyPath)), _objectClass(std::move(objectClass)) {}

    const std::optional<std::string>& dictionaryKeyPath() const { return _dictionaryKeyPath; }

    pf::Value processResponseData(const pf::Bytes& data, pf::Ref<pf::Error>* error) const override;

private:
    const std::optional<std::string> _dictionaryKeyPath;
    const ObjectClass _objectClass;
};
