#pragma once

#include "platform/base/Object.h"
#include "settings/parental/GXRatingInfoDatabase.h"

// The media core's built-in rating tables as lists of rating entries. It keeps nothing: every
// call reads the tables anew, so instances are cheap and may be used from any thread.
class WQURatingInfoDatabase final : public pf::Object, public GXRatingInfoDatabase {
public:
    WQURatingInfoDatabase() = default;

    int64_t defaultSystemID() override;
    // 1 to 140.
    std::vector<int64_t> ratingSystemIDs() override;
    // Lower-cased first; a name the media core does not know, or one with no ASCII form, gives
    // the default system.
    int64_t ratingSystemIDForRatingSystemLabel(const std::string& label) override;
    pf::Value ratingEntriesForTypeSystemID(const GXMediaType& type, std::optional<int64_t> systemID) override;
    pf::Value ratingInfoMatchingThresholdForTypeWithSystemID(int64_t threshold, const GXMediaType& type,
                                                             int64_t systemID) override;

private:
    ~WQURatingInfoDatabase() override = default;
};
