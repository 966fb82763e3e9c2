#pragma once

#include "platform/base/Date.h"

#include <optional>
#include <string_view>

// Dates as feeds, channel pages and radio directories write them: ISO 8601, or RFC 822/1123
// with the weekday optional, two- or four-digit years, seconds optional and a numeric or named
// zone. No zone means UTC. Anything else is no date.
std::optional<pf::Date> dateFromFeedText(std::string_view text);
