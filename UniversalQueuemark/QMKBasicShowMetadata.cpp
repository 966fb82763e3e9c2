/*
 * Fills a show model from its dictionary on top of the common fields, leaving genres and rating to
 * their own classes.
 */
#include "UniversalQueuemark/QMKBasicShowMetadata.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKGenre.h"
#include "UniversalQueuemark/QMKContentRating.h"

// Both dates are read as milliseconds since 1970 and independently of each other; nothing here
// checks that the finale follows the release.
QMKBasicShowMetadata::QMKBasicShowMetadata(const pf::Value& dictionary)
    : QMKBasicContentMetadata(dictionary),
      _contentRating(QMKContentRating::initWithDictionary(qmk_dictionaryForKey(dictionary, "rating"))),
      _releaseDate(qmk_dateFromMillisecondsSince1970ForKey(dictionary, "releaseDate")),
      _finaleDate(qmk_dateFromMillisecondsSince1970ForKey(dictionary, "finaleDate")),
      _genres(QMKGenre::genresWithDictionaries(qmk_arrayForKey(dictionary, "genres"))),
      _network(qmk_optionalStringForKey(dictionary, "network")) {}

QMKBasicShowMetadata::~QMKBasicShowMetadata() = default;
