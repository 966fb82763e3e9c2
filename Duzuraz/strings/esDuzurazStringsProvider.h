#pragma once

#include "Duzuraz/strings/DuzurazEmbeddedLocalizedStringsProvider.h"

#include <map>
#include <string>

// The facade's messages in es.
class esDuzurazStringsProvider final : public DuzurazEmbeddedLocalizedStringsProvider {
public:
    esDuzurazStringsProvider();
    static std::map<std::string, std::string> table();

private:
    ~esDuzurazStringsProvider() override = default;
};
