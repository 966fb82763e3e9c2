/*
 * Lets the user rename a personal station, change its mix, edit the tracks it should play more or
 * never, or delete it. List callbacks turn section indexes into section types and build rows from
 * the fields kept here. Edits show at once and go to the radio data client as update queries;
 * completions arrive on the main queue and either undo a refused change or load the lists again.
 * Likes and bans come from a cancellable query, with a spinner replacing the menu if it is slow. A
 * pending mix change is committed on deactivation, and the screen removes itself once its station
 * leaves the personal list.
 */
#include "radio/screens/KRXRadioStationEditController.h"

#include "media/images/GXURLImageProxy.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "radio/screens/KRXRadioCreateStationController.h"
#include "radio/screens/KRXRadioScreenParts.h"
#include "radio/screens/KRXRadioStationPreviewView.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioStationsDataSource.h"
#include "radio/service/KRXRadioUtilites.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextEntryHistoryInterface.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "ui/widgets/KRXActionButtonMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>

namespace {
constexpr int32_t kQueryPriority = 2;
constexpr int32_t kAccessoryMenuArrow = 1;
// Played when the name row opens text entry.
constexpr int32_t kSelectionSound = 1;
// Played when a selection reaches the list but the row has nothing to do, such as a track whose
// trash can is not the active control.
constexpr int32_t kLimitSound = 18;
constexpr int32_t kKeyDown = 1;
constexpr int32_t kTextEntryStyle = 5;
// Both row heights pass through GXScaleHeightToScreen before the list gets them, so they must not
// be used as screen units directly.
constexpr float kShortRowHeight = 52;
constexpr float kItemRowHeight = 75;
constexpr const char* kLog = "QUENBY";

// Both select buttons count, but only with the key-down value. Any other value makes the row
// handlers return false, so one press does not act twice.
bool isSelectKeyDown(const GXEvent& event) {
    return event.value() == kKeyDown &&
           (event.remoteAction() == kGXRemotePlayPauseSelectButton || event.remoteAction() == kGXRemoteSelectButton);
}

// Builds an update query whose filters all test for equality. Callers use the filters to name the
// station and the new value or item; the liked value is set separately with setObjectForKey.
pf::Ref<KRXDataQuery> updateQuery(std::initializer_list<std::pair<const char*, pf::Value>> filters) {
    auto query = pf::make<KRXDataQuery>(kKRXRadioQueryTypeUpdate);
    for (const auto& [property, value] : filters)
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(property, kKRXDataQueryFilterOpEqual, value));
    return query;
}

// Sends the query with its completion on the main queue, which is why completions below touch
// views and fields without locking. An empty completion is replaced by one that does nothing.
// Without a data client nothing is sent and the completion is not run.
void submit(const pf::Ref<KRXDataQuery>& query, std::function<void()> completion) {
    auto client = KRXRadioDataClient::radioDataClient();
    if (!client) return;
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kQueryPriority, pf::DispatchQueue::main(),
                                                                        completion ? completion : [] {});
}

// Compares by identity, so a controller that has already been popped is recognised and not removed
// a second time.
bool isOnStack(GXControllerStack& stack, const GXController* controller) {
    for (const auto& each : stack.controllers())
        if (each.get() == controller) return true;
    return false;
}
}  // namespace

KRXRadioStationEditController::KRXRadioStationEditController(pf::Ref<KRXDataCollection> station)
    : _station(std::move(station)) {
    // The data source gets a weak reference to the screen, so observing the stations does not keep
    // the screen alive.
    _stationsDataSource = KRXRadioStationsDataSource::stationsDataSourceWithObserver(
        pf::IWeak<KRXRadioStationsChangeObserver>(pf::Ref<KRXRadioStationEditController>(this)));
    // What may be edited is read once, here. Nothing below changes these flags, so the set of
    // sections stays the same for the life of the screen and section indexes stay valid across
    // reloads.
    if (_station) {
        _stationName = _station->valueForProperty(kKRXDataPropertyName).stringValue();
        _stationMixType = _station->valueForProperty(kKRXDataPropertyStationMixType);
        _canEditName = _station->valueForProperty(kKRXDataPropertyNameEditable).boolValue();
        _canEditMixType = _station->valueForProperty(kKRXDataPropertyMixTypeEditEnabled).boolValue();
        _canLikeOrBanItems = _station->valueForProperty(kKRXDataPropertyLikesEnabled).boolValue();
    }
    setTitle(_stationName);
    _trashCanImage = imageFromPrimaryBundle("DeleteTrashcan", "png");
    _menuDefaultImage = imageFromPrimaryBundle("MusicPlaceholder", "png");
    _mediaMenuView = pf::make<GXMediaMenuView>();
    _header = pf::make<GXHeaderControl>();
    _header->setTitle(_stationName);
    _mediaMenuView->setListHeader(_header);
    _mediaMenuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(pf::Ref<KRXRadioStationEditController>(this)));
    _mediaMenuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(pf::Ref<KRXRadioStationEditController>(this)));
    // The client and behavior registered here are the pair the name row hands to text entry, so
    // the two places must stay in step for earlier names to be offered.
    if (auto* history = GXTextEntryHistoryInterface::shared()) {
        history->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(kNameHistoryClient, {kNameHistoryBehavior},
                                                                         GXTextEntryHistoryInterface::kDefaultMaxItems);
        // Earlier versions registered the names for 20 (0 asks the history for its largest): a box
        // updated from one keeps the newest names the bound allows.
        history->limitClientTextEntryBehaviorsToMaxItems(kNameHistoryClient, {kNameHistoryBehavior},
                                                         GXTextEntryHistoryInterface::kDefaultMaxItems);
    }
}

