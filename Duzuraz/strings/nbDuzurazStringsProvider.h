#pragma once

#include "Duzuraz/strings/DuzurazEmbeddedLocalizedStringsProvider.h"

#include <map>
#include <string>

// The facade's messages in nb.
class nbDuzurazStringsProvider final : public DuzurazEmbeddedLocalizedStringsProvider {
public:
    nbDuzurazStringsProvider();
    static std::map<std::string, std::string> table();

private:
    ~nbDuzurazStringsProvider() override = default;
};
