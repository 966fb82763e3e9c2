#pragma once

#include "ui/controllers/GXDataQueryController.h"

#include <cstdint>
#include <vector>

class GXMediaAsset;
class GXProvider;
class KRXDataCollection;
class KRXInternetRadioFavorite;

// The root screen of the internet-radio channel: a now-playing row while the audio player holds a
// radio station, the user's internet-radio favourites, and the directory's genres. Selecting a
// genre asks the data client for its stations and shows them (Play plays them at once); a
// favourite is found again by its genre's and station's names, and one the directory no longer
// has opens the favourite-unavailable dialog. Replies act only while the screen is on top of its
// stack and only for the query the screen still holds. Main thread.
class VQInternetRadioController final : public GXDataQueryController {
public:
    static constexpr int32_t kNoContentError = 368;
    static constexpr int32_t kFollowUpBrowse = 1;
    static constexpr int32_t kFollowUpPlay = 2;

    VQInternetRadioController(pf::Ref<KRXDataClient> dataClient, uint32_t dataClientType);

    const pf::IRef<GXMediaAsset>& nowPlayingStation() const { return _nowPlayingStation; }
    const std::vector<pf::Ref<KRXInternetRadioFavorite>>& favorites() const { return _favorites; }
    const pf::Value& categories() const { return _categories; }
    int32_t fetchingStationsForIndex() const { return _fetchingStationsForIndex; }
    KRXDataQuery* stationQuery() const { return _stationQuery.get(); }
    KRXDataQuery* favoriteCategoryQuery() const { return _favoriteCategoryQuery.get(); }
    KRXDataQuery* favoriteStationQuery() const { return _favoriteStationQuery.get(); }
    // Whether a station query waits for the client to let go of the one it holds.
    bool isStationQueryWaiting() const { return !_waitingStationQueries.empty(); }

    void wasPushed() override;
    void wasExhumed() override;
    pf::Ref<KRXDataQuery> newDataQuery() override;
    bool dataQueryComplete(KRXDataQuery& query) override;
    pf::Ref<pf::Error> errorForNoContent() override;
    pf::Ref<KRXDataItem> dataItemAtIndexPath(const pf::IndexPath& path) override;

    std::optional<int32_t> numberOfSectionsInList(GXListView&) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView&, int32_t section) override;
    std::optional<std::string> listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView&, const std::string& itemID) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    bool gxEventAction(GXEvent& event) override;
    bool typeaheadPhraseAccumulatorPhraseChanged(GXTypeaheadPhraseAccumulator& accumulator,
                                                 const std::optional<std::string>& phrase) override;
    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override;

    void _performStationsQueryForListWithIndexPathWithFollowUpAction(GXListView& list, const pf::IndexPath& path,
                                                                    int32_t followUp);
    void _handleDidSelectRadioFavorite(const pf::IndexPath& path);
    void _updateNowPlaying();

private:
    ~VQInternetRadioController() override;

    void _stationsQueryComplete(KRXDataQuery& query);
    void _getFavoriteCategoryFromString(const std::string& name);
    void _favoriteCategoryQueryComplete(const pf::Value& results);
    void _getStationInCategory(const pf::Ref<KRXDataCollection>& category);
    void _favoriteStationQueryComplete(const pf::Value& results);
    void _favoriteUnavailable(const pf::Ref<KRXInternetRadioFavorite>& favorite);
    void _favoritesChanged(pf::Notification* notification);
    void _nowPlayingStateChanged(pf::Notification* notification);
    void _handleContextMenuSelection(const pf::Value& sender);
    using QuerySlot = pf::Ref<KRXDataQuery> VQInternetRadioController::*;
    using QueryDone = void (VQInternetRadioController::*)(KRXDataQuery&);
    // Replaces the slot's query (cancelling the old) and submits the new one; its reply reaches
    // `done` only while the screen lives, is on top and still holds that query in the slot.
    void _submit(const pf::Ref<KRXDataQuery>& query, QuerySlot slot, QueryDone done);
    void _send(const pf::Ref<KRXDataQuery>& query, QuerySlot slot, QueryDone done);
    // The client's station slot is free again: the first station query still wanted goes.
    void _sendWaitingStationQuery();
    void _favoriteCategoryReply(KRXDataQuery& query);
    void _favoriteStationReply(KRXDataQuery& query);
    void _favoriteLookupFailed();
    void _reloadList();
    void _reloadCategoryRow(int32_t row);
    int32_t _rowCount(int32_t section) const;

    pf::IRef<GXMediaAsset> _nowPlayingStation;
    std::vector<pf::Ref<KRXInternetRadioFavorite>> _favorites;
    pf::Value _categories = pf::Value::array();
    pf::Ref<KRXDataClient> _tunerDataClient;
    int32_t _fetchingStationsForIndex = -1;
    pf::Ref<KRXInternetRadioFavorite> _selectedFavorite;
    pf::Ref<KRXDataQuery> _categoryQuery, _stationQuery, _favoriteCategoryQuery, _favoriteStationQuery;
    // The directory client answers one station query at a time and refuses the next while one
    // waits for the directory, a cancelled one included: the station query it still holds, and
    // those asked for meanwhile, which wait here for its slot.
    pf::Ref<KRXDataQuery> _stationQueryInClient;
    struct WaitingQuery {
        pf::Ref<KRXDataQuery> query;
        QuerySlot slot;
        QueryDone done;
    };
    std::vector<WaitingQuery> _waitingStationQueries;
};
