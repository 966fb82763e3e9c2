#pragma once

#include "Duzuraz/strings/DuzurazEmbeddedLocalizedStringsProvider.h"

#include <map>
#include <string>

// The facade's messages in en.
class enDuzurazStringsProvider final : public DuzurazEmbeddedLocalizedStringsProvider {
public:
    enDuzurazStringsProvider();
    static std::map<std::string, std::string> table();

private:
    ~enDuzurazStringsProvider() override = default;
};
