/*
 * Declares the movie model, created through the base class's factory with Movie as the fallback
 * type and unchanged afterwards, since it offers getters only.
 */
#pragma once

#include "UniversalQueuemark/QMKBasicContentMetadata.h"
#include "platform/base/Date.h"

#include <optional>
#include <string>
#include <vector>

class QMKGenre;
class QMKContentRating;

// A movie of the catalogue.
class QMKBasicMovieMetadata final : public QMKBasicContentMetadata {
public:
    // A dictionary whose type names another kind gives that kind's model, hence the base return
    // type; test the class before using the movie getters.
    static pf::Ref<QMKBasicContentMetadata> initWithDictionary(const pf::Value& dictionary) {
        return initWithDictionaryAsType(dictionary, Movie);
    }
    explicit QMKBasicMovieMetadata(const pf::Value& dictionary);

    const std::vector<pf::Ref<QMKGenre>>& genres() const { return _genres; }
    const std::optional<std::string>& studio() const { return _studio; }
    const pf::Ref<QMKContentRating>& contentRating() const { return _contentRating; }
    double duration() const { return _duration; }
    // Empty optional when no date was read, so test it before use.
    const std::optional<pf::Date>& releaseDate() const { return _releaseDate; }

private:
    ~QMKBasicMovieMetadata() override;
    std::vector<pf::Ref<QMKGenre>> _genres;
    std::optional<std::string> _studio;
    pf::Ref<QMKContentRating> _contentRating;
    double _duration = 0;
    std::optional<pf::Date> _releaseDate;
};
