#pragma once

#include "channels/markupapps/KRXAppViewController.h"
#include "platform/base/Object.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXGridView.h"

#include <optional>
#include <string>
#include <vector>

class GXCursorControl;
class GXScrollControl;
class LKViewElement;

// A stack of collections under a banner, one row each, in a scroll control; a fixed banner
// stands above the scrolling part instead. Frames from the bottom-left corner. Main thread.
class KRXStackTemplateView final : public GXControl {
public:
    KRXStackTemplateView();

    // A normalised length from the top edge.
    double headerTopMargin() const { return _headerTopMargin; }
    void setHeaderTopMargin(double margin) { _headerTopMargin = margin; }
    GXControl* headerView() const { return _headerView.get(); }
    void setHeaderView(pf::Ref<GXControl> view);
    GXGridView* gridView() const { return _gridView.get(); }
    void setGridView(pf::Ref<GXGridView> grid);
    GXScrollControl* scrollView() const { return _scrollView.get(); }
    GXCursorControl* cursorControl() const { return _cursorControl.get(); }

    void layoutSubcontrols() override;

private:
    ~KRXStackTemplateView() override;

    double _headerTopMargin = 0;
    pf::Ref<GXControl> _headerView;
    pf::Ref<GXGridView> _gridView;
    pf::Ref<GXScrollControl> _scrollView;
    pf::Ref<GXCursorControl> _cursorControl;
};

// The template screen of stack and gallery templates: the banner, then each collection under
// its header, with room above and below. The selected row survives updates by its index, and a
// grid's auto-highlighted item is selected once per identifier. Main thread.
class KRXStackTemplateController final : public pf::Object,
                                         public KRXAppViewController,
                                         public GXGridViewDataSource,
                                         public GXGridViewDelegate {
public:
    KRXStackTemplateController();

    void updateWithViewElement(const pf::Ref<LKViewElement>& element);
    // Header (the banner), the elements stacked, and the background of a stack or gallery
    // template; all none for another element.
    static void _viewDataWithViewElementHeaderItemsBackground(const pf::Ref<LKViewElement>& element,
                                                              pf::Ref<LKViewElement>* header,
                                                              std::vector<pf::Ref<LKViewElement>>* items,
                                                              pf::Ref<LKViewElement>* background);

    pf::Ref<GXControl> view() override;
    pf::Ref<pf::Object> backgroundAudio() override { return _audioElement; }
    void loadWithCompletion(std::function<void()> completion) override { completion(); }
    KRXAppDocumentController* parentController() const override;
    void setParentController(KRXAppDocumentController* controller) override;

    std::optional<int32_t> numberOfItemsInGrid(GXGridView&) override { return int32_t(_controls.size()); }
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return 1; }
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView&, int32_t index) override;
    std::optional<float> gridHeightForItemAtIndex(GXGridView&, int32_t index) override;

    const pf::Ref<KRXStackTemplateView>& scrollerTemplateView() const { return _scrollerTemplateView; }
    const std::vector<pf::Ref<pf::Object>>& controls() const { return _controls; }
    const pf::Ref<pf::Object>& headerControl() const { return _headerControl; }
    const std::optional<std::string>& previousAutohighlight() const { return _previousAutohighlight; }

private:
    ~KRXStackTemplateController() override;
    pf::Ref<GXControl> rowView(int32_t index) const;

    pf::Weak<KRXAppDocumentController> _parentController;
    pf::Ref<pf::Object> _audioElement;
    pf::Ref<KRXStackTemplateView> _scrollerTemplateView;
    pf::Ref<pf::Object> _headerControl;
    std::vector<pf::Ref<pf::Object>> _controls;
    std::optional<std::string> _previousAutohighlight;
};
