/*
 * Answers the questions of list, grid and shelf views out of an array of providers. A section
 * number picks a provider through providerAt, and a row, column or item index picks a datum in it;
 * controlFor then has the provider's own factory turn that datum into a control, with the asking
 * view as requester. The provider and title arrays are read and replaced under one mutex, which is
 * released before a provider is called. Counts and controls come from separate calls, so the array
 * may be replaced between them.
 */
#include "ui/lists/GXProviderDataSourceAdapter.h"

#include "platform/graphics/AttributedString.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXProviderGroup.h"
#include "ui/lists/IndexPathGXAdditions.h"

GXProviderDataSourceAdapter::GXProviderDataSourceAdapter() = default;
GXProviderDataSourceAdapter::~GXProviderDataSourceAdapter() = default;

// Returns a copy made under the lock, so a caller can walk it while another thread replaces the
// array; that caller goes on seeing the old providers.
std::vector<pf::IRef<GXProvider>> GXProviderDataSourceAdapter::providers() const {
    std::lock_guard<std::mutex> hold(_lock);
    return _providers;
}

void GXProviderDataSourceAdapter::setProviders(std::vector<pf::IRef<GXProvider>> providers) {
    // std::mutex is not recursive: code running under this lock must not call providers(),
    // providerAt() or the title accessors, or it would deadlock.
    std::lock_guard<std::mutex> hold(_lock);
    _providers = std::move(providers);
}

std::optional<std::vector<std::string>> GXProviderDataSourceAdapter::shelfSectionTitles() const {
    std::lock_guard<std::mutex> hold(_lock);
    return _shelfSectionTitles;
}

void GXProviderDataSourceAdapter::setShelfSectionTitles(std::optional<std::vector<std::string>> titles) {
    std::lock_guard<std::mutex> hold(_lock);
    _shelfSectionTitles = std::move(titles);
}

// Hands out its own reference, so the provider is used after the lock is released and may call
// back into the adapter. Null stands both for a section outside the array and for a null entry
// stored in it, so callers need one test for both.
pf::IRef<GXProvider> GXProviderDataSourceAdapter::providerAt(int32_t section) const {
    std::lock_guard<std::mutex> hold(_lock);
    if (section < 0 || size_t(section) >= _providers.size()) return nullptr;
    return _providers[size_t(section)];
}

// Shared by the three views. The result is null when the section has no provider, the index lies
// outside its data or it has no factory. The current control is passed as null, so the factory is
// offered nothing to reuse.
pf::Ref<GXControl> GXProviderDataSourceAdapter::controlFor(int32_t section, int32_t index, GXControl* requester) const {
    pf::IRef<GXProvider> provider = providerAt(section);
    if (!provider || index < 0 || index >= provider->dataCount()) return nullptr;
    pf::IRef<GXControlFactory> factory = provider->controlFactory();
    return factory ? factory->controlForData(provider->dataAtIndex(index), nullptr, requester) : nullptr;
}

// MARK: List view

std::optional<int32_t> GXProviderDataSourceAdapter::numberOfSectionsInList(GXListView&) {
    return int32_t(providers().size());
}

std::optional<int32_t> GXProviderDataSourceAdapter::listNumberOfRowsInSection(GXListView&, int32_t section) {
    pf::IRef<GXProvider> provider = providerAt(section);
    return provider ? provider->dataCount() : 0;
}

std::optional<pf::Ref<GXControl>> GXProviderDataSourceAdapter::listMenuItemForRowAtIndexPath(GXListView& list,
                                                                                            const pf::IndexPath& path) {
    return controlFor(path.section(), path.row(), &list);
}

// Unlike the shelf's version, this gives a divider to whichever section is asked about, the first
// and empty ones included.
std::optional<pf::Ref<GXControl>> GXProviderDataSourceAdapter::listSectionHeaderForSection(GXListView&, int32_t) {
    if (!showsDividers()) return std::nullopt;
    return pf::Ref<GXControl>(pf::make<GXHorizontalDividerControl>());
}

// Rows get no IDs here, so this method and listIndexPathForItemID both answer with no value.
std::optional<std::string> GXProviderDataSourceAdapter::listItemIDForIndexPath(GXListView&, const pf::IndexPath&) {
    return std::nullopt;
}

std::optional<pf::Ref<pf::IndexPath>> GXProviderDataSourceAdapter::listIndexPathForItemID(GXListView&,
                                                                                         const std::string&) {
    return std::nullopt;
}

// MARK: Grid view

std::optional<int32_t> GXProviderDataSourceAdapter::numberOfItemsInGrid(GXGridView&) {
    pf::IRef<GXProvider> first = providerAt(0);
    return first ? first->dataCount() : 0;
}

std::optional<int32_t> GXProviderDataSourceAdapter::numberOfColumnsInGrid(GXGridView&) { return gridColumnCount(); }

std::optional<pf::Ref<GXControl>> GXProviderDataSourceAdapter::gridItemAtIndex(GXGridView& grid, int32_t index) {
    return controlFor(0, index, &grid);
}

std::optional<std::string> GXProviderDataSourceAdapter::gridItemIDAtIndex(GXGridView&, int32_t index) {
    pf::IRef<GXProvider> first = providerAt(0);
    if (!first) return std::nullopt;
    return first->hashForDataAtIndex(index);
}

