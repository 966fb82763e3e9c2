#pragma once

#include <cstdint>
#include <string>

namespace duzuraz::zado {

// One CDN of a title's authorization: its id, name, rank (lower is preferred) and weight.
class CdnEntity {
public:
    CdnEntity() = default;
    CdnEntity(uint32_t cdnId, const std::string& name, uint32_t rank, uint32_t weight)
        : mCdnId(cdnId), mName(name), mRank(rank), mWeight(weight) {}

    uint32_t getCdnId() const { return mCdnId; }
    const std::string& getName() const { return mName; }
    uint32_t getRank() const { return mRank; }
    uint32_t getWeight() const { return mWeight; }

private:
    uint32_t mCdnId = 0;
    std::string mName;
    uint32_t mRank = 0;
    uint32_t mWeight = 0;
};

}  // namespace duzuraz::zado
