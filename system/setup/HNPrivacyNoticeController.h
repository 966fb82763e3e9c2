#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

class GXHeaderControl;
class GXImageControl;
class GXMediaMenuView;
class ZQPrivacyFlow;

// The privacy notice, shown once to the whole box: the privacy pane's title, a word on the icon
// that marks data collection, Continue (acknowledges it for good) and Learn More (the full text).
// Menu does not take it away. Main thread.
class HNPrivacyNoticeController final : public GXViewController,
                                        public GXListViewDataSource,
                                        public GXListViewDelegate {
public:
    static constexpr const char* kDidShowPrivacyNoticeKey = "DidShowPrivacyNotice";

    HNPrivacyNoticeController();

    // Until the notice was acknowledged.
    static bool needsToBeShown();

    GXHeaderControl* header() const { return _header.get(); }
    GXImageControl* preview() const { return _preview.get(); }
    GXMediaMenuView* mediaMenu() const { return _mediaMenu.get(); }
    ZQPrivacyFlow* flow() const { return _flow.get(); }

    void wasPushed() override;
    bool gxEventAction(GXEvent& event) override;

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    void _showPrivacyNotice();
    void _setupViews();
    void _showSplash();

private:
    ~HNPrivacyNoticeController() override;

    pf::Ref<GXHeaderControl> _header;
    pf::Ref<GXImageControl> _preview;
    pf::Ref<GXMediaMenuView> _mediaMenu;
    pf::Ref<ZQPrivacyFlow> _flow;
    bool _flowLooked = false;
};