std::optional<int32_t> GXProviderDataSourceAdapter::gridIndexForItemID(GXGridView&, const std::string& identifier) {
    // The grid shows the first provider only, so only its data can be found.
    pf::IRef<GXProvider> first = providerAt(0);
    if (!first) return GXNotFound;
    // A group of one provider starts at 0, so the group index is also the grid index. If two items
    // share a hash, the lower index wins.
    return GXProviderGroup::groupWithProviders({first})->groupIndexForHash(identifier);
}

// With fixed heights the first positive height found is reused for all items: if item 0 measures
// 300, item 7 gets 300 without its factory being asked. With variable heights the factory is asked
// on each call.
std::optional<float> GXProviderDataSourceAdapter::gridHeightForItemAtIndex(GXGridView& grid, int32_t index) {
    float cached = _itemHeight.load();
    if (!variableItemHeight() && cached > 0) return cached;
    float height = 0;
    pf::IRef<GXProvider> first = providerAt(0);
    if (first && index >= 0 && index < first->dataCount()) {
        pf::IRef<GXControlFactory> factory = first->controlFactory();
        // The height interface is optional for a factory. The cast gives null for a missing
        // factory as well as for one without the interface, and the height then stays 0.
        if (auto* heights = dynamic_cast<GXControlHeightFactory*>(factory.get()))
            height = heights->heightForControlForData(first->dataAtIndex(index), &grid);
    }
    // A stored 0 does not count as a cached height, so the next call measures again.
    _itemHeight.store(height);
    return height;
}

// MARK: Media shelf

std::optional<int32_t> GXProviderDataSourceAdapter::numberOfSectionsInMediaShelf(GXMediaShelfView&) {
    return int32_t(providers().size());
}

std::optional<int32_t> GXProviderDataSourceAdapter::mediaShelfNumberOfColumnsInSection(GXMediaShelfView&,
                                                                                       int32_t section) {
    pf::IRef<GXProvider> provider = providerAt(section);
    return provider ? provider->dataCount() : 0;
}

std::optional<pf::Ref<GXControl>> GXProviderDataSourceAdapter::mediaShelfItemAtIndexPath(GXMediaShelfView& shelf,
                                                                                        const pf::IndexPath& path) {
    return controlFor(path.section(), column(path), &shelf);
}

std::optional<std::string> GXProviderDataSourceAdapter::mediaShelfItemIDForIndexPath(GXMediaShelfView&,
                                                                                     const pf::IndexPath& path) {
    pf::IRef<GXProvider> provider = providerAt(path.section());
    if (!provider) return std::nullopt;
    return provider->hashForDataAtIndex(column(path));
}

// Searches one snapshot of the array, section by section, and returns the first match. A null
// entry is skipped but keeps its section number, so the path still fits the numbering the shelf
// uses. An unknown identifier gives a null path inside a filled optional.
std::optional<pf::Ref<pf::IndexPath>> GXProviderDataSourceAdapter::mediaShelfIndexPathForItemID(
    GXMediaShelfView&, const std::string& identifier) {
    std::vector<pf::IRef<GXProvider>> all = providers();
    for (size_t section = 0; section < all.size(); ++section) {
        if (!all[section]) continue;
        for (int32_t i = 0, count = all[section]->dataCount(); i < count; ++i)
            if (all[section]->hashForDataAtIndex(i) == identifier) return indexPathForColumnInSection(i, int32_t(section));
    }
    return pf::Ref<pf::IndexPath>();
}

std::optional<pf::Ref<GXControl>> GXProviderDataSourceAdapter::mediaShelfSectionHeaderForSection(GXMediaShelfView&,
                                                                                                int32_t section) {
    pf::IRef<GXProvider> provider = providerAt(section);
    // An empty section gets no divider of its own, which keeps two dividers from standing side by
    // side around it.
    if (!showsDividers() || !provider || provider->dataCount() < 1) return pf::Ref<GXControl>();
    // A divider stands between two non-empty sections, never before the first.
    for (int32_t earlier = 0; earlier < section; ++earlier) {
        // With counts 0, 3, 0, 2, section 1 gets none because only an empty section precedes it,
        // section 2 is itself empty, and section 3 gets a divider because section 1 has data.
        pf::IRef<GXProvider> before = providerAt(earlier);
        if (before && before->dataCount() > 0) return pf::Ref<GXControl>(pf::make<GXVerticalDividerControl>());
    }
    return pf::Ref<GXControl>();
}

std::optional<pf::Ref<GXControl>> GXProviderDataSourceAdapter::mediaShelfTitleForSectionAtIndex(GXMediaShelfView&,
                                                                                               int32_t section) {
    std::optional<std::vector<std::string>> titles = shelfSectionTitles();
    // Titles are matched to sections by position. The list may be shorter than the provider array:
    // with two titles and three sections, section 2 has no title.
    if (!titles || section < 0 || size_t(section) >= titles->size()) return pf::Ref<GXControl>();
    auto title = GXTextControl::textControl();
    title->setTextWithAttributes((*titles)[size_t(section)], GXThemeInfo::sharedTheme()->topShelfSectionTitleAttributes());
    return pf::Ref<GXControl>(title);
}