// The timers are held weakly: one that has fired may already be gone, so each is checked before it
// is invalidated. The running load is cancelled because nobody is left to show its lists.
KRXRadioStationEditController::~KRXRadioStationEditController() {
    for (auto* timer : {&_spinnerTimer, &_mixTypeChangedTimer, &_reloadTimer})
        if (auto strong = timer->strongRef()) strong->invalidate();
    if (_likesQuery) _likesQuery->cancelProcessing();
}

// ---- Sections ---------------------------------------------------------------------------------

std::vector<KRXRadioStationEditController::SectionType> KRXRadioStationEditController::sectionTypes() const {
    // The order here is the order on screen and defines what a section index means. With likes
    // enabled index 1 is the play-more section and index 3 is delete; without them index 1 is
    // delete.
    std::vector<SectionType> types{kSectionStation};
    if (_canLikeOrBanItems) {
        types.push_back(kSectionPlayMore);
        types.push_back(kSectionNeverPlay);
    }
    types.push_back(kSectionDelete);
    return types;
}

// Gives the station section's rows in screen order. Each row depends on its own flag, so the
// result may be empty, and row 0 is the mix row when only the mix can be edited.
std::vector<KRXRadioStationEditController::RowType> KRXRadioStationEditController::_stationSectionRowTypes() const {
    std::vector<RowType> rows;
    if (_canEditName) rows.push_back(kRowName);
    if (_canEditMixType) rows.push_back(kRowMix);
    return rows;
}

KRXRadioStationEditController::SectionType KRXRadioStationEditController::_sectionTypeForSectionAtIndex(int32_t section) const {
    std::vector<SectionType> types = sectionTypes();
    // An index out of range counts as the delete section, so callers get a valid type without
    // checking first.
    if (section < 0 || size_t(section) >= types.size()) return kSectionDelete;
    return types[size_t(section)];
}

// Gives the likes for the play-more section and the bans for any other type, so callers pass only
// those two track sections. Before the first load, or when the entry is not an array, the result
// is an empty array, which lets callers count and index without null checks.
pf::Value KRXRadioStationEditController::_itemsForSectionType(SectionType type) const {
    if (_stationLikesBans.isNull()) return pf::Value::array();
    const char* key = type == kSectionPlayMore ? kKRXDataPropertyStationLikes : kKRXDataPropertyStationBans;
    pf::Value items = _stationLikesBans.objectForKey(key);
    return items.isArray() ? items : pf::Value::array();
}

int32_t KRXRadioStationEditController::_numberOfRowsInSectionWithType(SectionType type) const {
    switch (type) {
        case kSectionStation: return int32_t(_stationSectionRowTypes().size());
        case kSectionPlayMore:
        // One row more than there are tracks: the last one opens the search. With 3 liked tracks
        // there are 4 rows, 0 to 2 for the tracks and 3 for adding; with none, row 0 is the add
        // row.
        case kSectionNeverPlay: return int32_t(_itemsForSectionType(type).count()) + 1;
        case kSectionDelete: return 1;
    }
    return 0;
}

std::optional<int32_t> KRXRadioStationEditController::numberOfSectionsInList(GXListView&) { return int32_t(sectionTypes().size()); }

std::optional<int32_t> KRXRadioStationEditController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return _numberOfRowsInSectionWithType(_sectionTypeForSectionAtIndex(section));
}

