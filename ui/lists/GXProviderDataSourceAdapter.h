/*
 * Declares one object that serves as data source for lists, grids and media shelves, and as
 * delegate for grids. An owner sets the providers and the display options, and the views then pull
 * counts, controls, IDs and headers through the overrides. Single options are atomics and the two
 * arrays share a mutex, so a setter may run on another thread than a view's query. Each setting is
 * guarded by itself: changing several of them is not one atomic step.
 */
#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaShelfViewDataSource.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GXProvider;

// Lets providers feed the data-source views: each provider is a section of a list or a shelf;
// a grid shows the first provider only. The adapter observes nothing: the owner tells the view to
// reload when the providers change.
class GXProviderDataSourceAdapter : public pf::Object,
                                    public GXListViewDataSource,
                                    public GXGridViewDataSource,
                                    public GXGridViewDelegate,
                                    public GXMediaShelfViewDataSource {
public:
    GXProviderDataSourceAdapter();

    // A copy, not a view of the live array: changing it has no effect until it is passed to
    // setProviders.
    std::vector<pf::IRef<GXProvider>> providers() const;
    void setProviders(std::vector<pf::IRef<GXProvider>> providers);
    bool showsDividers() const { return _showsDividers.load(); }
    void setShowsDividers(bool shows) { _showsDividers.store(shows); }
    // Passed to the grid unchanged, so it has to be set before a grid is loaded; until then the
    // answer is 0 columns.
    int32_t gridColumnCount() const { return _gridColumnCount.load(); }
    void setGridColumnCount(int32_t count) { _gridColumnCount.store(count); }
    // One title per provider, in the same order; no value means that the shelf's sections have no
    // titles.
    std::optional<std::vector<std::string>> shelfSectionTitles() const;
    void setShelfSectionTitles(std::optional<std::vector<std::string>> titles);
    // False lets one measured height serve the whole grid. Set it to true when items of the first
    // provider differ in height.
    bool variableItemHeight() const { return _variableItemHeight.load(); }
    void setVariableItemHeight(bool variable) { _variableItemHeight.store(variable); }

    // List view.
    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<std::string> listItemIDForIndexPath(GXListView&, const pf::IndexPath&) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView&, const std::string&) override;

    // Grid view.
    std::optional<int32_t> numberOfItemsInGrid(GXGridView& grid) override;
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView& grid) override;
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView& grid, int32_t index) override;
    std::optional<std::string> gridItemIDAtIndex(GXGridView& grid, int32_t index) override;
    // Answers GXNotFound, not an empty optional, when the identifier is unknown or there is no
    // first provider.
    std::optional<int32_t> gridIndexForItemID(GXGridView& grid, const std::string& identifier) override;
    std::optional<float> gridHeightForItemAtIndex(GXGridView& grid, int32_t index) override;

    // Media shelf.
    std::optional<int32_t> numberOfSectionsInMediaShelf(GXMediaShelfView& shelf) override;
    std::optional<int32_t> mediaShelfNumberOfColumnsInSection(GXMediaShelfView& shelf, int32_t section) override;
    std::optional<pf::Ref<GXControl>> mediaShelfItemAtIndexPath(GXMediaShelfView& shelf,
                                                                const pf::IndexPath& path) override;
    std::optional<std::string> mediaShelfItemIDForIndexPath(GXMediaShelfView& shelf, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> mediaShelfIndexPathForItemID(GXMediaShelfView& shelf,
                                                                       const std::string& identifier) override;
    // Where no divider belongs, the shelf gets a filled optional holding null, while the list's
    // counterpart gives an empty optional.
    std::optional<pf::Ref<GXControl>> mediaShelfSectionHeaderForSection(GXMediaShelfView& shelf,
                                                                        int32_t section) override;
    std::optional<pf::Ref<GXControl>> mediaShelfTitleForSectionAtIndex(GXMediaShelfView& shelf,
                                                                       int32_t section) override;

protected:
    // Protected, so outside code can neither delete an adapter directly nor place one on the
    // stack.
    ~GXProviderDataSourceAdapter() override;

private:
    // Takes the lock itself, so it must not be called with _lock held.
    pf::IRef<GXProvider> providerAt(int32_t section) const;
    pf::Ref<GXControl> controlFor(int32_t section, int32_t index, GXControl* requester) const;

    // The last grid height measured; 0 means that there is none to reuse.
    std::atomic<float> _itemHeight{0};
    std::atomic<bool> _showsDividers{false};
    std::atomic<bool> _variableItemHeight{false};
    // Mutable because the const getters have to lock it too.
    mutable std::mutex _lock;  // guards the two arrays
    std::vector<pf::IRef<GXProvider>> _providers;
    // Read and written without _lock, like the other atomics.
    std::atomic<int32_t> _gridColumnCount{0};
    std::optional<std::vector<std::string>> _shelfSectionTitles;
};
