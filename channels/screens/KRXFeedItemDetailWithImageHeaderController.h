#pragma once

#include "channels/screens/KRXFeedItemDetailControllerTemplate.h"

class GXScrollControl;
class KRXItemDetailWithImageHeaderView;

// The item detail of a channel page under a wide image header, in a full or a compact layout:
// it fills a KRXItemDetailWithImageHeaderView inside a scroll control from the page element.
// Main thread.
class KRXFeedItemDetailWithImageHeaderController : public KRXFeedItemDetailControllerTemplate {
public:
    explicit KRXFeedItemDetailWithImageHeaderController(const pf::Ref<KRXFeedRootElement>& element);
    static pf::Ref<KRXFeedItemDetailWithImageHeaderController> initWithFeedElement(
        const pf::Ref<KRXFeedRootElement>& element);

    KRXItemDetailWithImageHeaderView* itemDetailView() const { return _itemDetailView.get(); }
    // The scroll control that moves the detail: the page's own one, or the scroll control that
    // holds the page when it is embedded in another scroller.
    GXScrollControl* scrollControl() const { return _scrollControl.get(); }
    void setScrollControl(pf::Ref<GXScrollControl> scrollControl);
    // Placed in a scroll control, the page gives up its own and lets that one scroll the detail;
    // taken out again, it lets go of that scroll control and scrolls the detail itself.
    void willMoveToSuperview(GXControl* newSuperview) override;
    void setDisplayMode(int32_t mode) override;
    pf::Size sizeThatFits(pf::Size proposed) const override;

protected:
    ~KRXFeedItemDetailWithImageHeaderController() override;

    void _initViewWithData() override;
    void _updateViewWithDataLoadType(KRXFeedRootElement& element, int loadType) override;
    GXTableView* _tableView() const override;
    float _maxTableWidth() const override;
    pf::Ref<GXControl> _viewForTableCellColumnDefinitionDataColumnWidthWrapControlForAlignment(
        const pf::Value& cell, const pf::Value& columnDefinition, float columnWidth, bool& wrap) override;
    pf::Ref<GXControl> _viewForTableColumnHeaderColumnWidth(const pf::Value& columnDefinition,
                                                            float columnWidth) override;
    bool _supportsViewDisplayMode(int32_t mode) override;
    GXMetadataLinesLayer* _linesLayer() const override;

private:
    pf::Ref<KRXItemDetailWithImageHeaderView> _itemDetailView;
    pf::Ref<GXScrollControl> _scrollControl;
};
