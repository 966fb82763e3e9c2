#pragma once

#include "Duzuraz/strings/DuzurazEmbeddedLocalizedStringsProvider.h"

#include <map>
#include <string>

// The facade's messages in en-GB.
class en_GBDuzurazStringsProvider final : public DuzurazEmbeddedLocalizedStringsProvider {
public:
    en_GBDuzurazStringsProvider();
    static std::map<std::string, std::string> table();

private:
    ~en_GBDuzurazStringsProvider() override = default;
};
