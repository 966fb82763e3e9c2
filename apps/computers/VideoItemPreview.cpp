#include "apps/computers/VideoItemPreview.h"

#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMetadataPreviewControl.h"

namespace {

// The names of a movie's people of one kind, joined by ", "; empty when there are none.
std::string namesOf(const pf::Value& details, const char* kind) {
    std::string joined;
    for (const pf::Value& person : details[kind].arrayValue()) {
        const std::string& name = person[kKRXDataPropertyMovieDetailsName].stringValue();
        if (name.empty()) continue;
        if (!joined.empty()) joined += ", ";
        joined += name;
    }
    return joined;
}

}  // namespace

pf::Ref<GXControl> VideoItemMetadataPreview(GXMediaMenuView& view, const pf::Ref<KRXDataItem>& item) {
    if (!item) return nullptr;
    pf::Ref<GXMetadataPreviewControl> preview(dynamic_cast<GXMetadataPreviewControl*>(view.preview()));
    if (!preview) preview = pf::make<GXMetadataPreviewControl>();
    preview->setShowsDefaultCoverArt(true);
    GXMetadataControl* metadata = preview->metadataControl();
    metadata->resetAllFields();
    if (auto proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(item)) preview->setImageProxy(pf::IRef<GXImageProxy>(proxy));
    metadata->setTitle(item->valueForProperty(kKRXDataPropertyName).stringValue());
    if (const pf::Value summary = item->valueForProperty(kKRXDataPropertyDescription); summary.isString())
        metadata->setSummary(summary.stringValue());
    if (auto asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item)) {
        const pf::Value rating = asset->rating();
        if (rating.isString() && !rating.stringValue().empty()) metadata->setRating(rating.stringValue());
    }
    pf::Value::Array values, labels;
    auto line = [&](std::string value, const char* label) {
        if (value.empty()) return;
        values.emplace_back(std::move(value));
        labels.emplace_back(GXLocalizedString(label));
    };
    const pf::Value details = item->valueForProperty(kKRXDataPropertyMovieDetails);
    line(namesOf(details, kKRXDataPropertyMovieDetailsCast), "MetadataCast");
    line(namesOf(details, kKRXDataPropertyMovieDetailsDirectors), "MetadataDirector");
    line(namesOf(details, kKRXDataPropertyMovieDetailsProducers), "MetadataProducer");
    line(item->valueForProperty(kKRXDataPropertyGenre).stringValue(), "MetadataGenre");
    if (const pf::Value duration = item->valueForProperty(kKRXDataPropertyDuration); !duration.isNull())
        line(timeStringWithLabelForSeconds(double(int64_t(duration.doubleValue()))), "MetadataDuration");
    if (!values.empty()) metadata->setMetadataWithLabels(pf::Value(std::move(values)), pf::Value(std::move(labels)));
    return preview;
}
