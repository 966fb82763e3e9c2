#pragma once

#include "Duzuraz/strings/DuzurazEmbeddedLocalizedStringsProvider.h"

#include <map>
#include <string>

// The facade's messages in nl.
class nlDuzurazStringsProvider final : public DuzurazEmbeddedLocalizedStringsProvider {
public:
    nlDuzurazStringsProvider();
    static std::map<std::string, std::string> table();

private:
    ~nlDuzurazStringsProvider() override = default;
};