std::optional<pf::Ref<GXControl>> KRXRadioStationEditController::listSectionHeaderForSection(GXListView&, int32_t section) {
    SectionType type = _sectionTypeForSectionAtIndex(section);
    if (type == kSectionStation) return pf::Ref<GXControl>();
    // With nothing editable the station section has no rows and the track sections are absent, so
    // the delete row stands alone and a divider would separate it from nothing.
    if (type == kSectionDelete && !_canEditMixType && !_canEditName && !_canLikeOrBanItems) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    if (type == kSectionPlayMore) divider->setLabel(localizedStoreString("RadioEditPlayMore"));
    if (type == kSectionNeverPlay) divider->setLabel(localizedStoreString("RadioEditNeverPlay"));
    return pf::Ref<GXControl>(divider);
}

std::optional<float> KRXRadioStationEditController::listHeightForSectionHeader(GXListView&, int32_t) {
    return GXThemeInfo::sharedTheme()->dividerRowHeight();
}

// Station rows and the add row are short; tracks, which may carry artwork and a second line of
// text, and the delete row are tall. With 3 tracks, rows 0 to 2 are tall and row 3 is short, the
// same split the row builder uses.
std::optional<float> KRXRadioStationEditController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) {
    SectionType type = _sectionTypeForSectionAtIndex(path.section());
    bool shortRow = type == kSectionStation ||
                    ((type == kSectionPlayMore || type == kSectionNeverPlay) && size_t(path.row()) >= _itemsForSectionType(type).count());
    return GXScaleHeightToScreen(shortRow ? kShortRowHeight : kItemRowHeight);
}

// ---- Rows -------------------------------------------------------------------------------------

std::optional<std::string> KRXRadioStationEditController::stringForMixType(const pf::Value& mixType) {
    std::string mix = mixType.isString() ? mixType.stringValue() : std::string();
    if (mix == kKRXDataPropertyStationMixTypeVariety) return localizedStoreString("RadioEditStationMixVariety");
    if (mix == kKRXDataPropertyStationMixTypeHits) return localizedStoreString("RadioEditStationMixHits");
    if (mix == kKRXDataPropertyStationMixTypeDeepCuts) return localizedStoreString("RadioEditStationMixDiscovery");
    return std::nullopt;
}

// Builds the row that opens text entry. The row handles the press itself and returns true, so the
// list's own selection method is not what starts a rename.
pf::Ref<GXControl> KRXRadioStationEditController::_nameRow() {
    auto item = GXMenuItem::control();
    item->setText(localizedStoreString("RadioEditStationName"));
    item->setRightJustifiedText(_stationName);
    item->addAccessoryOfType(kAccessoryMenuArrow);
    // The screen owns the menu view and through it the rows, so a strong capture in the row's
    // handler would form a cycle and keep the screen alive.
    pf::Weak<KRXRadioStationEditController> weak(this);
    item->setEventHandlerBlock([weak](GXEvent& event) {
        if (!isSelectKeyDown(event)) return false;
        auto self = weak.strongRef();
        if (!self) return false;
        GXSoundHandler::playSound(kSelectionSound);
        auto entry = GXTextEntryController::initWithTextEntryStyle(kTextEntryStyle);
        entry->setTitle(localizedStoreString("RadioEditStationNameTitle"));
        entry->setSupplementaryText(localizedStoreString("RadioEditStationNameLabel"));
        entry->setShowUserEnteredText(true);
        // The field reports back to textDidEndEditing, which applies the name and takes this
        // controller off the stack.
        entry->setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate>(self));
        entry->setInitialTextEntryText(self->_stationName);
        entry->setTextEntryHistoryClientTextEntryBehavior(kNameHistoryClient, kNameHistoryBehavior);
        entry->displayTextEntryHistoryForClientsTextEntryBehaviors({kNameHistoryClient}, {kNameHistoryBehavior});
        // The limit can only be set when the text entry has an editor, hence the check.
        if (entry->editor()) entry->editor()->setTextLengthLimit(kNameLengthLimit);
        // Stored before the push, because textDidEndEditing accepts a name only while the top of
        // the stack is this very controller.
        self->_stationNameController = entry;
        if (auto* stack = self->stack()) stack->pushController(entry);
        return true;
    });
    return item;
}

