/*
 * Looks the dictionary's "name" up in a table of six rating names, once, while the rating is
 * constructed; the audience is not set again after that.
 */
#include "UniversalQueuemark/QMKShowContentRating.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"

#include <array>
#include <utility>

QMKShowContentRating::QMKShowContentRating(const pf::Value& dictionary) : QMKContentRating(dictionary) {
    static constexpr std::array<std::pair<const char*, uint32_t>, 6> kAudiences{
        {{"TV_Y", TV_Y}, {"TV_Y7", TV_Y7}, {"TV_G", TV_G}, {"TV_PG", TV_PG}, {"TV_14", TV_14}, {"TV_MA", TV_MA}}};
    _audience = qmk_valueOfName(kAudiences, qmk_optionalStringForKey(dictionary, "name"));
}

QMKShowContentRating::~QMKShowContentRating() = default;
