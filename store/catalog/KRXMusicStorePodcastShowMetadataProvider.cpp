/*
 * Fills a preview control with the details of one store item dictionary. The kind of control
 * decides how much it gets: a long description takes the title and summary, a metadata block also
 * takes labelled rows, and another kind is left untouched.
 */
#include "store/catalog/KRXMusicStorePodcastShowMetadataProvider.h"

#include "platform/base/Date.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/lists/GXBaseMetadataPopulator.h"
#include "ui/lists/GXMetadataLongDescriptionControl.h"

pf::Ref<KRXMusicStorePodcastShowMetadataProvider> KRXMusicStorePodcastShowMetadataProvider::providerWithCatalogItem(
    const pf::Value& item) {
    // This check is made only here; the constructor takes the value as it is.
    if (!item.isDictionary()) return nullptr;
    return pf::make<KRXMusicStorePodcastShowMetadataProvider>(item);
}

KRXMusicStorePodcastShowMetadataProvider::KRXMusicStorePodcastShowMetadataProvider(pf::Value item) : _item(std::move(item)) {}
KRXMusicStorePodcastShowMetadataProvider::~KRXMusicStorePodcastShowMetadataProvider() = default;

void KRXMusicStorePodcastShowMetadataProvider::populateMetadataForControl(GXControl* control) {
    const std::string title = _item["title"].isString() ? _item["title"].stringValue() : std::string();
    const std::string summary = _item["description"].isString() ? _item["description"].stringValue() : std::string();
    if (auto* longDescription = dynamic_cast<GXMetadataLongDescriptionControl*>(control)) {
        longDescription->setTitle(title);
        longDescription->setSummary(summary);
        return;
    }
    auto* block = dynamic_cast<GXMetadataControl*>(control);
    if (!block) return;
    // Cleared first because the rows are set only when there are some, and a reused block could
    // otherwise keep those of an earlier item.
    block->resetAllFields();
    block->setTitle(title);
    block->setSummary(summary);
    GXMetadataRows rows;
    if (auto released = pf::Date::fromISO8601(_item["release-date"].stringValue()))
        rows.add("MetadataReleaseDate", stringForGeneralDisplay(*released));
    // A duration that is missing, zero or not a number gets no row.
    if (_item["duration"].isNumber() && _item["duration"].doubleValue() > 0)
        rows.add("MetadataDuration", timeStringForSeconds(_item["duration"].doubleValue()));
    if (rows.count() > 0) block->setMetadataWithLabels(pf::Value(rows.values), pf::Value(rows.labels));
}
