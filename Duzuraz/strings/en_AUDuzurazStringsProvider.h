#pragma once

#include "Duzuraz/strings/DuzurazEmbeddedLocalizedStringsProvider.h"

#include <map>
#include <string>

// The facade's messages in en-AU.
class en_AUDuzurazStringsProvider final : public DuzurazEmbeddedLocalizedStringsProvider {
public:
    en_AUDuzurazStringsProvider();
    static std::map<std::string, std::string> table();

private:
    ~en_AUDuzurazStringsProvider() override = default;
};
