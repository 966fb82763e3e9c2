#pragma once

#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/GXSecureResource.h"
#include "ui/lists/GXListView.h"

#include <string>
#include <vector>

class GXMediaMenuView;
class GXMediaParadeControl;

// The user's podcast stations, beside a parade of the subscribed podcasts' artwork. It needs the
// store account, and asks for the stations and the artwork on every activation; Select opens the
// station's episodes.
class KRXPodcastStationsController final : public GXViewController,
                                           public GXSecureResource,
                                           public GXListViewDataSource,
                                           public GXListViewDelegate {
public:
    KRXPodcastStationsController();

    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;
    const pf::Value& stations() const { return _stations; }
    void setStations(const pf::Value& stations);
    // A new parade of the pictures, unless the parade shows the same set already.
    void setParadeImageURLs(const std::vector<std::string>& urls);
    GXMediaParadeControl* paradeControl() const { return _paradeControl.get(); }
    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }

    void controlWasActivated() override;
    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 1; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return int32_t(_stations.count()); }
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) override;

private:
    ~KRXPodcastStationsController() override;

    pf::Ref<GXMediaParadeControl> _paradeControl;
    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Value _stations;
    bool _hasStations = false;
};
