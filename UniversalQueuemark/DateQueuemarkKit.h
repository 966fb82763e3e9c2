#pragma once

#include "platform/base/Date.h"

#include <optional>

namespace pf {
class Value;
}

// The date `milliseconds` after the start of 1970 (UTC), from a number or a text holding a whole
// number; nullopt for anything else.
std::optional<pf::Date> qmk_dateWithMillisecondsSince1970(const pf::Value& milliseconds);
