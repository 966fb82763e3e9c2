/*
 * Turns loosely typed values of stored favourites and store pages into strings and links,
 * answering nullopt or the null value where the type does not fit.
 */
#include "podcasts/favorites/KRXFavoriteValues.h"

#include <cmath>

namespace KRXFavoriteValues {

std::optional<std::string> textOf(const pf::Value& value) {
    if (value.isString()) return value.stringValue();
    if (value.isInteger()) return std::to_string(value.intValue());
    if (value.isReal()) {
        double number = value.doubleValue();
        // Below 9.0e15 (under 2^53) a double holds whole numbers exactly and the cast cannot
        // overflow: 42.0 gives "42", while 42.5, NaN and infinity fall through to nullopt.
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.0e15)
            return std::to_string(static_cast<int64_t>(number));
    }
    return std::nullopt;
}

std::optional<std::string> stringOf(const pf::Value& value) {
    if (value.isString()) return value.stringValue();
    return std::nullopt;
}

void setIfPresent(pf::Value& dictionary, const std::optional<std::string>& value, const char* key) {
    if (value) dictionary.setObjectForKey(*value, key);
}

const pf::Value& favoriteLinkOf(const pf::Value& item) {
    const pf::Value& link = item["krx-favorite-link-20"];
    if (link.isDictionary()) return link;
    const pf::Value& older = item["krx-favorite-link"];
    if (older.isDictionary()) return older;
    return pf::nullValue();
}

}  // namespace KRXFavoriteValues
