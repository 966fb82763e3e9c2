/*
 * Fills a movie model from its dictionary on top of the common fields, leaving genres and rating
 * to their own classes.
 */
#include "UniversalQueuemark/QMKBasicMovieMetadata.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKGenre.h"
#include "UniversalQueuemark/QMKContentRating.h"

// The initialisers follow the order in which the header declares the fields, which is the order
// C++ runs them in.
QMKBasicMovieMetadata::QMKBasicMovieMetadata(const pf::Value& dictionary)
    : QMKBasicContentMetadata(dictionary),
      _genres(QMKGenre::genresWithDictionaries(qmk_arrayForKey(dictionary, "genres"))),
      _studio(qmk_optionalStringForKey(dictionary, "studio")),
      _contentRating(QMKContentRating::initWithDictionary(qmk_dictionaryForKey(dictionary, "rating"))),
      _duration(qmk_numberForKey(dictionary, "duration").doubleValue()),
      _releaseDate(qmk_dateFromMillisecondsSince1970ForKey(dictionary, "releaseDate")) {}

QMKBasicMovieMetadata::~QMKBasicMovieMetadata() = default;
