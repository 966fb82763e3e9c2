#pragma once

#include "Duzuraz/strings/DuzurazEmbeddedLocalizedStringsProvider.h"

#include <map>
#include <string>

// The facade's messages in fi.
class fiDuzurazStringsProvider final : public DuzurazEmbeddedLocalizedStringsProvider {
public:
    fiDuzurazStringsProvider();
    static std::map<std::string, std::string> table();

private:
    ~fiDuzurazStringsProvider() override = default;
};