// Each press moves the mix one step and changes only the screen at first. The request waits until
// presses stop for kMixCommitDelay, so stepping through several mixes sends only the one settled
// on.
pf::Ref<GXControl> KRXRadioStationEditController::_mixRow() {
    auto item = GXMenuItem::control();
    item->setText(localizedStoreString("RadioEditStationMix"));
    item->setRightJustifiedText(stringForMixType(_stationMixType));
    pf::Weak<KRXRadioStationEditController> weak(this);
    // The item owns this handler, so holding the item strongly inside it would keep the item alive
    // for good.
    pf::Weak<GXMenuItem> weakItem(item.get());
    item->setEventHandlerBlock([weak, weakItem](GXEvent& event) {
        if (!isSelectKeyDown(event)) return false;
        auto self = weak.strongRef();
        if (!self) return false;
        std::string mix = self->_stationMixType.isString() ? self->_stationMixType.stringValue() : std::string();
        // The cycle runs hits, variety, deep cuts and back to hits. A null or unknown mix matches
        // no branch and stays as it is, and the later commit then finds nothing to send.
        if (mix == kKRXDataPropertyStationMixTypeHits) self->_stationMixType = kKRXDataPropertyStationMixTypeVariety;
        else if (mix == kKRXDataPropertyStationMixTypeVariety) self->_stationMixType = kKRXDataPropertyStationMixTypeDeepCuts;
        else if (mix == kKRXDataPropertyStationMixTypeDeepCuts) self->_stationMixType = kKRXDataPropertyStationMixTypeHits;
        // Restarts the wait on every press. If hits is shown and two presses come within the
        // delay, the first timer never fires and the second commits deep cuts.
        if (auto timer = self->_mixTypeChangedTimer.strongRef()) timer->invalidate();
        // The timer holds the screen, so a change is committed even if the screen goes first.
        auto timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kMixCommitDelay, false, [self](pf::Timer*) {
            self->_mixTypeChangedTimer = nullptr;
            self->_updateMixType();
        });
        self->_mixTypeChangedTimer = timer;
        // Only this row's text changes, so the list is not rebuilt under the user's focus at every
        // press.
        if (auto row = weakItem.strongRef()) row->setRightJustifiedText(stringForMixType(self->_stationMixType));
        return true;
    });
    return item;
}

// Builds the row for one liked or banned track. A track that may be deleted is wrapped in a row
// with a trash can; one that may not is returned as a plain item, which the selection method tells
// apart by its type.
pf::Ref<GXControl> KRXRadioStationEditController::_menuItemForTrack(const pf::Value& track) {
    auto item = GXMenuItem::control();
    item->setText(track.objectForKey(kKRXDataPropertyName).stringValue());
    pf::Value artist = track.objectForKey(kKRXDataPropertyArtistName);
    pf::Value album = track.objectForKey(kKRXDataPropertyCollectionName);
    // Joins artist and album when both are present, as in "Artist - Album", and otherwise shows
    // whichever exists. With neither, no detail text is set, so no stray dash appears.
    if (!artist.isNull() && !album.isNull()) item->setDetailedText(artist.stringValue() + " - " + album.stringValue());
    else if (!artist.isNull()) item->setDetailedText(artist.stringValue());
    else if (!album.isNull()) item->setDetailedText(album.stringValue());
    pf::Value artwork = track.objectForKey(kKRXDataPropertyArtworkURL);
    // The placeholder and the image proxy are set together, and only for a usable address, so a
    // track without artwork gets no picture at all.
    if (artwork.isString() && !artwork.stringValue().empty()) {
        item->setDefaultImage(_menuDefaultImage);
        item->setImageProxy(pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(pf::URL::URLWithString(artwork.stringValue()))));
    }
    item->setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentGray10()));
    pf::Value deletable = track.objectForKey(kKRXDataPropertyCanBeDeleted);
    // The station's own seed stays: it has no trash can.
    if (!deletable.isNull() && !deletable.boolValue()) return item;
    auto row = pf::make<KRXActionButtonMenuItem>();
    row->setMenuItem(item);
    auto button = GXButtonControl::actionButtonWithImageSubtitleBadge(_trashCanImage, nullptr, nullptr);
    button->setCenterImage(true);
    // The trash can shows only on the focused row.
    _rowBindings.push_back(row->bindButtonHiddenToUnfocused(*button));
    row->setActionButton(button);
    return row;
}

