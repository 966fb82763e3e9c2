#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/store/QVMetricsEvent.h"

#include <string>

// Hands a station's or a section's dictionary to the metrics framework when it fills a location.
class KRXRadioMetricsEventFieldProvider final : public pf::Object, public QVMetricsEventFieldProvider {
public:
    explicit KRXRadioMetricsEventFieldProvider(pf::Value dictionary) : _dictionary(std::move(dictionary)) {}

    const pf::Value& dictionary() const { return _dictionary; }
    pf::Value valueForMetricsField(const std::string& field) override { return _dictionary[field]; }

private:
    ~KRXRadioMetricsEventFieldProvider() override = default;
    const pf::Value _dictionary;
};
