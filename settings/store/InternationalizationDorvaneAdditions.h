#pragma once

#include "platform/base/Value.h"

namespace pf {
class Bundle;
}

// Every localization of the bundle (the main bundle when none is given) with its display name:
// the "UseMe" text of that localization's "Localizable" strings, else the localization code
// itself. What the language choosers list.
pf::Value languageKeysAndDisplayStrings();
pf::Value languageKeysAndDisplayStrings(const pf::Bundle& bundle);