std::optional<pf::Ref<GXControl>> KRXRadioStationEditController::listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) {
    SectionType type = _sectionTypeForSectionAtIndex(path.section());
    switch (type) {
        case kSectionStation: {
            std::vector<RowType> rows = _stationSectionRowTypes();
            // A row index beyond the current rows gets an empty item rather than reading past the
            // end of the vector.
            if (path.row() < 0 || size_t(path.row()) >= rows.size()) return pf::Ref<GXControl>(GXMenuItem::control());
            return rows[size_t(path.row())] == kRowName ? _nameRow() : _mixRow();
        }
        case kSectionPlayMore:
        case kSectionNeverPlay: {
            pf::Value items = _itemsForSectionType(type);
            // Uses the same bound as the row count: an index inside the array is a track, and the
            // index just past it is the add row.
            if (path.row() >= 0 && size_t(path.row()) < items.count()) return _menuItemForTrack(items[size_t(path.row())]);
            auto add = GXMenuItem::control();
            add->setText(localizedStoreString("RadioEditAddArtistSongGenre"));
            add->addAccessoryOfType(kAccessoryMenuArrow);
            return pf::Ref<GXControl>(add);
        }
        case kSectionDelete: {
            auto remove = GXMenuItem::control();
            remove->setText(localizedStoreString("RadioStationDeleteButton"));
            return pf::Ref<GXControl>(remove);
        }
    }
    return pf::Ref<GXControl>(GXMenuItem::control());
}

void KRXRadioStationEditController::_reloadList() {
    // Cleared before the reload, since building track rows adds bindings to the same vector;
    // clearing afterwards could drop those of the new rows.
    _rowBindings.clear();
    _mediaMenuView->list()->reload();
}

// ---- Selection --------------------------------------------------------------------------------

bool KRXRadioStationEditController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    SectionType type = _sectionTypeForSectionAtIndex(path->section());
    if (type == kSectionDelete) {
        // Only starts the confirmed deletion. The screen stays until the data source reports a
        // personal list without the station, so a deletion the user declines changes nothing here.
        KRXRadioUtilites::deletePersonalStationRequiringConfirmation(_station, true);
        return true;
    }
    if (type == kSectionPlayMore || type == kSectionNeverPlay) {
        pf::Value items = _itemsForSectionType(type);
        size_t row = size_t(std::max(path->row(), 0));
        // The row past the last track is the add row. With 2 tracks, row 2 opens the search while
        // rows 0 and 1 go on to the trash can test.
        if (row >= items.count()) {
            _openSearch(type);
            return true;
        }
        // A press on a track removes it only when its trash can is the active control, so
        // selecting the track's own item cannot delete it. A track without a trash can fails the
        // cast and ends at the sound below.
        auto* visible = dynamic_cast<KRXActionButtonMenuItem*>(list.visibleRowAtIndexPath(*path));
        if (visible && visible->actionButton() && visible->activeControl() == visible->actionButton()) {
            _removeItem(type, row);
            return true;
        }
    }
    GXSoundHandler::playSound(kLimitSound);
    return true;
}

bool KRXRadioStationEditController::listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    return listDidSelectItemAtIndexPath(list, path);
}

// Opens the search that adds to one of the lists. The chosen list travels in the callback as a
// liked value, 1 for play more and -1 for never play; removing an item sends 0.
void KRXRadioStationEditController::_openSearch(SectionType type) {
    int64_t like = type == kSectionPlayMore ? 1 : -1;
    int32_t searchType = type == kSectionPlayMore ? KRXRadioCreateStationController::kSearchTypePlayMore
                                                  : KRXRadioCreateStationController::kSearchTypeNeverPlay;
    pf::Weak<KRXRadioStationEditController> weak(this);
    auto search = pf::make<KRXRadioCreateStationController>(
        searchType, localizedStoreString(type == kSectionPlayMore ? "RadioEditPlayMore" : "RadioEditNeverPlay"),
        localizedStoreString("RadioEditStationSearchLabel"), [weak, like](const pf::Ref<KRXDataCollection>& result) {
            if (auto self = weak.strongRef()) self->_addSearchResult(result, like);
        });
    search->setExcludeStationsFromResults(true);
    search->setSearchPreview(nullptr);
    if (auto* controllers = stack()) controllers->pushController(search);
}

// Turns a search result into the item an update query expects, using only its first seed. Seeds of
// {id 42, type 3} and {id 7, type 3} give an item with ID 42, type 3 and the seed flag set to
// true; the second is ignored. A null result or an empty seed list gives a null value.
pf::Value KRXRadioStationEditController::seedTrackFromStationDict(const pf::Ref<KRXDataCollection>& result) {
    if (!result) return pf::Value();
    pf::Value seeds = result->valueForProperty(kKRXDataPropertyStationSeeds);
    if (!seeds.isArray() || seeds.count() == 0) return pf::Value();
    const pf::Value& first = seeds[size_t(0)];
    pf::Value seed = pf::Value::dictionary();
    if (!first.objectForKey("id").isNull()) seed.setObjectForKey(first.objectForKey("id"), kKRXDataPropertyID);
    // The type is copied only when it is a number, so a value of another kind is left out rather
    // than passed on.
    if (first.objectForKey("type").isNumber()) seed.setObjectForKey(first.objectForKey("type"), kKRXDataPropertyStationItemType);
    seed.setObjectForKey(pf::Value(true), kKRXDataPropertyStationItemIsSeed);
    return seed;
}

