#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "ui/lists/GXMetadataPopulator.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXMediaAsset;
class GXMediaCollection;

// The rows of a metadata display: labels (localized strings, or null for a line without one) and
// values, always as many of each. A missing value is the null value, whose row is not shown, so
// a row list is never shortened and labels never slide onto the wrong values.
struct GXMetadataRows {
    std::vector<pf::Value> labels;
    std::vector<pf::Value> values;

    // The label is looked up by its key; a null key gives an unlabelled line.
    void add(const char* labelKey, pf::Value value);
    size_t count() const { return labels.size(); }
};

// The populator of one kind of media: the title, rating, likes, summary and copyright the object
// answers, and the rows its kind lists (none here). Subclasses override the row list.
class GXBaseMetadataPopulator : public pf::Object, public GXMetadataPopulator {
public:
    GXBaseMetadataPopulator();

    virtual std::optional<std::string> titleForAsset(const pf::Value& asset) const;
    virtual std::string ratingForAsset(const pf::Value& asset) const;
    // Leaves the counts as the caller set them when the object has none.
    void likesRatingForAssetNumberOfLikesNumberOfDislikes(const pf::Value& asset, int64_t* likes,
                                                          int64_t* dislikes) const;
    // The description when it has text, else the summary.
    virtual std::string summaryForAsset(const pf::Value& asset) const;
    virtual std::string copyrightForAsset(const pf::Value& asset) const;
    virtual void populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const;
    // The kind's rows after the rows of a download in progress.
    void _populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const;

    void populateLayerFromAsset(GXMetadataControl& layer, const pf::Value& asset) const override;
    void populateLongDescriptionLayerFromAsset(GXMetadataLongDescriptionControl& layer,
                                               const pf::Value& asset) const override;
    std::optional<std::string> axMetadataFromAsset(const pf::Value& asset) const override;

    static GXMediaAsset* assetOf(const pf::Value& asset);
    static GXMediaCollection* collectionOf(const pf::Value& asset);

protected:
    ~GXBaseMetadataPopulator() override;

    // Values the rows of several kinds share; each is null when there is nothing to show.
    static pf::Value joinedNames(const pf::Value& names);
    static pf::Value year(const std::optional<pf::Date>& date);
    static pf::Value fullDate(const std::optional<pf::Date>& date);
    // The time as minutes and seconds (or hours, minutes and seconds); null below 1 s when
    // fromOneSecond is set.
    static pf::Value time(int32_t seconds, bool fromOneSecond);
    static pf::Value labelledTime(int32_t seconds);
    static pf::Value text(const std::optional<std::string>& string);
};
