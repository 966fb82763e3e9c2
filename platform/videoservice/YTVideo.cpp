/*
 * Builds video records from the service's JSON entries and finds a video's rendition by profile.
 * Only a non-empty "id" is required of an entry; the list form passes each entry through the
 * single form and leaves out those that give null, keeping the order of the rest.
 */
#include "platform/videoservice/YTVideo.h"

namespace {

// A count the service sends as a number; a negative or non-numeric value counts as 0.
uint64_t countIn(const pf::Value& value) {
    int64_t n = value.isNumber() ? value.intValue() : 0;
    return n > 0 ? uint64_t(n) : 0;
}

}  // namespace

pf::Ref<YTVideo> YTVideo::videoWithServiceEntry(const pf::Value& entry) {
    if (!entry["id"].isString() || entry["id"].stringValue().empty()) return nullptr;
    auto video = pf::make<YTVideo>();
    video->_shortID = entry["id"].stringValue();
    video->_title = entry["title"].stringValue();
    video->_author = entry["author"].stringValue();
    video->_dateAdded = pf::Date::fromISO8601(entry["published"].stringValue());
    video->_thumbnailURL = pf::URL::URLWithString(entry["thumbnail"].stringValue());
    video->_numberOfViews = countIn(entry["views"]);
    video->_videoDescription = entry["description"].stringValue();
    video->_tagsString = entry["tags"].stringValue();
    video->_category = entry["category"].stringValue();
    // countIn() never returns more than INT64_MAX, so the cast back to signed loses nothing.
    video->_numLikes = int64_t(countIn(entry["likes"]));
    video->_numDislikes = int64_t(countIn(entry["dislikes"]));
    // Set only from a string, so that a video without the field stays distinct from one with an
    // empty list.
    if (entry["restrictedCountries"].isString()) video->_restrictedCountries = entry["restrictedCountries"].stringValue();
    for (const pf::Value& reference : entry["references"].arrayValue()) {
        pf::URL url = pf::URL::URLWithString(reference["url"].stringValue());
        // A reference without an integer profile or a usable URL is skipped alone; the video and
        // its other references stay.
        if (!reference["profile"].isInteger() || !url) continue;
        uint64_t duration = countIn(reference["duration"]);
        // The duration is capped, not wrapped: 4294967296 becomes 4294967295, where a bare cast
        // would give 0.
        video->_references.push_back(pf::make<YTVideoReference>(
            int32_t(reference["profile"].intValue()), std::move(url), uint32_t(std::min<uint64_t>(duration, UINT32_MAX))));
    }
    return video;
}

std::vector<pf::Ref<YTVideo>> YTVideo::videosWithServiceEntries(const pf::Value& entries) {
    std::vector<pf::Ref<YTVideo>> videos;
    for (const pf::Value& entry : entries.arrayValue())
        if (auto video = videoWithServiceEntry(entry)) videos.push_back(std::move(video));
    return videos;
}

// Searches in the order the service sent the references, so the first wins when two share a
// profile.
pf::Ref<YTVideoReference> YTVideo::videoReferenceForProfile(int32_t profile) const {
    for (const auto& reference : _references)
        if (reference->profile() == profile) return reference;
    return nullptr;
}
