/*
 * Lists rented movies and TV episodes as a single flat section of rows backed directly by the
 * query results. newDataQuery asks for the rentals, and the list callbacks then read data() by row
 * number, so a row index and a result index are the same thing. Focusing a row builds its preview,
 * while select and play both end in _play, which hands the item to the player manager. Nothing is
 * cached here: each callback looks its item up again, so rows follow whatever data() currently
 * holds.
 */
#include "apps/computers/RentalsController.h"

#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXImage.h"

#include "apps/computers/VideoController.h"
#include "apps/computers/VideoItemPreview.h"
#include "media/model/GXMediaUtilities.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryCompoundFilter.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace {

constexpr float kRowHeight = 75;

// newDataQuery requests these for each item, and the row builder, the expiry calculation and the
// preview work from the same items. A property newly read by a row has to be added here as well,
// or the query does not ask for it.
const char* const kRentalProperties[] = {
    kKRXDataPropertyName, kKRXDataPropertyCollectionName, kKRXDataPropertyShowName, kKRXDataPropertyArtistName,
    kKRXDataPropertyAlbumIDForItem, kKRXDataPropertyDateAdded, kKRXDataPropertyEpisodeNumber,
    kKRXDataPropertySeasonNumber, kKRXDataPropertyDateReleased, kKRXDataPropertyHasBeenPlayed,
    kKRXDataPropertyBookmarkTime, kKRXDataPropertyUserPlayCount, kKRXDataPropertyDuration, kKRXDataPropertyIsHD,
    kKRXDataPropertyContentRating, kKRXDataPropertyExtendedContentRating, kKRXDataPropertyDescription,
    kKRXDataPropertyLongDescription, kKRXDataPropertyMediaType, kKRXDataPropertyMovieDetails,
    kKRXDataPropertyStartTime, kKRXDataPropertyStopTime, kKRXDataPropertyMediaItemPlaybackURL, kKRXDataPropertyGenre,
    kKRXDataPropertyRentalStartDate, kKRXDataPropertyRentalDurationSeconds, kKRXDataPropertyRentalPlaybackStartDate,
    kKRXDataPropertyRentalPlaybackDurationSeconds,
};

}  // namespace

RentalsController::RentalsController(pf::Ref<KRXDataClient> client, uint32_t clientType)
    : GXDataQueryController(std::move(client), clientType) {
    // The word is the same in every language the rentals are sold in.
    mediaMenuView()->setTitle(std::string("Rentals"));
}

RentalsController::~RentalsController() = default;

pf::Ref<KRXDataQuery> RentalsController::newDataQuery() {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(pf::make<KRXDataQueryCompoundFilter>(
        std::vector<pf::Ref<KRXDataQueryFilter>>{
            KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, 0, pf::Value(kKRXDataTypeMovieRental)),
            KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, 0, pf::Value(kKRXDataTypeTVShowRental))},
        0));
    for (const char* property : kRentalProperties) query->addProperty(property);
    query->setGroupingProperty(kKRXDataPropertyDateAdded);
    return query;
}

pf::Ref<pf::Error> RentalsController::errorForNoContent() { return errorWithGXError(kNoContentError); }

// Matches by object identity, not by content, so a different object describing the same rental is
// not found and gives null. The scan is linear over the results.
pf::Ref<pf::IndexPath> RentalsController::indexPathForDataItem(KRXDataItem& item) {
    const pf::Value::Array& rows = data().arrayValue();
    for (size_t row = 0; row < rows.size(); ++row)
        if (rows[row].objectValue().get() == &item) return pf::IndexPath::make(0, int32_t(row));
    return nullptr;
}

pf::Ref<KRXDataItem> RentalsController::dataItemAtIndexPath(const pf::IndexPath& path) {
    // The row is cast to size_t below, where -1 would wrap round to a huge index, so negative rows
    // are turned away first.
    if (path.row() < 0) return nullptr;
    return data()[size_t(path.row())].objectValueAs<KRXDataItem>();
}

// One row per result with no extra rows, which is what lets the other methods use path.row() as an
// index into data().
std::optional<int32_t> RentalsController::listNumberOfRowsInSection(GXListView&, int32_t) {
    return int32_t(data().arrayValue().size());
}

std::optional<float> RentalsController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(kRowHeight);
}

