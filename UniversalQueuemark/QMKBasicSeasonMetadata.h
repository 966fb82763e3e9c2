/*
 * Declares the season model, read singly or as a list through the base class's factory with Season
 * as the fallback type.
 */
#pragma once

#include "UniversalQueuemark/QMKBasicContentMetadata.h"

#include <optional>
#include <string>
#include <vector>

class QMKContentRating;

// A season of a show.
class QMKBasicSeasonMetadata final : public QMKBasicContentMetadata {
public:
    // With no type in the dictionary this gives a season; with the type "Episode" it gives an
    // episode model instead.
    static pf::Ref<QMKBasicContentMetadata> initWithDictionary(const pf::Value& dictionary) {
        return initWithDictionaryAsType(dictionary, Season);
    }
    // One model per dictionary element, in order; other elements are skipped.
    static std::vector<pf::Ref<QMKBasicContentMetadata>> seasonsWithDictionaries(const pf::Value& array) {
        return listWithDictionaries(array, Season);
    }
    explicit QMKBasicSeasonMetadata(const pf::Value& dictionary);

    const pf::Value& seasonNumber() const { return _seasonNumber; }
    const pf::Ref<QMKContentRating>& contentRating() const { return _contentRating; }
    // Links to the show by identifier only; the season holds no reference to a show model.
    const std::optional<std::string>& canonicalShowID() const { return _canonicalShowID; }

private:
    ~QMKBasicSeasonMetadata() override;
    pf::Value _seasonNumber;
    pf::Ref<QMKContentRating> _contentRating;
    std::optional<std::string> _canonicalShowID;
};
