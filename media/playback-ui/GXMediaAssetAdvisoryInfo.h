#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>

// One content advisory of the playing asset: a rating name and what it warns of, read from the
// stream's advisory metadata for the playback screens.
class GXMediaAssetAdvisoryInfo final : public pf::Object {
public:
    explicit GXMediaAssetAdvisoryInfo(std::optional<std::string> ratingDescription)
        : _ratingDescription(std::move(ratingDescription)) {}

    const std::optional<std::string>& ratingName() const { return _ratingName; }
    void setRatingName(std::optional<std::string> name) { _ratingName = std::move(name); }
    const std::optional<std::string>& ratingDescription() const { return _ratingDescription; }

    // "ratingName" only when the name is not empty, "ratingDescription" only when present.
    pf::Value dictionaryRepresentation() const;
    std::string description() const override;

private:
    ~GXMediaAssetAdvisoryInfo() override = default;
    std::optional<std::string> _ratingName;
    const std::optional<std::string> _ratingDescription;
};
