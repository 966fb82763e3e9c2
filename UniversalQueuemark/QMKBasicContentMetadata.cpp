/*
 * Turns a catalogue dictionary into the model class that fits it. The factory maps the
 * dictionary's type name to a number, falls back to the type the caller asked for, and hands the
 * same dictionary to the chosen constructor. Each subclass constructor passes it on to the base
 * constructor here, which reads the fields common to all of them.
 */
#include "UniversalQueuemark/QMKBasicContentMetadata.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKModelList.h"
#include "UniversalQueuemark/QMKBasicEpisodeMetadata.h"
#include "UniversalQueuemark/QMKBasicMovieMetadata.h"
#include "UniversalQueuemark/QMKBasicSeasonMetadata.h"
#include "UniversalQueuemark/QMKBasicShowMetadata.h"
#include "UniversalQueuemark/QMKBasicSportingEventMetadata.h"
#include "UniversalQueuemark/QMKContentRating.h"

#include <array>
#include <utility>

pf::Ref<QMKBasicContentMetadata> QMKBasicContentMetadata::initWithDictionaryAsType(const pf::Value& dictionary,
                                                                                   uint32_t asked) {
    if (!dictionary.isDictionary()) return nullptr;
    uint32_t mapped = contentTypeForString(qmk_optionalStringForKey(dictionary, "type"));
    // The dictionary's own type wins over the asked one. A "Season" read through the episode class
    // maps to 3 and gives a season model; with no type, the asked 4 gives an episode model.
    switch (mapped == Unknown ? asked : mapped) {
    case Movie: return pf::make<QMKBasicMovieMetadata>(dictionary);
    case Show: return pf::make<QMKBasicShowMetadata>(dictionary);
    case Season: return pf::make<QMKBasicSeasonMetadata>(dictionary);
    case Episode: return pf::make<QMKBasicEpisodeMetadata>(dictionary);
    case SportingEvent: return pf::make<QMKBasicSportingEventMetadata>(dictionary);
    }
    // Reached when neither the dictionary nor the caller names one of the five kinds; the model
    // then carries the common fields alone.
    return pf::make<QMKBasicContentMetadata>(dictionary);
}

std::vector<pf::Ref<QMKBasicContentMetadata>> QMKBasicContentMetadata::listWithDictionaries(const pf::Value& array,
                                                                                            uint32_t asked) {
    // The type is decided per element, so one list can hold models of different classes; check the
    // class before casting an element down.
    return qmk_modelsWithDictionaries<QMKBasicContentMetadata>(
        array, [&](const pf::Value& dictionary) { return initWithDictionaryAsType(dictionary, asked); });
}

uint32_t QMKBasicContentMetadata::contentTypeForString(const std::optional<std::string>& type) {
    static constexpr std::array<std::pair<const char*, uint32_t>, 5> kTypes{
        {{"Movie", Movie}, {"Show", Show}, {"Season", Season}, {"Episode", Episode}, {"SportingEvent", SportingEvent}}};
    return qmk_valueOfName(kTypes, type);
}

// The content type comes from the dictionary alone, not from the asked type, so a model chosen by
// the fallback still reports Unknown.
QMKBasicContentMetadata::QMKBasicContentMetadata(const pf::Value& dictionary)
    : _contentType(contentTypeForString(qmk_optionalStringForKey(dictionary, "type"))),
      _canonicalID(qmk_optionalStringForKey(dictionary, "id")),
      _title(qmk_optionalStringForKey(dictionary, "title")),
      _shortTitle(qmk_optionalStringForKey(dictionary, "shortTitle")),
      _descriptiveText(qmk_optionalStringForKey(dictionary, "description")),
      _commonSenseBeginsAge(qmk_numberForKey(dictionary, "commonSenseBeginsAge")),
      _categories(qmk_arrayForKey(dictionary, "categories")),
      _isEvod(qmk_boolForKeyDefaultValue(dictionary, "isEVOD", false)) {}

QMKBasicContentMetadata::~QMKBasicContentMetadata() = default;
