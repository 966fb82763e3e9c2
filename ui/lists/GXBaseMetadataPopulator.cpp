#include "ui/lists/GXBaseMetadataPopulator.h"

#include "media/model/GXDownload.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetLikes.h"
#include "media/model/GXMediaCollection.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/core/foundation/CollectionGXAdditions.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/GXDownloadManagerInterface.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/lists/GXMetadataLongDescriptionControl.h"

void GXMetadataRows::add(const char* labelKey, pf::Value value) {
    labels.push_back(labelKey ? pf::Value(GXLocalizedString(labelKey)) : pf::Value());
    values.push_back(std::move(value));
}

GXBaseMetadataPopulator::GXBaseMetadataPopulator() = default;
GXBaseMetadataPopulator::~GXBaseMetadataPopulator() = default;

GXMediaAsset* GXBaseMetadataPopulator::assetOf(const pf::Value& asset) {
    return dynamic_cast<GXMediaAsset*>(asset.objectValue().get());
}

GXMediaCollection* GXBaseMetadataPopulator::collectionOf(const pf::Value& asset) {
    return dynamic_cast<GXMediaCollection*>(asset.objectValue().get());
}

std::optional<std::string> GXBaseMetadataPopulator::titleForAsset(const pf::Value& asset) const {
    if (auto* item = assetOf(asset)) return item->title();
    if (auto* collection = collectionOf(asset)) return collection->title();
    return std::nullopt;
}

std::string GXBaseMetadataPopulator::ratingForAsset(const pf::Value& asset) const {
    auto* item = assetOf(asset);
    return item ? displayString(item->rating()) : std::string();
}

void GXBaseMetadataPopulator::likesRatingForAssetNumberOfLikesNumberOfDislikes(const pf::Value& asset,
                                                                             int64_t* likes,
                                                                             int64_t* dislikes) const {
    auto* rated = dynamic_cast<GXMediaAssetLikes*>(asset.objectValue().get());
    if (!rated) return;
    int64_t l = likes ? *likes : 0, d = dislikes ? *dislikes : 0;
    rated->numberOfLikesNumberOfDislikes(&l, &d);
    if (likes) *likes = l;
    if (dislikes) *dislikes = d;
}

std::string GXBaseMetadataPopulator::summaryForAsset(const pf::Value& asset) const {
    auto* item = assetOf(asset);
    if (!item) return {};
    std::optional<std::string> description = item->mediaDescription();
    if (description && !description->empty()) return *description;
    return item->mediaSummary().value_or(std::string());
}

std::string GXBaseMetadataPopulator::copyrightForAsset(const pf::Value&) const { return {}; }

void GXBaseMetadataPopulator::populateMetadataLabelsAndValuesForAsset(GXMetadataRows&, const pf::Value&) const {}

void GXBaseMetadataPopulator::_populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows,
                                                                       const pf::Value& asset) const {
    // Without a download manager nothing downloads, whatever the object says of itself.
    auto* manager = GXDownloadManagerInterface::shared();
    auto* download = dynamic_cast<GXDownload*>(asset.objectValue().get());
    if (manager && download && download->downloadState() != kGXDownloadStateComplete) {
        rows.add("DownloadLabel", manager->displayStringForDownloadStateWithPercentageForItem(*download));
        if (download->timeUntilPlayable() > 0)
            rows.add(nullptr, manager->displayStringForDownloadEstimatedTimeUntilPlayableForItem(*download));
    }
    populateMetadataLabelsAndValuesForAsset(rows, asset);
}

void GXBaseMetadataPopulator::populateLayerFromAsset(GXMetadataControl& layer, const pf::Value& asset) const {
    int64_t likes = 0, dislikes = 0;
    likesRatingForAssetNumberOfLikesNumberOfDislikes(asset, &likes, &dislikes);
    GXMetadataRows rows;
    _populateMetadataLabelsAndValuesForAsset(rows, asset);
    layer.setTitle(titleForAsset(asset).value_or(std::string()));
    layer.setRating(ratingForAsset(asset));
    layer.setNumberOfLikesNumberOfDislikes(likes, dislikes);
    layer.setSummary(summaryForAsset(asset));
    layer.setMetadataWithLabels(pf::Value(rows.values), pf::Value(rows.labels));
    layer.setCopyright(copyrightForAsset(asset));
}

void GXBaseMetadataPopulator::populateLongDescriptionLayerFromAsset(GXMetadataLongDescriptionControl& layer,
                                                                    const pf::Value& asset) const {
    GXMetadataRows rows;
    _populateMetadataLabelsAndValuesForAsset(rows, asset);
    layer.setTitle(titleForAsset(asset).value_or(std::string()));
    layer.setRating(ratingForAsset(asset));
    layer.setSummary(summaryForAsset(asset));
    layer.setMetadataWithLabels(rows.values, rows.labels);
    layer.setCopyright(copyrightForAsset(asset));
}

std::optional<std::string> GXBaseMetadataPopulator::axMetadataFromAsset(const pf::Value& asset) const {
    GXMetadataRows rows;
    populateMetadataLabelsAndValuesForAsset(rows, asset);
    std::optional<std::string> spoken;
    for (size_t i = 0; i < rows.count(); ++i) {
        std::string value = displayString(rows.values[i]);
        if (rows.values[i].isNull() || value.empty()) continue;
        std::string label = displayString(rows.labels[i]);
        spoken = spoken ? pf::format("%@. %@: %@", *spoken, label, value) : pf::format("%@: %@", label, value);
    }
    return spoken;
}

pf::Value GXBaseMetadataPopulator::joinedNames(const pf::Value& names) {
    if (!names.isArray() || names.count() == 0) return {};
    std::string separator = GXLocalizedString("ActorsSeparator");
    std::string joined;
    for (size_t i = 0; i < names.count(); ++i) {
        if (i > 0) joined += separator;
        joined += displayString(names[i]);
    }
    return joined;
}

pf::Value GXBaseMetadataPopulator::year(const std::optional<pf::Date>& date) {
    return date ? pf::Value(stringForReleaseDateDisplay(*date)) : pf::Value();
}

pf::Value GXBaseMetadataPopulator::fullDate(const std::optional<pf::Date>& date) {
    return date ? pf::Value(stringForDisplayingMonthDayYear(*date)) : pf::Value();
}

pf::Value GXBaseMetadataPopulator::time(int32_t seconds, bool fromOneSecond) {
    if (fromOneSecond && seconds < 1) return {};
    return timeStringForSeconds(seconds);
}

pf::Value GXBaseMetadataPopulator::labelledTime(int32_t seconds) {
    if (seconds < 1) return {};
    return timeStringWithLabelForSeconds(seconds);
}

pf::Value GXBaseMetadataPopulator::text(const std::optional<std::string>& string) {
    return string ? pf::Value(*string) : pf::Value();
}
