#pragma once

#include "Duzuraz/strings/DuzurazEmbeddedLocalizedStringsProvider.h"

#include <map>
#include <string>

// The facade's messages in sv.
class svDuzurazStringsProvider final : public DuzurazEmbeddedLocalizedStringsProvider {
public:
    svDuzurazStringsProvider();
    static std::map<std::string, std::string> table();

private:
    ~svDuzurazStringsProvider() override = default;
};
