#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>

// One named route of the service: its endpoint URL (which may hold placeholders a request fills
// in) and its HTTP method.
class QMKServerRoute final : public pf::Object {
public:
    // Null for anything but a dictionary.
    static pf::Ref<QMKServerRoute> initWithDictionary(const pf::Value& dictionary);

    std::optional<std::string> endpointURLString() const;
    // "GET" unless the route names a method.
    std::string HTTPMethod() const;
    const pf::Value& dictionary() const { return _dictionary; }
    std::string description() const override;

    explicit QMKServerRoute(pf::Value dictionary);

private:
    ~QMKServerRoute() override = default;
    const pf::Value _dictionary;
};
