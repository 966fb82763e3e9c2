/*
 * Fixes a country's code and name at construction; member order matters, as the lookup reads the
 * stored code.
 */
#include "settings/setup/KRXCountryEntry.h"

#include "platform/services/Internationalization.h"

KRXCountryEntry::KRXCountryEntry(std::string code)
    : _countryCode(std::move(code)),
      _countryDisplayString(pf::displayNameOfCountry(_countryCode, pf::systemLanguage()).value_or(_countryCode)) {}
