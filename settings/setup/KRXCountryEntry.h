#pragma once

#include "platform/base/Object.h"

#include <string>

// One row of the country chooser: an ISO 3166 code and its name in the system language (the
// code itself when the locale service has no name for it).
class KRXCountryEntry final : public pf::Object {
public:
    static pf::Ref<KRXCountryEntry> initWithISOCode(const std::string& code) { return pf::make<KRXCountryEntry>(code); }
    explicit KRXCountryEntry(std::string code);

    const std::string& countryCode() const { return _countryCode; }
    const std::string& countryDisplayString() const { return _countryDisplayString; }
    std::string description() const override { return _countryCode + " " + _countryDisplayString; }

private:
    ~KRXCountryEntry() override = default;
    std::string _countryCode;
    std::string _countryDisplayString;
};
