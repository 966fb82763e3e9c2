/*
 * Builds a rating from a service dictionary, choosing the class by the dictionary's "system" first
 * and by the asked system second. A subclass such as the movie rating enters at
 * initWithDictionaryAsSystem with its own system, and the base constructor then reads the shared
 * fields for whichever class was picked.
 */
#include "UniversalQueuemark/QMKContentRating.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKMovieContentRating.h"
#include "UniversalQueuemark/QMKShowContentRating.h"

#include <array>
#include <utility>

pf::Ref<QMKContentRating> QMKContentRating::initWithDictionary(const pf::Value& dictionary) {
    return initWithDictionaryAsSystem(dictionary, Unknown);
}

pf::Ref<QMKContentRating> QMKContentRating::initWithDictionaryAsSystem(const pf::Value& dictionary, uint32_t asked) {
    if (!dictionary.isDictionary()) return nullptr;
    uint32_t mapped = systemForString(qmk_optionalStringForKey(dictionary, "system"));
    // A known system beats the asked one: "us_tv" asked as MPAA still gives a show rating, while
    // an absent or unlisted name maps to 0 and falls back to MPAA.
    switch (mapped == Unknown ? asked : mapped) {
    case MPAA: return pf::make<QMKMovieContentRating>(dictionary);
    case USTV: return pf::make<QMKShowContentRating>(dictionary);
    }
    return pf::make<QMKContentRating>(dictionary);
}


uint32_t QMKContentRating::systemForString(const std::optional<std::string>& system) {
    static constexpr std::array<std::pair<const char*, uint32_t>, 2> kSystems{{{"mpaa", MPAA}, {"us_tv", USTV}}};
    return qmk_valueOfName(kSystems, system);
}

// The system is read from the dictionary alone, so a rating whose class came from the fallback
// reports Unknown here.
QMKContentRating::QMKContentRating(const pf::Value& dictionary)
    : _contentRatingSystem(systemForString(qmk_optionalStringForKey(dictionary, "system"))),
      _ratingValue(uint32_t(qmk_numberForKey(dictionary, "value").intValue())),
      _displayName(qmk_optionalStringForKey(dictionary, "displayName")) {}

QMKContentRating::~QMKContentRating() = default;