std::optional<pf::Date> RentalsController::expiryDateOfRental(const KRXDataItem& item) {
    const pf::Value start = item.valueForProperty(kKRXDataPropertyRentalStartDate);
    // Both periods depend on the rental start, so without one there is no expiry, even if a
    // viewing start is present.
    if (!start.isDate()) return std::nullopt;
    const pf::Date rentalEnd =
        start.dateValue().dateByAddingTimeInterval(item.valueForProperty(kKRXDataPropertyRentalDurationSeconds).doubleValue());
    const pf::Value viewingStart = item.valueForProperty(kKRXDataPropertyRentalPlaybackStartDate);
    // Until viewing has begun only the rental period counts.
    if (!viewingStart.isDate()) return rentalEnd;
    const pf::Date viewingEnd = viewingStart.dateValue().dateByAddingTimeInterval(
        item.valueForProperty(kKRXDataPropertyRentalPlaybackDurationSeconds).doubleValue());
    // The earlier end wins. With a rental of 2592000 seconds (30 days) and a viewing period of
    // 172800 (2 days), viewing begun on day 10 ends on day 12, which is returned; viewing begun on
    // day 29 would end on day 31, so day 30, the rental end, is returned.
    return viewingEnd < rentalEnd ? viewingEnd : rentalEnd;
}

std::optional<pf::Ref<GXControl>> RentalsController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                  const pf::IndexPath& path) {
    pf::Ref<KRXDataItem> item = dataItemAtIndexPath(path);
    // The optional is filled but holds a null control, which is different from returning nullopt.
    if (!item) return pf::Ref<GXControl>();
    auto row = GXMenuItem::control();
    // An episode leads with its show name and puts its own name underneath; other rentals lead
    // with their name and put the running time there.
    if (item->valueForProperty(kKRXDataPropertyMediaType) == pf::Value(kKRXDataTypeTVShowRental)) {
        row->setText(item->valueForProperty(kKRXDataPropertyShowName).stringValue());
        row->setDetailedText(item->valueForProperty(kKRXDataPropertyName).stringValue());
    } else {
        row->setText(item->valueForProperty(kKRXDataPropertyName).stringValue());
        // A missing duration leaves the second line unset instead of showing a zero time. A
        // present one is cut to whole seconds, so 5400.7 is shown as 5400.
        if (const pf::Value duration = item->valueForProperty(kKRXDataPropertyDuration); !duration.isNull())
            row->setDetailedText(timeStringWithLabelForSeconds(double(int64_t(duration.doubleValue()))));
    }
    if (item->valueForProperty(kKRXDataPropertyIsHD).intValue() != 0) row->addAccessoryOfType(kGXMenuItemAccessoryHD);
    // The right-hand text and its styling are both worked out from the same expiry date. A rental
    // with no expiry, or one whose description comes back empty, gets no text there.
    if (std::optional<pf::Date> expiry = expiryDateOfRental(*item)) {
        std::string text = expiryDescription(*expiry);
        if (!text.empty())
            row->setRightJustifiedTextWithAttributes(std::move(text),
                                                     GXThemeInfo::sharedTheme()->rentalPosterAttributesForDate(*expiry));
    }
    row->setObject(pf::Value(pf::Ref<pf::Object>(item)));
    VideoController::addWatchedStateAccessory(*row, GXMediaUtilities::watchedStateForMediaItem(item.get()));
    return pf::Ref<GXControl>(row);
}

bool RentalsController::listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    // A path outside the results is refused before anything changes, so the current preview stays
    // as it was.
    if (!path || path->row() < 0 || path->row() >= int32_t(data().arrayValue().size())) return false;
    _updateDisabledStateForMenusInList(list);
    pf::Ref<KRXDataItem> item = dataItemAtIndexPath(*path);
    // Setting null when the row holds no data item removes the preview of the row focused before.
    mediaMenuView()->setPreview(item ? VideoItemMetadataPreview(*mediaMenuView(), item) : nullptr);
    return true;
}

// Shared end point of select and play. It returns false without touching the player when the path
// is null or leads to no item.
bool RentalsController::_play(const pf::IndexPath* path) {
    pf::Ref<KRXDataItem> item = path ? dataItemAtIndexPath(*path) : nullptr;
    if (!item) return false;
    GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
    // The registered interface is preferred, and the standard manager is used only when none is
    // set.
    if (!manager) manager = GXMediaPlayerManager::sharedInstance().get();
    manager->presentKRXMediaAsset(item, pf::Value());
    return true;
}

bool RentalsController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    // The sound comes before the item lookup, so it is heard even when _play then returns false.
    GXSoundHandler::playSound(1);
    return _play(path);
}

bool RentalsController::listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    return listDidSelectItemAtIndexPath(list, path);
}
