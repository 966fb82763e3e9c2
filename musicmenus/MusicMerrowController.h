#pragma once

#include "music/MusicController.h"

#include <cstdint>
#include <optional>
#include <string>

class KRXDataItem;

// A Merrow playlist: the songs the library's recommendation feature picks for a seed song, with
// the seed first, under a refresh row and a shuffle row, and a metadata preview of the focused
// song. The library client remembers the last list (and its seed), so the playlists screen can
// reopen it without a new query. Asked to, it plays the list as soon as it arrives; when the seed
// is the song playing already, the rest of the list is appended behind it. Main thread.
class MusicMerrowController final : public MusicController {
public:
    static constexpr const char* kSeedItemKey = "KRXMerrowSeedItemKey";
    static constexpr const char* kRefreshItemID = "refreshMenuItem";
    static constexpr const char* kShuffleItemID = "shuffleMenuItem";

    // Null when the seed has no library client to ask.
    static pf::Ref<MusicMerrowController> initWithSeed(const pf::Ref<KRXDataItem>& seed);
    // The list the client remembers; null when it holds none.
    static pf::Ref<MusicMerrowController> initFromMetadataWithDataClient(const pf::Ref<KRXDataClient>& client,
                                                                         uint32_t dataClientType);

    MusicMerrowController(pf::Ref<KRXDataClient> client, uint32_t dataClientType, pf::Ref<KRXDataItem> seed);

    bool startMerrowPlayback() const { return _startMerrowPlayback; }
    void setStartMerrowPlayback(bool start) { _startMerrowPlayback = start; }
    // The songs listed: the stored list or the last answer, the seed first.
    pf::Value songs() const;

    pf::Ref<KRXDataQuery> newDataQuery() override;
    bool dataQueryComplete(KRXDataQuery& query) override;
    pf::Ref<GXControl> errorControlForQuery(KRXDataQuery& query) override;
    pf::Ref<pf::IndexPath> indexPathForDataItem(KRXDataItem& item) override;
    pf::Ref<KRXDataItem> dataItemAtIndexPath(const pf::IndexPath& path) override;
    // Left empty on the box: the Merrow list has no search.
    bool shouldShowSearch() const override { return false; }

    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 1; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::optional<std::string> listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView&, const std::string& itemID) override;

protected:
    ~MusicMerrowController() override;

private:
    void _setup();
    void _play(int64_t index, bool shuffle, const pf::Value& items);
    bool _appendToPlayingSeed(const pf::Value& items);

    pf::Ref<KRXDataItem> _merrowSeed;
    pf::Value _dataFromMetadata;
    bool _isDataSavedIntoMetadata = false;
    bool _startMerrowPlayback = false;
};