// Runs when the search ends. A null result changes nothing and only returns to this screen.
// Otherwise the spinner goes up before the search is popped, so the user comes back to it and not
// to lists that lack the new item.
void KRXRadioStationEditController::_addSearchResult(const pf::Ref<KRXDataCollection>& result, int64_t likeValue) {
    if (result) {
        pf::Value seed = seedTrackFromStationDict(result);
        auto query = updateQuery({{kKRXDataPropertyDataItem, seed}, {kKRXDataPropertyStation, pf::Value(_station)}});
        query->setObjectForKey(pf::Value(likeValue), kKRXDataPropertyLiked);
        _showSpinner();
        pf::Weak<KRXRadioStationEditController> weak(this);
        // The lists are asked for again a moment after the change, whatever its outcome.
        submit(query, [weak] {
            if (auto self = weak.strongRef()) self->_scheduleReload();
        });
    }
    if (auto* controllers = stack()) controllers->popToController(pf::Ref<GXController>(this));
}

// Several additions in a row share one reload, counted from the last of them, because a pending
// timer is replaced. The load it starts also brings the menu back in place of the spinner.
void KRXRadioStationEditController::_scheduleReload() {
    if (auto timer = _reloadTimer.strongRef()) timer->invalidate();
    pf::Weak<KRXRadioStationEditController> weak(this);
    _reloadTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kReloadAfterAddDelay, false, [weak](pf::Timer*) {
        if (auto self = weak.strongRef()) self->_executeQuery();
    });
}

// Takes an item off one list by sending a liked value of 0 and showing the list without it
// straight away. The index is checked against the current items, so an outdated one does nothing.
void KRXRadioStationEditController::_removeItem(SectionType type, size_t index) {
    const char* key = type == kSectionPlayMore ? kKRXDataPropertyStationLikes : kKRXDataPropertyStationBans;
    pf::Value items = _itemsForSectionType(type);
    if (index >= items.count()) return;
    auto query = updateQuery({{kKRXDataPropertyDataItem, items[index]}, {kKRXDataPropertyStation, pf::Value(_station)}});
    query->setObjectForKey(pf::Value(int64_t(0)), kKRXDataPropertyLiked);
    pf::Weak<KRXRadioStationEditController> weak(this);
    // Shown at once; a removal the service refuses comes back with the lists loaded again.
    submit(query, [weak, query] {
        auto self = weak.strongRef();
        if (self && query->status() == kKRXDataQueryStatusFailed) self->_executeQuery();
    });
    // Rebuilds the list around the removed position: removing index 1 from A, B, C leaves A, C.
    // The other list is not touched.
    pf::Value remaining = pf::Value::array();
    for (size_t each = 0; each < items.count(); ++each)
        if (each != index) remaining.append(items[each]);
    _stationLikesBans.setObjectForKey(remaining, key);
    _reloadList();
}

// ---- Loading ----------------------------------------------------------------------------------

void KRXRadioStationEditController::_executeQuery() {
    if (_likesQuery) _likesQuery->cancelProcessing();
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyStation, kKRXDataQueryFilterOpEqual, pf::Value(_station)));
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyStationLikesBans, kKRXDataQueryFilterOpEqual, pf::Value(true)));
    // Set before the query is sent, because the completion compares itself with this field to
    // learn whether it is still the current load.
    _likesQuery = query;
    pf::Weak<KRXRadioStationEditController> weak(this);
    submit(query, [weak, query] {
        auto self = weak.strongRef();
        // A cancelled or replaced load leaves the screen to the load that replaced it.
        if (!self || query->status() == kKRXDataQueryStatusCancelled || query != self->_likesQuery) return;
        bool finished = query->status() == kKRXDataQueryStatusFinished;
        // A failed load keeps the lists already shown; a first one shows empty lists with their add rows.
        if (finished || self->_stationLikesBans.isNull()) {
            // Anything but a finished query with a dictionary as its first result gives two empty
            // arrays. The stored value is then no longer null, so a later push does not start the
            // first load again.
            pf::Value first = finished && query->results().count() > 0 ? query->results()[size_t(0)] : pf::Value();
            auto list = [&](const char* key) {
                pf::Value items = first.isDictionary() ? first.objectForKey(key) : pf::Value();
                return items.isArray() ? items : pf::Value::array();
            };
            self->_stationLikesBans = pf::Value::dictionary(
                {{kKRXDataPropertyStationLikes, list(kKRXDataPropertyStationLikes)}, {kKRXDataPropertyStationBans, list(kKRXDataPropertyStationBans)}});
        }
        // Stopped before the menu is shown; otherwise a load that finished just ahead of the
        // spinner delay would have its lists covered by the spinner.
        if (auto timer = self->_spinnerTimer.strongRef()) timer->invalidate();
        self->_spinnerTimer = nullptr;
        self->_setupMediaMenuView();
        self->_reloadList();
    });
}

