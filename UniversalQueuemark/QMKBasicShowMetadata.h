/*
 * Declares the show model, created through the base class's factory with Show as the fallback type
 * and read through getters that return references into the model.
 */
#pragma once

#include "UniversalQueuemark/QMKBasicContentMetadata.h"
#include "platform/base/Date.h"

#include <optional>
#include <string>
#include <vector>

class QMKGenre;
class QMKContentRating;

// A show of the catalogue.
class QMKBasicShowMetadata final : public QMKBasicContentMetadata {
public:
    // Null for anything but a dictionary; otherwise the class follows the dictionary's type, and
    // Show counts only when that type maps to Unknown.
    static pf::Ref<QMKBasicContentMetadata> initWithDictionary(const pf::Value& dictionary) {
        return initWithDictionaryAsType(dictionary, Show);
    }
    explicit QMKBasicShowMetadata(const pf::Value& dictionary);

    const pf::Ref<QMKContentRating>& contentRating() const { return _contentRating; }
    const std::optional<pf::Date>& releaseDate() const { return _releaseDate; }
    const std::optional<pf::Date>& finaleDate() const { return _finaleDate; }
    // The reference is valid only while the show lives; copy the vector to keep it longer.
    const std::vector<pf::Ref<QMKGenre>>& genres() const { return _genres; }
    const std::optional<std::string>& network() const { return _network; }

private:
    ~QMKBasicShowMetadata() override;
    pf::Ref<QMKContentRating> _contentRating;
    std::optional<pf::Date> _releaseDate;
    std::optional<pf::Date> _finaleDate;
    std::vector<pf::Ref<QMKGenre>> _genres;
    std::optional<std::string> _network;
};
