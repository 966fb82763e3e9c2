/*
 * Turns the dictionary's "name" into a rating number through a fixed table, after the base
 * constructor has read the shared fields.
 */
#include "UniversalQueuemark/QMKMovieContentRating.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"

#include <array>
#include <utility>

QMKMovieContentRating::QMKMovieContentRating(const pf::Value& dictionary) : QMKContentRating(dictionary) {
    static constexpr std::array<std::pair<const char*, uint32_t>, 7> kRatings{
        {{"NR", NR}, {"G", G}, {"PG", PG}, {"PG_13", PG_13}, {"R", R}, {"NC_17", NC_17}, {"UR", UR}}};
    // "PG_13" gives 4; an absent or unlisted name gives 0, which is Unknown.
    _rating = qmk_valueOfName(kRatings, qmk_optionalStringForKey(dictionary, "name"));
}

QMKMovieContentRating::~QMKMovieContentRating() = default;
