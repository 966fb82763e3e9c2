/*
 * Declares a radio page that shows two lists of stations, featured ones on a shelf and personal
 * ones in a grid, together with the two interfaces it talks through. The page is itself the data
 * source and delegate type that the shelf and the grid call, so requests arrive as shelf paths or
 * grid indexes and have to be turned into station indexes before they reach the station
 * interfaces. Stations are pulled by count and index from the data source, while selections, moves
 * and editing changes are pushed to the delegate. The scrolled contents are a control of their own
 * that points back to the page weakly.
 */
#pragma once

#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXMediaShelfViewDataSource.h"
#include "ui/lists/GXMediaShelfViewDelegate.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pf {
class Notification;
}
class GXCursorControl;
class GXHorizontalDividerControl;
class GXMediaShelfView;
class GXPosterControl;
class GXScrollControl;
class GXTextControl;
class KRXRadioStationControl;
class KRXRadioStationsView;

inline constexpr const char* kKRXRadioStationsAddStationIdentifier = "KRXRadioStationsAddStationIdentifier";

// Keeps the featured and the personal stations as two separate index spaces: index 0 exists in
// both, so a caller has to pick the method for the right list. Identifiers name a station
// independently of its position, which is what lets a selection be found again after the order
// changes.
class KRXRadioStationsViewDataSource {
public:
    virtual ~KRXRadioStationsViewDataSource() = default;
    virtual size_t numberOfFeaturedStationsForRadioStationsView(KRXRadioStationsView& view) = 0;
    virtual size_t numberOfPersonalStationsForRadioStationsView(KRXRadioStationsView& view) = 0;
    virtual pf::Ref<KRXRadioStationControl> radioStationsViewItemForFeaturedStationAtIndex(KRXRadioStationsView& view, size_t index) = 0;
    virtual pf::Ref<KRXRadioStationControl> radioStationsViewItemForPersonalStationAtIndex(KRXRadioStationsView& view, size_t index) = 0;
    // Reverse of the identifier-by-index lookup below. An empty optional means that the list has
    // no station with this identifier, so callers must test it before using the index.
    virtual std::optional<size_t> radioStationsViewIndexForFeatuedStationWithIdentifier(KRXRadioStationsView& view, const std::string& identifier) = 0;
    virtual std::optional<size_t> radioStationsViewIndexForPersonalStationWithIdentifier(KRXRadioStationsView& view, const std::string& identifier) = 0;
    virtual std::string radioStationsViewIdentifierForFeaturedStationAtIndex(KRXRadioStationsView& view, size_t index) = 0;
    virtual std::string radioStationsViewIdentifierForPersonalStationAtIndex(KRXRadioStationsView& view, size_t index) = 0;
};

// Selection, creation and moves are pure virtual and must be handled by each implementer. The two
// editing callbacks have empty bodies and can be left out.
class KRXRadioStationsViewDelegate {
public:
    virtual ~KRXRadioStationsViewDelegate() = default;
    virtual void radioStationsViewDidSelectFeaturedStationAtIndex(KRXRadioStationsView& view, size_t index) = 0;
    virtual void radioStationsViewDidSelectPersonalStationAtIndex(KRXRadioStationsView& view, size_t index) = 0;
    virtual void didSelectStationCreationButtonForRadioStationsView(KRXRadioStationsView& view) = 0;
    // Both values are station indexes within the personal list, not grid indexes.
    virtual void radioStationsViewDidMovePersonalStationAtIndexToIndex(KRXRadioStationsView& view, size_t from, size_t to) = 0;
    virtual void radioStationsViewDidBeginEditing(KRXRadioStationsView&) {}
    virtual void radioStationsViewDidEndEditing(KRXRadioStationsView&) {}
};

// Hands the scroll control's animation to the tiles, so that their stacks lean in step: the
// tiles move their stacks with the action the scroll control moves the page with, in the same
// turn as the page moves.
class KRXRadioScrollContentControl final : public GXControl {
public:
    // Takes a plain pointer but stores it weakly. The page holds this control by a strong
    // reference, so a strong one back would form a cycle and neither would be freed.
    explicit KRXRadioScrollContentControl(KRXRadioStationsView* stationsView);
    // The strong reference made here ends with the call, so the returned pointer does not keep the
    // page alive. Test it for null, since the page may already be gone.
    KRXRadioStationsView* stationsView() const { return _stationsView.strongRef().get(); }
    // The scroll control's "position" action, once it has given the page one.
    pf::Ref<pf::Object> positionAction() const;
    void visibleScrollRectChanged() override;

private:
    // Private because the object is reference counted: it can't be put on the stack or deleted by
    // hand, and goes when its last reference does.
    ~KRXRadioScrollContentControl() override = default;
    pf::Weak<KRXRadioStationsView> _stationsView;
};

