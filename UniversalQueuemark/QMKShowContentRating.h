/*
 * Adds a television audience to the common content rating, with creation left to the base's
 * factory, which is told the system.
 */
#pragma once

#include "UniversalQueuemark/QMKContentRating.h"

// A rating of the "us_tv" system.
class QMKShowContentRating final : public QMKContentRating {
public:
    // The numbers rise from TV_Y to TV_MA; 0 stays outside the six named ratings.
    enum Audience : uint32_t { Unknown = 0, TV_Y = 1, TV_Y7 = 2, TV_G = 3, TV_PG = 4, TV_14 = 5, TV_MA = 6 };
    static pf::Ref<QMKContentRating> initWithDictionary(const pf::Value& dictionary) {
        return initWithDictionaryAsSystem(dictionary, USTV);
    }
    explicit QMKShowContentRating(const pf::Value& dictionary);
    uint32_t contentAudience() const { return _audience; }

private:
    ~QMKShowContentRating() override;
    uint32_t _audience = Unknown;
};
