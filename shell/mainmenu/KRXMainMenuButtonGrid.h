#pragma once

#include "platform/services/KRXImage.h"
#include "ui/core/appliances/GXAppliance.h"
#include "ui/lists/GXGridView.h"

#include <cstdint>
#include <functional>
#include <vector>

class GXScrollControl;
class KRXMainMenuButton;

// A grid of main-menu buttons over the generic grid view. Its items (appliances) come from a
// binding to a list its owner keeps, not from a data source; the owner's blocks give each item's
// title, icon and badge. It can centre a short row, lean vertical moves to one side, let items be
// moved (writing the new order back through the binding) and snap scrolling to whole rows.
// Main thread.
class KRXMainMenuButtonGrid final : public GXGridView {
public:
    using Item = pf::IRef<GXAppliance>;
    using Items = std::vector<Item>;
    using TitleBlock = std::function<std::string(const Item&)>;
    using ImageBlock = std::function<pf::Ref<KRXImage>(const Item&)>;
    using BadgeBlock = std::function<int32_t(const Item&)>;

    // 0 none, 1 right, 2 left.
    static constexpr int32_t kBiasNone = 0;
    static constexpr int32_t kBiasRight = 1;
    static constexpr int32_t kBiasLeft = 2;

    KRXMainMenuButtonGrid();
    // The grid view's keys, "buttonTemplate" (given to every button) and "numberOfColumns".
    explicit KRXMainMenuButtonGrid(const pf::Value& layout);

    int32_t numberOfColumnsSetting() const { return _numberOfColumns; }
    void setNumberOfColumns(int32_t columns);
    bool shouldAlignCenter() const { return _shouldAlignCenter; }
    void setShouldAlignCenter(bool centre) { _shouldAlignCenter = centre; }
    int32_t navigationalBias() const { return _navigationalBias; }
    void setNavigationalBias(int32_t bias) { _navigationalBias = bias; }
    bool allowsReordering() const { return _allowsReordering; }
    void setAllowsReordering(bool allows) { _allowsReordering = allows; }
    const pf::Value& buttonTemplateInfo() const { return _buttonTemplateInfo; }

    // "ItemsBinding" and "FocusedItemBinding": read and written through the owner's accessors;
    // the owner calls updateBoundItems() / updateBoundFocusedItem() when its value changes.
    void bindItems(std::function<Items()> get, std::function<void(Items)> set);
    void bindFocusedItem(std::function<Item()> get, std::function<void(Item)> set);
    void unbindItems();
    bool itemsBound() const { return bool(_getItems); }
    void updateBoundItems();
    void updateBoundFocusedItem();

    void bindItemTitleWithBlock(TitleBlock block) { _itemTitleBlock = std::move(block); }
    void bindItemImageWithBlock(ImageBlock block) { _itemImageBlock = std::move(block); }
    void bindItemIconBadgeCountWithBlock(BadgeBlock block) { _itemIconBadgeCountBlock = std::move(block); }

    const Items& dataItems();
    Item dataItemAtIndex(int32_t index);
    // The button showing the item at that index, when it is loaded.
    KRXMainMenuButton* buttonAtIndex(int32_t index) const;

    // Grid view overrides.
    void populateDataCache(GXContainerViewDataCache& cache) override;
    pf::Ref<GXControl> itemAtIndex(int32_t index) override;
    bool canMoveItemAtIndex(int32_t index) override;
    bool moveItemAtIndex(int32_t from, int32_t to) override;
    int32_t targetIndexForMove(int32_t from, int32_t proposed) override;
    void didFocusItemAtIndex(int32_t index) override;
    void reload() override;
    void layoutSubcontrols() override;
    GXControl* initialFocus() override;
    // Network remotes: the focus engine over the laid-out buttons; others: the grid view's search.
    GXControl* focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) override;
    pf::Point positionForFocusCandidate(const pf::Object& candidate) const override;

    // The adjuster of the enclosing scroll control: snaps the proposed centre to a row boundary.
    pf::Point scrollControlAdjustScrollPosition(GXScrollControl& scroll, pf::Point proposed);
    void _centerSubcontrols();

private:
    ~KRXMainMenuButtonGrid() override;

    void _updateFocusedItem();

    bool _itemsNeedUpdating = true;
    bool _focusedItemNeedsUpdating = false;
    bool _updatingFocusedItem = false;
    bool _changingControls = false;
    Items _items;
    pf::Value _buttonTemplateInfo;
    int32_t _numberOfColumns = 0;
    TitleBlock _itemTitleBlock;
    ImageBlock _itemImageBlock;
    BadgeBlock _itemIconBadgeCountBlock;
    bool _shouldAlignCenter = false;
    bool _allowsReordering = false;
    int32_t _navigationalBias = kBiasNone;
    std::function<Items()> _getItems;
    std::function<void(Items)> _setItems;
    std::function<Item()> _getFocusedItem;
    std::function<void(Item)> _setFocusedItem;
};
