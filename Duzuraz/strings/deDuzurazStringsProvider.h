#pragma once

#include "Duzuraz/strings/DuzurazEmbeddedLocalizedStringsProvider.h"

#include <map>
#include <string>

// The facade's messages in de.
class deDuzurazStringsProvider final : public DuzurazEmbeddedLocalizedStringsProvider {
public:
    deDuzurazStringsProvider();
    static std::map<std::string, std::string> table();

private:
    ~deDuzurazStringsProvider() override = default;
};
