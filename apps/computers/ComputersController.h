#pragma once

#include "ui/controllers/GXDataQueryController.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The screen of one computer's shared library: a menu of the kinds of media it holds (music,
// rentals, movies, TV shows, home videos, podcasts, Lumora U), found from the library's special
// playlists, each row previewing its artwork and opening its browser. While it is shown only this
// library's connection (and the one playing) stays open. A library of an older sharing version is
// explained and not connected. Main thread.
class ComputersController final : public GXDataQueryController {
public:
    // The rows' kinds, in the order they are listed.
    enum Kind : int32_t { music = 0, rentals, movies, tvShows, homeVideos, podcasts, lumoraU, photos };

    explicit ComputersController(pf::Value serverID);

    const std::vector<int32_t>& listItems() const { return _listItems; }
    void setListItems(std::vector<int32_t> items) { _listItems = std::move(items); }
    // The previews built so far, by preview key ("<section>_<kind>").
    const std::map<std::string, pf::Ref<GXControl>>& listPreviews() const { return _listPreviews; }

    // The kinds the playlists show (a playlist counts when it holds something), ascending, with
    // repeats dropped; photos when the client shares them.
    static std::vector<int32_t> kindsForPlaylists(const pf::Value& playlists, bool hasSharedPhotos);
    // The key of a kind's row title in the appliance's strings.
    static const char* titleKeyForKind(int32_t kind);

    void wasPushed() override;
    pf::Ref<KRXDataQuery> newPreDataQuery() override;
    bool preDataQueryComplete(const pf::Value& results) override;
    pf::Ref<pf::Error> errorForNoContent() override;
    pf::Ref<KRXDataQuery> newPreviewQueryForIndexPath(const pf::IndexPath& path) override;
    bool previewQueryComplete(KRXDataQuery& query) override;
    bool dataServerConnectionChanged(KRXDataServer* server) override;

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

private:
    ~ComputersController() override;

    std::optional<int32_t> kindAt(const pf::IndexPath& path) const;
    std::string _previewKeyForIndexPath(const pf::IndexPath& path) const;
    void _disconnectOtherLibraries();

    std::vector<int32_t> _listItems;
    std::map<std::string, pf::Ref<GXControl>> _listPreviews;
};
