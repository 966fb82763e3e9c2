#pragma once

#include "Duzuraz/strings/DuzurazEmbeddedLocalizedStringsProvider.h"

#include <map>
#include <string>

// The facade's messages in fr.
class frDuzurazStringsProvider final : public DuzurazEmbeddedLocalizedStringsProvider {
public:
    frDuzurazStringsProvider();
    static std::map<std::string, std::string> table();

private:
    ~frDuzurazStringsProvider() override = default;
};
