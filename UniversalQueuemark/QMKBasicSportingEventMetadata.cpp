/*
 * Fills a sporting event model: the common fields, then the start time, converted from
 * milliseconds since 1970.
 */
#include "UniversalQueuemark/QMKBasicSportingEventMetadata.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"

QMKBasicSportingEventMetadata::QMKBasicSportingEventMetadata(const pf::Value& dictionary)
    : QMKBasicContentMetadata(dictionary),
      _startGameTime(qmk_dateFromMillisecondsSince1970ForKey(dictionary, "startGameTime")) {}

QMKBasicSportingEventMetadata::~QMKBasicSportingEventMetadata() = default;
