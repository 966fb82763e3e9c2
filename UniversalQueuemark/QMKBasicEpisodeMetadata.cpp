/*
 * Fills an episode model from its dictionary, after the base class has read the common fields from
 * the same one. The nested rating and playable dictionaries are handed to their own classes.
 */
#include "UniversalQueuemark/QMKBasicEpisodeMetadata.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKShowContentRating.h"
#include "UniversalQueuemark/QMKPlayable.h"

// The release date arrives in milliseconds: 86400000 means the start of 2 January 1970 UTC. The
// rating is built as a QMKShowContentRating, though the field is typed as the general
// QMKContentRating.
QMKBasicEpisodeMetadata::QMKBasicEpisodeMetadata(const pf::Value& dictionary)
    : QMKBasicContentMetadata(dictionary),
      _showTitle(qmk_optionalStringForKey(dictionary, "showTitle")),
      _canonicalShowID(qmk_optionalStringForKey(dictionary, "showId")),
      _canonicalSeasonID(qmk_optionalStringForKey(dictionary, "seasonId")),
      _seasonNumber(qmk_numberForKey(dictionary, "seasonNumber")),
      _episodeNumber(qmk_numberForKey(dictionary, "episodeNumber")),
      _duration(qmk_numberForKey(dictionary, "duration").doubleValue()),
      _releaseDate(qmk_dateFromMillisecondsSince1970ForKey(dictionary, "releaseDate")),
      _contentRating(QMKShowContentRating::initWithDictionary(qmk_dictionaryForKey(dictionary, "rating"))),
      _playable(QMKPlayable::initWithDictionary(qmk_dictionaryForKey(dictionary, "playable"))) {}

QMKBasicEpisodeMetadata::~QMKBasicEpisodeMetadata() = default;