// Sends the chosen mix if it differs from the last one asked for. Both the delay timer and
// deactivation end up here, and the comparison makes the second call harmless: if the timer has
// sent variety for a hits station, leaving the screen finds variety equal to variety and sends
// nothing.
void KRXRadioStationEditController::_updateMixType() {
    // Compared with what the service was last asked for: the station learns its new mix only when
    // it is loaded again, and leaving before then would ask for the same mix twice.
    pf::Value current = !_requestedMixType.isNull() ? _requestedMixType
                        : _station ? _station->valueForProperty(kKRXDataPropertyStationMixType) : pf::Value();
    if (_stationMixType == current || (_stationMixType.isNull() && current.isNull())) return;
    const pf::Value previous = _requestedMixType;
    const pf::Value requested = _stationMixType;
    // Recorded at sending, not at completion, so another commit made while the query is under way
    // does not repeat it.
    _requestedMixType = requested;
    auto query = updateQuery({{kKRXDataPropertyStation, pf::Value(_station)}, {kKRXDataPropertyStationMixType, requested}});
    std::string name = _station ? _station->valueForProperty(kKRXDataPropertyName).stringValue() : std::string();
    _KRXLog(5, kLog, "Requesting to update mix type to [%@] for statopn [%@].", requested.stringValue(), name);
    // Held strongly by the completion, because the cached tracks must be purged even when the
    // screen is gone by then.
    pf::Ref<KRXDataCollection> station = _station;
    pf::Weak<KRXRadioStationEditController> weak(this);
    submit(query, [weak, query, station, name, previous, requested] {
        _KRXLog(5, kLog, "Request to update mix type for statopn [%@] finished.", name);
        // A mix the service refused was never set: the next commit (leaving the screen) asks
        // for it again, unless a later one was asked for meanwhile.
        if (query->status() != kKRXDataQueryStatusFinished)
            if (auto self = weak.strongRef(); self && self->_requestedMixType == requested) self->_requestedMixType = previous;
        // Tracks fetched for the old mix are not played.
        if (auto client = KRXRadioDataClient::radioDataClient()) client->purgeCachedTracksForStation(station);
    });
}

// Puts the menu on screen for the first time or back after the spinner. It does nothing when the
// menu is already the view, so a reload keeps the existing preview.
void KRXRadioStationEditController::_setupMediaMenuView() {
    if (view() == _mediaMenuView.get()) return;
    setView(_mediaMenuView);
    auto preview = pf::make<KRXRadioStationPreviewView>();
    preview->setImageProxy(pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(_station)));
    _mediaMenuView->setPreview(preview);
}

// Swaps only the view: the menu lives on in its own field until _setupMediaMenuView puts it back.
// The timer reference is dropped because, when the call comes from the timer, it has just fired.
void KRXRadioStationEditController::_showSpinner() {
    _spinnerTimer = nullptr;
    setView(KRXRadioLoadingPrompt());
}

// ---- Renaming ---------------------------------------------------------------------------------

