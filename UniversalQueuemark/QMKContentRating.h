#pragma once

#include "UniversalQueuemark/QMKException.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// A content rating of the catalogue. Reading a dictionary is a class cluster: its "system" picks
// the class ("mpaa" a movie rating, "us_tv" a show rating), whichever class was asked.
class QMKContentRating : public pf::Object {
public:
    enum System : uint32_t { Unknown = 0, MPAA = 1, USTV = 2 };

    // None for anything but a dictionary.
    static pf::Ref<QMKContentRating> initWithDictionary(const pf::Value& dictionary);
    // Throws a QMKException "QMKContentRatingException": a rating is only read (defined here for
    // the reason QMKChannel::init gives).
    static pf::Ref<QMKContentRating> init() { throw QMKException("QMKContentRatingException", "-init not supported"); }
    static uint32_t systemForString(const std::optional<std::string>& system);

    uint32_t contentRatingSystem() const { return _contentRatingSystem; }
    uint32_t ratingValue() const { return _ratingValue; }
    const std::optional<std::string>& displayName() const { return _displayName; }

    explicit QMKContentRating(const pf::Value& dictionary);

protected:
    ~QMKContentRating() override;
    // The class the system maps to, or the asked one when the system maps to none.
    static pf::Ref<QMKContentRating> initWithDictionaryAsSystem(const pf::Value& dictionary, uint32_t asked);

private:
    uint32_t _contentRatingSystem = Unknown;
    uint32_t _ratingValue = 0;
    std::optional<std::string> _displayName;
};

// The value of a name in a table of names, 0 for an absent or unlisted one.
template <size_t N>
uint32_t qmk_valueOfName(const std::array<std::pair<const char*, uint32_t>, N>& names, const std::optional<std::string>& name) {
    for (const auto& [text, value] : names) {
        if (name == text) return value;
    }
    return 0;
}
