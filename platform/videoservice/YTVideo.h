#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One playable rendition of a video: its format profile (8 the full one, 3 the small one), where
// it streams from and how long it runs.
class YTVideoReference final : public pf::Object {
public:
    YTVideoReference(int32_t profile, pf::URL contentURL, uint32_t duration)
        : _profile(profile), _contentURL(std::move(contentURL)), _duration(duration) {}

    int32_t profile() const { return _profile; }
    const pf::URL& contentURL() const { return _contentURL; }
    uint32_t duration() const { return _duration; }

private:
    int32_t _profile;
    pf::URL _contentURL;
    uint32_t _duration;
};

// A video as the service describes it.
class YTVideo final : public pf::Object {
public:
    YTVideo() = default;
    // Null for an entry without an "id" string.
    static pf::Ref<YTVideo> videoWithServiceEntry(const pf::Value& entry);
    // The videos of a page's "videos" list, leaving out entries that are not videos.
    static std::vector<pf::Ref<YTVideo>> videosWithServiceEntries(const pf::Value& entries);

    const std::string& shortID() const { return _shortID; }
    const std::string& title() const { return _title; }
    const std::string& author() const { return _author; }
    std::optional<pf::Date> dateAdded() const { return _dateAdded; }
    const pf::URL& thumbnailURL() const { return _thumbnailURL; }
    uint64_t numberOfViews() const { return _numberOfViews; }
    const std::string& videoDescription() const { return _videoDescription; }
    const std::string& tagsString() const { return _tagsString; }
    const std::string& category() const { return _category; }
    int64_t numLikes() const { return _numLikes; }
    int64_t numDislikes() const { return _numDislikes; }
    // Space-separated country codes, or "all"; none when the video plays everywhere.
    const std::optional<std::string>& restrictedCountries() const { return _restrictedCountries; }

    // The rendition of that profile, or null.
    pf::Ref<YTVideoReference> videoReferenceForProfile(int32_t profile) const;

    std::string description() const override { return "YTVideo <" + _shortID + ">"; }

private:
    std::string _shortID;
    std::string _title;
    std::string _author;
    std::optional<pf::Date> _dateAdded;
    pf::URL _thumbnailURL;
    uint64_t _numberOfViews = 0;
    std::string _videoDescription;
    std::string _tagsString;
    std::string _category;
    int64_t _numLikes = 0;
    int64_t _numDislikes = 0;
    std::optional<std::string> _restrictedCountries;
    std::vector<pf::Ref<YTVideoReference>> _references;
};
