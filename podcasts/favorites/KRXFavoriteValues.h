#pragma once

#include "platform/base/Value.h"

#include <optional>
#include <string>

// Reading the loosely typed values of stored favourites and store pages.
namespace KRXFavoriteValues {

// A string as it stands, a whole number in decimal; nullopt for anything else.
std::optional<std::string> textOf(const pf::Value& value);
std::optional<std::string> stringOf(const pf::Value& value);
void setIfPresent(pf::Value& dictionary, const std::optional<std::string>& value, const char* key);
// "krx-favorite-link-20", else "krx-favorite-link"; null when the item has neither.
const pf::Value& favoriteLinkOf(const pf::Value& item);

}  // namespace KRXFavoriteValues