// The Stations tab's page: the featured stations on a shelf over the user's own stations in a
// five-column grid that ends with the create-station tile, the stacks of every visible tile
// leaning towards a point above the screen as the page scrolls.
class KRXRadioStationsView final : public GXControl,
                                   public GXGridViewDataSource,
                                   public GXGridViewDelegate,
                                   public GXMediaShelfViewDataSource,
                                   public GXMediaShelfViewDelegate {
public:
    KRXRadioStationsView();

    // The data source and the delegate are held weakly, so whoever sets them has to keep them
    // alive elsewhere.
    void setDataSource(const pf::IWeak<KRXRadioStationsViewDataSource>& dataSource) { _dataSource = dataSource; }
    void setDelegate(const pf::IWeak<KRXRadioStationsViewDelegate>& delegate) { _delegate = delegate; }
    bool editingStations() const { return _editingStations; }

    void reloadData();
    void updatePersistentSavedSelection();
    void restorePersistentSelection();
    void setTitle(const std::string& title);
    void setFeaturedStationsTitle(const std::string& title);
    void setPersonalStationsTitle(const std::string& title);
    bool featuredStationsDividerHidden() const;
    void setFeaturedStationsDividerHidden(bool hidden);

    // These accessors lend plain pointers to controls owned by the page; take a strong reference
    // to keep one beyond the page's life.
    GXScrollControl* scrollControl() const { return _scrollControl.get(); }
    KRXRadioScrollContentControl* scrollContentsControl() const { return _scrollContentsControl.get(); }
    GXMediaShelfView* featuredStationsMediaShelfView() const { return _featuredStationsMediaShelfView.get(); }
    GXGridView* stationsGridView() const { return _stationsGridView.get(); }
    GXPosterControl* emptyPersonalStationsPoster() const { return _emptyPersonalStationsPoster.get(); }
    GXHorizontalDividerControl* featuredStationsDivider() const { return _featuredStationsDivider.get(); }

    // Grid indexes and station indexes; the create tile sits after the last station.
    size_t _gridIndexForSearchButton() const;
    // Optional because a grid index need not be a station. With 7 personal stations, indexes 0 to
    // 6 are stations and 7 is the create tile, which has no station index.
    std::optional<size_t> stationIndexForGridIndex(int32_t gridIndex) const;
    std::optional<int32_t> gridIndexForStationIndex(size_t stationIndex) const;

    void _updateForChangedDistanceFromVanishingPoint() { _updateForChangedDistanceFromVanishingPointAnimated(false); }
    void _updateForChangedDistanceFromVanishingPointAnimated(bool animated);

    void layoutSubcontrols() override;

    // GXGridViewDataSource / GXGridViewDelegate.
    std::optional<int32_t> numberOfItemsInGrid(GXGridView&) override;
    // The create tile takes a cell too: 7 stations make 8 tiles, a full row of five and a second
    // row of three.
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return 5; }
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView&, int32_t index) override;
    std::optional<std::string> gridItemIDAtIndex(GXGridView&, int32_t index) override;
    std::optional<int32_t> gridIndexForItemID(GXGridView&, const std::string& identifier) override;
    std::optional<bool> gridCanMoveItemAtIndex(GXGridView&, int32_t index) override;
    std::optional<int32_t> gridTargetIndexForMove(GXGridView&, int32_t from, int32_t proposed) override;
    std::optional<bool> gridMoveItemAtIndex(GXGridView&, int32_t from, int32_t to) override;
    bool gridDidSelectItemAtIndex(GXGridView&, int32_t index) override;
    bool gridDidPlayItemAtIndex(GXGridView&, int32_t index) override;
    bool gridViewDidBeginEditing(GXGridView&) override;
    bool gridViewDidEndEditing(GXGridView&) override;

    // GXMediaShelfViewDataSource / GXMediaShelfViewDelegate.
    std::optional<int32_t> numberOfSectionsInMediaShelf(GXMediaShelfView&) override { return 1; }
    std::optional<int32_t> mediaShelfNumberOfColumnsInSection(GXMediaShelfView&, int32_t) override;
    std::optional<pf::Ref<GXControl>> mediaShelfItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    std::optional<std::string> mediaShelfItemIDForIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> mediaShelfIndexPathForItemID(GXMediaShelfView&, const std::string& identifier) override;
    // The optional is filled but the reference inside is null: the question is answered, and the
    // answer is that there is no header control. The title below does the same.
    std::optional<pf::Ref<GXControl>> mediaShelfSectionHeaderForSection(GXMediaShelfView&, int32_t) override { return pf::Ref<GXControl>(); }
    std::optional<pf::Ref<GXControl>> mediaShelfTitleForSectionAtIndex(GXMediaShelfView&, int32_t) override { return pf::Ref<GXControl>(); }
    std::optional<bool> mediaShelfDidSelectItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    std::optional<bool> mediaShelfDidPlayItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;

private:
    ~KRXRadioStationsView() override;

    size_t personalCount() const;
    size_t featuredCount() const;
    void _configureStationControl(KRXRadioStationControl& tile);
    void _emptyPersonalStationsPosterSelected();
    void _scrollNotification(pf::Notification* notification);
    bool _selectGridIndex(int32_t index);

    // Weak on purpose: each use has to obtain a strong reference first and cope with getting none.
    pf::IWeak<KRXRadioStationsViewDataSource> _dataSource;
    pf::IWeak<KRXRadioStationsViewDelegate> _delegate;
    bool _editingStations = false;
    pf::Ref<GXScrollControl> _scrollControl;
    pf::Ref<KRXRadioScrollContentControl> _scrollContentsControl;
    pf::Ref<GXCursorControl> _cursorControl;
    pf::Ref<GXTextControl> _headerTextControl;
    pf::Ref<GXHorizontalDividerControl> _featuredStationsDivider;
    pf::Ref<GXHorizontalDividerControl> _personalStationsDivider;
    pf::Ref<GXMediaShelfView> _featuredStationsMediaShelfView;
    pf::Ref<GXGridView> _stationsGridView;
    pf::Ref<GXPosterControl> _emptyPersonalStationsPoster;
};
