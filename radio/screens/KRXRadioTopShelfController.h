/*
 * Declares the radio's top shelf controller and the logo panel it shows when the service is away.
 * One object hands out the view, listens for station changes and acts as data source and delegate
 * of the shelf inside that view. What it hears ends in a new view state or in a reload, after
 * which the shelf asks it for sections, tiles and identifiers again.
 */
#pragma once

#include "radio/service/KRXRadioStationsChangeObserver.h"
#include "ui/controls/GXTopShelfPanelView.h"
#include "ui/controls/GXTopShelfView.h"
#include "ui/core/appliances/GXTopShelfController.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXMediaShelfViewDataSource.h"
#include "ui/lists/GXMediaShelfViewDelegate.h"

#include <optional>
#include <string>

namespace pf {
class Notification;
}
class GXImageControl;
class GXNowPlayingProvider;
class GXTextControl;
class KRXDataCollection;
class KRXRadioStationsDataSource;

// The radio's panel in the main menu's top shelf while the service is not there: the radio's
// picture, title and a line saying what it is.
class KRXRadioTopShelfLogoView final : public GXTopShelfPanelView {
public:
    // The picture's name goes to the base class, which provides the image control; this class only
    // decides where the picture is placed.
    KRXRadioTopShelfLogoView() : GXTopShelfPanelView("RadioIcon_MainMenu") {}

private:
    ~KRXRadioTopShelfLogoView() override = default;
    pf::Rect imageFrame() const override;
};

// What the main menu's top shelf shows while the radio's entry has the focus: what plays now,
// the user's first two stations and the featured stations as tiles, or the radio's panel while
// the service is neither connected nor connecting.
class KRXRadioTopShelfController final : public pf::Object,
                                         public GXTopShelfController,
                                         public KRXRadioStationsChangeObserver,
                                         public GXMediaShelfViewDataSource,
                                         public GXMediaShelfViewDelegate {
public:
    // The section numbers also index the table of titles and have to stay consecutive from 0.
    // numberOfSectionsInMediaShelf answers 3 to match them.
    static constexpr int32_t kSectionNowPlaying = 0;
    static constexpr int32_t kSectionPersonal = 1;
    static constexpr int32_t kSectionFeatured = 2;
    // Bounds the tiles, the column count and the identifier lookup together, since they all go
    // through shownPersonalStations.
    static constexpr size_t kMaximumPersonalStations = 2;
    // Shares one space with the station hashes and is compared before them, so no station's hash
    // may equal it.
    static constexpr const char* kNowPlayingItemIdentifier = "KRXRadioNowPlayingItemIdentifier";

    explicit KRXRadioTopShelfController(pf::IRef<GXAppliance> appliance);

    // GXTopShelfController.
    GXTopShelfView* mainMenuShelfView() override;
    // Works before the view has been made: the data source is still retried, and the layout and
    // the report are skipped.
    void willBeShown() override;
    pf::IRef<GXAppliance> appliance() const override { return _appliance; }

    const pf::Ref<KRXRadioStationsDataSource>& dataSource() const { return _dataSource; }
    const pf::Ref<GXNowPlayingProvider>& nowPlayingProvider() const { return _nowPlayingProvider; }

    // KRXRadioStationsChangeObserver.
    void radioStationsDataSourceDidChangeStations(KRXRadioStationsDataSource&) override;
    void radioStationsDataSourceDidChangeStatus(KRXRadioStationsDataSource&) override;

    // GXMediaShelfViewDataSource / GXMediaShelfViewDelegate.
    std::optional<int32_t> numberOfSectionsInMediaShelf(GXMediaShelfView&) override { return 3; }
    std::optional<int32_t> numberOfFlatColumnsInMediaShelf(GXMediaShelfView&) override { return 4; }
    std::optional<double> horizontalGapForMediaShelf(GXMediaShelfView&) override;
    std::optional<double> coverflowMarginForMediaShelf(GXMediaShelfView&) override { return 0.05; }
    std::optional<int32_t> mediaShelfNumberOfColumnsInSection(GXMediaShelfView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> mediaShelfItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    std::optional<std::string> mediaShelfItemIDForIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    // The way back from mediaShelfItemIDForIndexPath, used to find an item whose column may have
    // changed since.
    std::optional<pf::Ref<pf::IndexPath>> mediaShelfIndexPathForItemID(GXMediaShelfView&, const std::string& identifier) override;
    std::optional<pf::Ref<GXControl>> mediaShelfSectionHeaderForSection(GXMediaShelfView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> mediaShelfTitleForSectionAtIndex(GXMediaShelfView&, int32_t section) override;
    std::optional<bool> mediaShelfDidSelectItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    std::optional<bool> mediaShelfDidPlayItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    void mediaShelfDidFocusItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;

    // The view's state for the data source's and the data client's.
    static int32_t viewStateFor(int32_t clientStatus, uint32_t dataSourceStatus);
    // Does nothing before the view exists or while the state stays the same, so it can be called
    // after any status change.
    void _configureTopShelfView();

private:
    // Private, so the controller is released through its references and not deleted by its users.
    ~KRXRadioTopShelfController() override;

    std::vector<pf::Ref<KRXDataCollection>> shownPersonalStations() const;
    std::vector<pf::Ref<KRXDataCollection>> featuredStations() const;
    // The one way from a path to a station. It is null for the now-playing section and for rows
    // outside the list, so callers test the result.
    pf::Ref<KRXDataCollection> stationAt(const pf::IndexPath& path) const;
    // Gives the column on the shelf, or nothing when no station shown has the hash.
    std::optional<size_t> _indexOfPersonalStationWithHash(const std::string& hash) const;
    std::optional<size_t> _indexOfFeaturedStationWithHash(const std::string& hash) const;
    void _dataClientStatusDidChange(pf::Notification* notification);
    void _nowPlayingProviderUpdated(pf::Notification* notification);
    void _reloadShelf();
    void _reportPageView();

    pf::IRef<GXAppliance> _appliance;
    // Set in the constructor and used without a null test afterwards; a change must keep it set
    // for the controller's whole life.
    pf::Ref<KRXRadioStationsDataSource> _dataSource;
    // Null until mainMenuShelfView makes it, then kept, so later calls return the same view.
    pf::Ref<GXTopShelfView> _topShelfView;
    pf::Ref<GXNowPlayingProvider> _nowPlayingProvider;
};
