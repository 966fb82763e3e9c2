#pragma once

#include "Duzuraz/strings/DuzurazEmbeddedLocalizedStringsProvider.h"

#include <map>
#include <string>

// The facade's messages in pt.
class ptDuzurazStringsProvider final : public DuzurazEmbeddedLocalizedStringsProvider {
public:
    ptDuzurazStringsProvider();
    static std::map<std::string, std::string> table();

private:
    ~ptDuzurazStringsProvider() override = default;
};
