/*
 * Declares the episode model and its two ways in, for one dictionary and for an array. Both go
 * through the base class's factory with Episode as the asked type, so the dictionary's own type
 * can still lead to another class.
 */
#pragma once

#include "UniversalQueuemark/QMKBasicContentMetadata.h"
#include "platform/base/Date.h"

#include <optional>
#include <string>
#include <vector>

class QMKContentRating;
class QMKPlayable;

// An episode of a show, with the playable that plays it.
class QMKBasicEpisodeMetadata final : public QMKBasicContentMetadata {
public:
    // Hides the base class's function of the same name. It returns the base type because the
    // result need not be an episode; null comes back for anything but a dictionary.
    static pf::Ref<QMKBasicContentMetadata> initWithDictionary(const pf::Value& dictionary) {
        return initWithDictionaryAsType(dictionary, Episode);
    }
    // One model per dictionary element, in order; other elements are skipped.
    static std::vector<pf::Ref<QMKBasicContentMetadata>> episodesWithDictionaries(const pf::Value& array) {
        return listWithDictionaries(array, Episode);
    }
    // Public so that pf::make can reach it. Calling it directly skips both the dictionary test and
    // the choice of class.
    explicit QMKBasicEpisodeMetadata(const pf::Value& dictionary);

    const std::optional<std::string>& showTitle() const { return _showTitle; }
    const std::optional<std::string>& canonicalShowID() const { return _canonicalShowID; }
    const std::optional<std::string>& canonicalSeasonID() const { return _canonicalSeasonID; }
    // Season and episode numbers stay as pf::Value, unlike the duration, which is converted to a
    // plain double when read.
    const pf::Value& seasonNumber() const { return _seasonNumber; }
    const pf::Value& episodeNumber() const { return _episodeNumber; }
    double duration() const { return _duration; }
    const std::optional<pf::Date>& releaseDate() const { return _releaseDate; }
    const pf::Ref<QMKContentRating>& contentRating() const { return _contentRating; }
    const pf::Ref<QMKPlayable>& playable() const { return _playable; }

private:
    // Private, so code outside can neither delete an episode nor declare one as a local variable;
    // references manage its lifetime.
    ~QMKBasicEpisodeMetadata() override;
    std::optional<std::string> _showTitle;
    std::optional<std::string> _canonicalShowID;
    std::optional<std::string> _canonicalSeasonID;
    pf::Value _seasonNumber;
    pf::Value _episodeNumber;
    double _duration = 0;
    std::optional<pf::Date> _releaseDate;
    pf::Ref<QMKContentRating> _contentRating;
    pf::Ref<QMKPlayable> _playable;
};
