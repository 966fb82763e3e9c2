/*
 * Fills a season model: the common fields first, then its number, rating and the identifier of its
 * show.
 */
#include "UniversalQueuemark/QMKBasicSeasonMetadata.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKShowContentRating.h"

// Uses the show variant of the rating, as episodes do, where movies and shows use QMKContentRating
// itself.
QMKBasicSeasonMetadata::QMKBasicSeasonMetadata(const pf::Value& dictionary)
    : QMKBasicContentMetadata(dictionary),
      _seasonNumber(qmk_numberForKey(dictionary, "seasonNumber")),
      _contentRating(QMKShowContentRating::initWithDictionary(qmk_dictionaryForKey(dictionary, "rating"))),
      _canonicalShowID(qmk_optionalStringForKey(dictionary, "showId")) {}

QMKBasicSeasonMetadata::~QMKBasicSeasonMetadata() = default;
