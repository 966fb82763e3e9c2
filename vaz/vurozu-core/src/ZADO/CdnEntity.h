#pragma once

#include "vaz/vurozu-core/src/ZADO/ZadoEntity.h"

#include <cstdint>
#include <string>

namespace duzuraz::zado {

// One CDN of a title's authorization: its id, name, rank (lower is preferred) and weight. URLs
// point to it by id.
class CdnEntity : public archiving::Entity {
public:
    CdnEntity() : Entity("cdn") {}
    CdnEntity(uint32_t cdnId, const std::string& name, uint32_t rank, uint32_t weight)
        : Entity("cdn"), mCdnId(cdnId), mName(name), mRank(rank), mWeight(weight) {}

    bool readValue(archiving::InputArchive& archive) override;
    void writeValue(archiving::OutputArchive& archive) const override;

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
