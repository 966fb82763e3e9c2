#pragma once

#include "Duzuraz/strings/DuzurazEmbeddedLocalizedStringsProvider.h"

#include <map>
#include <string>

// The facade's messages in fr-CA.
class fr_CADuzurazStringsProvider final : public DuzurazEmbeddedLocalizedStringsProvider {
public:
    fr_CADuzurazStringsProvider();
    static std::map<std::string, std::string> table();

private:
    ~fr_CADuzurazStringsProvider() override = default;
};
