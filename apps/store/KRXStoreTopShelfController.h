#pragma once

#include "store/catalog/KRXVideoStorePage.h"
#include "ui/controls/GXTopShelfView.h"
#include "ui/core/appliances/GXTopShelfController.h"
#include "ui/lists/GXMediaShelfViewDataSource.h"
#include "ui/lists/GXMediaShelfViewDelegate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pf {
class Notification;
}

// Posted on the main thread, with the shelf controller as object, when a read of its page brought
// titles.
inline constexpr const char* KRXStoreTopShelfTitlesDidChangeNotification = "KRXStoreTopShelfTitlesDidChangeNotification";

// The top shelf of a store appliance: the titles of the store page that the bag names for one of
// its categories (Top Movies, Top TV Shows), as posters. The page is read on a worker when the
// shelf is shown or refreshed, or a store bag loads, while it has no titles, and at every
// refresh; until it has titles the shelf shows the product
// logo, which is also all it shows without a store. Select or Play on a title plays its preview,
// once the appliance's privacy notice (if it has one) is acknowledged. Main thread.
class KRXStoreTopShelfController : public pf::Object,
                                   public GXTopShelfController,
                                   public GXMediaShelfViewDataSource,
                                   public GXMediaShelfViewDelegate {
public:
    static constexpr size_t kMostShownTitles = 12;

    // The appliance is held weakly: it owns its shelf.
    KRXStoreTopShelfController(pf::IRef<GXAppliance> appliance, std::string categoryIdentifier);

    // GXTopShelfController.
    GXTopShelfView* mainMenuShelfView() override;
    // Reads the page again (nothing while a read is under way).
    void refresh() override;
    void willBeShown() override;
    pf::IRef<GXAppliance> appliance() const override { return _appliance.strongRef(); }

    const std::string& categoryIdentifier() const { return _categoryIdentifier; }
    const std::vector<KRXVideoStorePage::Title>& titles() const { return _titles; }
    // Reads completed since the shelf was made, whatever they found.
    int32_t completedReads() const { return _completedReads; }
    bool isReading() const { return _reading; }

    // GXMediaShelfViewDataSource / GXMediaShelfViewDelegate.
    std::optional<int32_t> numberOfSectionsInMediaShelf(GXMediaShelfView&) override { return 1; }
    std::optional<int32_t> numberOfFlatColumnsInMediaShelf(GXMediaShelfView&) override { return 6; }
    std::optional<double> horizontalGapForMediaShelf(GXMediaShelfView&) override;
    std::optional<double> coverflowMarginForMediaShelf(GXMediaShelfView&) override { return 0.05; }
    std::optional<int32_t> mediaShelfNumberOfColumnsInSection(GXMediaShelfView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> mediaShelfItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<GXControl>> mediaShelfTitleForSectionAtIndex(GXMediaShelfView&, int32_t section) override;
    std::optional<bool> mediaShelfDidSelectItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    std::optional<bool> mediaShelfDidPlayItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    // Left empty on the box: the shelf draws its own focus, and the row shows nothing more for it.
    void mediaShelfDidFocusItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath&) override {}

    // Plays the title's preview, after the privacy notice when one is due; false when the title
    // has no preview.
    bool openTitle(const KRXVideoStorePage::Title& title);

protected:
    ~KRXStoreTopShelfController() override;

private:
    void _titlesRead(std::vector<KRXVideoStorePage::Title> titles);
    void _bagLoaded(pf::Notification* notification);
    void _configureTopShelfView();

    pf::IWeak<GXAppliance> _appliance;
    const std::string _categoryIdentifier;
    pf::Ref<GXTopShelfView> _topShelfView;
    std::vector<KRXVideoStorePage::Title> _titles;
    bool _reading = false;
    int32_t _completedReads = 0;
};

// The Movies appliance's shelf: the store's top movies.
class MOVTopShelfController final : public KRXStoreTopShelfController {
public:
    static constexpr const char* kCategory = "movies-top";
    explicit MOVTopShelfController(pf::IRef<GXAppliance> appliance)
        : KRXStoreTopShelfController(std::move(appliance), kCategory) {}

private:
    ~MOVTopShelfController() override = default;
};

// The TV Shows appliance's shelf: the store's top TV shows.
class TVTopShelfController final : public KRXStoreTopShelfController {
public:
    static constexpr const char* kCategory = "tv-top";
    explicit TVTopShelfController(pf::IRef<GXAppliance> appliance)
        : KRXStoreTopShelfController(std::move(appliance), kCategory) {}

private:
    ~TVTopShelfController() override = default;
};

// The same top TV shows for a channel's appliance whose descriptor names this class as its top
// shelf ("DVTopShelfControllerClass"): the store's TV application.
class TVAPPTopShelfController final : public KRXStoreTopShelfController {
public:
    static constexpr const char* kClassName = "TVAPPTopShelfController";
    explicit TVAPPTopShelfController(pf::IRef<GXAppliance> appliance)
        : KRXStoreTopShelfController(std::move(appliance), TVTopShelfController::kCategory) {}
    // Lets channel appliances name it; at start-up.
    static void registerTopShelfControllerClass();

private:
    ~TVAPPTopShelfController() override = default;
};
