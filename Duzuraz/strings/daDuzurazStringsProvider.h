#pragma once

#include "Duzuraz/strings/DuzurazEmbeddedLocalizedStringsProvider.h"

#include <map>
#include <string>

// The facade's messages in da.
class daDuzurazStringsProvider final : public DuzurazEmbeddedLocalizedStringsProvider {
public:
    daDuzurazStringsProvider();
    static std::map<std::string, std::string> table();

private:
    ~daDuzurazStringsProvider() override = default;
};
