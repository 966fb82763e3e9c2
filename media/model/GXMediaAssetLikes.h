#pragma once

#include <cstdint>

// An asset whose viewers rate it with likes and dislikes (clips of video sites). Metadata
// displays show the counts of assets that have them; others have none.
class GXMediaAssetLikes {
public:
    virtual void numberOfLikesNumberOfDislikes(int64_t* likes, int64_t* dislikes) const = 0;

protected:
    ~GXMediaAssetLikes() = default;
};