void KRXRadioStationEditController::textDidEndEditing(GXTextFieldControl& field) {
    GXControllerStack* controllers = stack();
    std::string typed = field.stringValue();
    // A name counts only if the rename controller is on top of the stack and the text is neither
    // empty nor unchanged. In other cases nothing is sent, and the screen still returns from text
    // entry.
    if (controllers && _stationNameController && controllers->peekController() == _stationNameController.get() &&
        !typed.empty() && typed != _stationName) {
        std::string previous = _stationName;
        _stationName = typed;
        _header->setTitle(_stationName);
        _reloadList();
        auto query = updateQuery({{kKRXDataPropertyStation, pf::Value(_station)}, {kKRXDataPropertyName, pf::Value(typed)}});
        pf::Weak<KRXRadioStationEditController> weak(this);
        // A name the service refuses is taken back.
        submit(query, [weak, query, previous, typed] {
            auto self = weak.strongRef();
            // The old name comes back only if the refused one is still shown. After changes from A
            // to B and then to C, a late refusal of B finds C and leaves it alone.
            if (!self || query->status() != kKRXDataQueryStatusFailed || self->_stationName != typed) return;
            self->_stationName = previous;
            self->_header->setTitle(previous);
            self->_reloadList();
        });
    }
    // Done after the check above, which needs the rename controller still on top of the stack.
    // Only then is the reference to it given up.
    if (controllers) controllers->popToController(pf::Ref<GXController>(this));
    _stationNameController = nullptr;
}

// ---- Lifecycle --------------------------------------------------------------------------------

void KRXRadioStationEditController::wasPushed() {
    GXViewController::wasPushed();
    // Without likes there is nothing to load, so the menu appears at once.
    if (!_canLikeOrBanItems) {
        _setupMediaMenuView();
        return;
    }
    // Lists that are already loaded are kept.
    if (!_stationLikesBans.isNull()) return;
    if (auto timer = _spinnerTimer.strongRef()) timer->invalidate();
    pf::Weak<KRXRadioStationEditController> weak(this);
    // The spinner waits for kSpinnerDelay, so a quick load goes straight to the menu without a
    // flash of the spinner.
    _spinnerTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSpinnerDelay, false, [weak](pf::Timer*) {
        if (auto self = weak.strongRef()) self->_showSpinner();
    });
    _executeQuery();
}

// Besides cancelling the load, clears the reference to it, so a completion that still arrives no
// longer matches and is ignored. The delayed reload is stopped as well, or it would start a new
// load for a screen that has left the stack.
void KRXRadioStationEditController::wasPopped() {
    if (_likesQuery) _likesQuery->cancelProcessing();
    _likesQuery = nullptr;
    if (auto timer = _reloadTimer.strongRef()) timer->invalidate();
    _reloadTimer = nullptr;
    GXViewController::wasPopped();
}

// Reports a page view for each activation, not for each push.
void KRXRadioStationEditController::controlWasActivated() {
    GXViewController::controlWasActivated();
    if (auto client = KRXRadioDataClient::radioDataClient())
        if (auto metrics = client->metricsController()) metrics->reportViewedEditStationDetailPageForStation(_station);
}

// Stops the delay timer and commits the mix directly, so a change made just before leaving is sent
// now and not a second time when the timer would have fired.
void KRXRadioStationEditController::controlWasDeactivated() {
    GXViewController::controlWasDeactivated();
    if (auto timer = _spinnerTimer.strongRef()) timer->invalidate();
    _spinnerTimer = nullptr;
    if (auto timer = _mixTypeChangedTimer.strongRef()) timer->invalidate();
    _mixTypeChangedTimer = nullptr;
    _updateMixType();
}

// Watches for the station disappearing from the personal stations, whether it was deleted from
// here or elsewhere. Equality is tested with isEqual, so a reloaded list holding new objects for
// the same station still matches.
void KRXRadioStationEditController::radioStationsDataSourceDidChangeStations(KRXRadioStationsDataSource& dataSource) {
    const auto& stations = dataSource.personalStations();
    // No list (a failed reload, the client gone) says nothing of this station: the screen stays,
    // and with it a name being typed.
    if (!stations) return;
    if (std::any_of(stations->begin(), stations->end(), [&](const auto& each) { return each && _station && each->isEqual(*_station); }))
        return;
    pf::Weak<KRXRadioStationEditController> weak(this);
    // Put off to a later turn of the main run loop, so the stack is not changed, and this observer
    // perhaps destroyed, while the data source is still notifying. The weak reference covers a
    // screen that goes away in between.
    pf::RunLoop::main()->performAfterDelay(0, [weak] {
        if (auto self = weak.strongRef()) self->_didDeleteStation();
    });
}

// Removes the rename controller before this screen, wherever they sit in the stack, so no text
// entry is left for a station that no longer exists. Off the stack, it does nothing.
void KRXRadioStationEditController::_didDeleteStation() {
    GXControllerStack* controllers = stack();
    if (!controllers) return;
    if (_stationNameController && isOnStack(*controllers, _stationNameController.get()))
        controllers->removeController(_stationNameController);
    _stationNameController = nullptr;
    if (isOnStack(*controllers, this)) controllers->removeController(pf::Ref<GXController>(this));
}
