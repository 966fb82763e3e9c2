#pragma once

#include "channels/screens/KRXFeedController.h"
#include "channels/screens/KRXSelectionCoupling.h"
#include "ui/lists/GXGridView.h"

#include <vector>

class KRXFeedMediaBrowserElement;

// The screen of a "mediaBrowser" page: a header (title, count, subtitle, icon, buttons) over a
// grid of the page's photo tiles, sized by the page's grid layout. The button that would make this
// collection the screen saver is not shown while it already is, and goes as soon as that becomes
// so. A full-screen browser opened from the page hands back its last item to focus. The views are
// the photo feature's (KRXPhotoBatchViewsInterface); without it the screen stays empty. Only page
// elements describe it. Main thread.
class KRXFeedMediaBrowserController final : public KRXFeedController,
                                            public KRXSelectionCoupling,
                                            public GXGridViewDataSource {
public:
    static pf::Ref<KRXFeedMediaBrowserController> initWithFeedElement(const pf::Ref<KRXFeedRootElement>& element);
    // Always null.
    static pf::Ref<KRXFeedMediaBrowserController> initWithDictionary(const pf::Value& dictionary);

    explicit KRXFeedMediaBrowserController(const pf::Ref<KRXFeedRootElement>& element);

    KRXFeedMediaBrowserElement* mediaBrowserElement() const;
    GXControl* photoBatchBrowserView() const { return view(); }
    int32_t selectedBatchIndex() const { return _selectedBatchIndex; }
    void setSelectedBatchIndex(int32_t index) { _selectedBatchIndex = index; }

    void wasPushed() override;
    void setSelectionForCouplingID(const std::string& identifier) override;

    // GXGridViewDataSource
    std::optional<int32_t> numberOfItemsInGrid(GXGridView& grid) override;
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView& grid) override;
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView& grid, int32_t index) override;

    std::vector<pf::Ref<KRXFeedElement>> _filterButtons(const std::vector<pf::Ref<KRXFeedElement>>& buttons) const;
    std::vector<pf::Ref<GXControl>> _makeButtonControls(const std::vector<pf::Ref<KRXFeedElement>>& buttons) const;

protected:
    ~KRXFeedMediaBrowserController() override;

    void _handleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int loadType) override;

private:
    void _realodView();
    void _screensaverPhotosDidChange(pf::Notification* notification);
    std::vector<pf::Ref<KRXFeedElement>> headerButtons() const;

    int32_t _selectedBatchIndex = 0;
};
