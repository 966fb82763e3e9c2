#pragma once

#include "channels/screens/KRXFeedControlFactory.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXMediaShelfViewDataSource.h"
#include "ui/lists/GXMediaShelfViewDelegate.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

class GXMediaShelfView;
class GXMerchant;
class KRXFeedElement;
namespace pf {
class IndexPath;
}

// Serves a grid or a media shelf of a channel page, from a page element or a page dictionary:
// each item's control is asked of the control factory when the list first needs it. Carries the
// page script's onItemFocused callback. Main thread.
class KRXFeedDataSource final : public pf::Object,
                                public GXGridViewDataSource,
                                public GXGridViewDelegate,
                                public GXMediaShelfViewDataSource,
                                public GXMediaShelfViewDelegate {
public:
    explicit KRXFeedDataSource(pf::Ref<KRXFeedElement> element, std::optional<std::string> templateName = std::nullopt);
    explicit KRXFeedDataSource(pf::Value data, std::optional<std::string> templateName = std::nullopt);

    const pf::Value& data() const { return _data; }
    const pf::Ref<KRXFeedElement>& feedElement() const { return _feedElement; }
    const pf::Ref<GXMerchant>& merchant() const { return _merchant; }
    // The channel that dictionary items are made for.
    void setMerchant(pf::Ref<GXMerchant> merchant) { _merchant = std::move(merchant); }
    const std::optional<std::string>& templateName() const { return _templateName; }
    int32_t gridColumnCount() const { return _gridColumnCount; }
    void setGridColumnCount(int32_t count) { _gridColumnCount = count; }
    // In screen points; kept normalised, so it holds across screen sizes. 0 until known.
    float itemHeight() const;
    void setItemHeight(float height);
    bool usesVariableItemHeight() const { return _usesVariableItemHeight; }
    void setUsesVariableItemHeight(bool variable) { _usesVariableItemHeight = variable; }
    bool cacheControls() const { return _cacheControls; }
    void setCacheControls(bool cache) { _cacheControls = cache; }
    size_t cachedControlCount() const { return _cachedControlsByIndexPath.size(); }
    // Installed once, with auto-restore, before the first control is made.
    const std::optional<KRXFeedControlFactoryConfig>& initialControlFactoryConfig() const {
        return _initialControlFactoryConfig;
    }
    void setInitialControlFactoryConfig(std::optional<KRXFeedControlFactoryConfig> config) {
        _initialControlFactoryConfig = config;
    }

    // Grid.
    std::optional<int32_t> numberOfItemsInGrid(GXGridView& grid) override;
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView& grid) override;
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView& grid, int32_t index) override;
    std::optional<std::string> gridItemIDAtIndex(GXGridView& grid, int32_t index) override;
    // kGXNotFound (2147483647) for an identifier no item has.
    std::optional<int32_t> gridIndexForItemID(GXGridView& grid, const std::string& identifier) override;
    std::optional<float> gridHeightForItemAtIndex(GXGridView& grid, int32_t index) override;
    bool gridDidFocusItemAtIndex(GXGridView& grid, int32_t index) override;

    // Shelf.
    std::optional<int32_t> numberOfSectionsInMediaShelf(GXMediaShelfView& shelf) override;
    std::optional<int32_t> mediaShelfNumberOfColumnsInSection(GXMediaShelfView& shelf, int32_t section) override;
    std::optional<pf::Ref<GXControl>> mediaShelfItemAtIndexPath(GXMediaShelfView& shelf,
                                                                const pf::IndexPath& indexPath) override;
    std::optional<std::string> mediaShelfItemIDForIndexPath(GXMediaShelfView& shelf,
                                                            const pf::IndexPath& indexPath) override;
    std::optional<pf::Ref<pf::IndexPath>> mediaShelfIndexPathForItemID(GXMediaShelfView& shelf,
                                                                       const std::string& identifier) override;
    std::optional<pf::Ref<GXControl>> mediaShelfSectionHeaderForSection(GXMediaShelfView& shelf,
                                                                        int32_t section) override;
    std::optional<pf::Ref<GXControl>> mediaShelfTitleForSectionAtIndex(GXMediaShelfView& shelf,
                                                                       int32_t section) override;
    void mediaShelfDidFocusItemAtIndexPath(GXMediaShelfView& shelf, const pf::IndexPath& indexPath) override;

    // After the page was reloaded: cached controls are refreshed in place, or the list reloads
    // (keeping its focused item) when its shape changed or a control could not be refreshed.
    void updateShelfWithFeedElement(GXMediaShelfView& shelf, const pf::Ref<KRXFeedElement>& element);
    void updateGridWithFeedElement(GXGridView& grid, const pf::Ref<KRXFeedElement>& element);

    // Runs the page script's focus callback with the index path as a list of numbers.
    void _onItemFocusedIndexPath(const std::string& script, const pf::IndexPath& indexPath);

private:
    ~KRXFeedDataSource() override = default;

    using CacheKey = std::pair<int32_t, int32_t>;  // section, index
    void _cacheControlSectionIndex(const pf::Ref<GXControl>& control, int32_t section, int32_t index);
    pf::Ref<GXControl> cachedControl(int32_t section, int32_t index) const;
    pf::Ref<GXControl> makeItemControl(int32_t section, int32_t index, float availableHeight);
    void installInitialConfig();

    // Element pages.
    std::vector<pf::Ref<KRXFeedElement>> elementSections() const;
    std::vector<pf::Ref<KRXFeedElement>> elementItemsOfSection(int32_t section) const;
    pf::Ref<KRXFeedElement> elementItem(int32_t section, int32_t index) const;
    std::optional<std::string> onItemFocusedScript() const;
    // Dictionary pages.
    pf::Value dictionaryItemsOfSection(int32_t section) const;
    int32_t sectionCount() const;
    int32_t itemCountOfSection(int32_t section) const;
    std::optional<std::string> itemIDAt(int32_t section, int32_t index) const;
    // Whether the new element lets every cached control be refreshed in place.
    bool refreshCachedControlsInPlace(const pf::Ref<KRXFeedElement>& element);

    pf::Value _data;
    pf::Ref<KRXFeedElement> _feedElement;
    pf::Ref<GXMerchant> _merchant;
    std::optional<std::string> _templateName;
    int32_t _gridColumnCount = 0;
    double _itemHeight = 0;  // normalised
    bool _usesVariableItemHeight = false;
    bool _cacheControls = false;
    std::map<CacheKey, pf::Ref<GXControl>> _cachedControlsByIndexPath;
    std::optional<KRXFeedControlFactoryConfig> _initialControlFactoryConfig;
};

// Runs a page's focus callback in the element's page context: the script text becomes a function
// of one parameter, indexPath, called with the given list of numbers; a script that does not
// compile or that throws is logged. Nothing runs without a context.
void KRXFeedRunItemFocusedScript(KRXFeedElement* element, const std::string& script, const pf::Value& indexPath);
