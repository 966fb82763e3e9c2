/*
 * Declares the movie rating, which differs from its base by one extra number and by the system it
 * asks the shared reader for.
 */
#pragma once

#include "UniversalQueuemark/QMKContentRating.h"

// A rating of the "mpaa" system.
class QMKMovieContentRating final : public QMKContentRating {
public:
    enum Rating : uint32_t { Unknown = 0, NR = 1, G = 2, PG = 3, PG_13 = 4, R = 5, NC_17 = 6, UR = 7 };
    // Returns the base type because a dictionary whose system is "us_tv" yields a show rating even
    // when read through this class.
    static pf::Ref<QMKContentRating> initWithDictionary(const pf::Value& dictionary) {
        return initWithDictionaryAsSystem(dictionary, MPAA);
    }
    explicit QMKMovieContentRating(const pf::Value& dictionary);
    uint32_t MPAAContentRating() const { return _rating; }

private:
    ~QMKMovieContentRating() override;
    uint32_t _rating = Unknown;
};
