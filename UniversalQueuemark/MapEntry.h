/*
 * A message with two optional strings, reached through typed accessors over the base class's
 * indexed storage. A field that is not set differs from one set to an empty string.
 */
#pragma once

#include "UniversalQueuemark/QMUMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>
// A key and its value: one store cookie of the headers.
class MapEntry final : public QMUMessage {
public:
    // Indexes counted from 0, not field numbers: kKey is 0 while its row carries the number 1.
    enum Field : size_t { kKey, kValue };

    MapEntry() = default;
    std::span<const QMUField> fields() const override;

    const std::optional<std::string>& key() const { return stringAt(kKey); }
    void setKey(std::optional<std::string> value) { setStringAt(kKey, std::move(value)); }
    bool hasKey() const { return hasAt(kKey); }
    const std::optional<std::string>& value() const { return stringAt(kValue); }
    void setValue(std::optional<std::string> value) { setStringAt(kValue, std::move(value)); }
    bool hasValue() const { return hasAt(kValue); }

private:
    ~MapEntry() override;
    pf::Ref<QMUMessage> makeEmpty() const override;
};
