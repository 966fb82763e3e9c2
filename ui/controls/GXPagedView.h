#pragma once

#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXContainerViewCell.h"

#include <cstdint>

class GXDotArrayControl;
class GXImageControl;
class GXPagedView;
class KRXImage;
namespace pf {
class TransitionAnimation;
}

// The pages a paged view shows, one control per page.
class GXPagedViewDataSource {
public:
    virtual ~GXPagedViewDataSource() = default;
    virtual uint32_t pageCountForPagedView(GXPagedView& view) = 0;
    virtual pf::Ref<GXControl> pagedViewItemForPage(GXPagedView& view, uint32_t page) = 0;
    // Asked by setDatasource() only; a source that does not answer is held weakly.
    virtual bool datasourceShouldBeRetainedByPagedView(GXPagedView&) { return false; }
};

class GXPagedViewDelegate {
public:
    virtual ~GXPagedViewDelegate() = default;
    virtual void pagedViewWillSwitchToPageAtIndexFromPageAtIndex(GXPagedView& view, uint32_t page,
                                                                 uint32_t from) = 0;
    virtual void pagedViewDidSwitchToPageAtIndexFromPageAtIndex(GXPagedView& view, uint32_t page,
                                                                uint32_t from) = 0;
    virtual bool delegateShouldBeRetainedByPagedView(GXPagedView&) { return false; }
};

// One page at a time between two arrows, with a row of page dots below; Left and Right push the
// next page in. As a cell of a grid that loads on demand it hands the loading to its page.
class GXPagedView : public GXControl, public GXContainerViewCell {
public:
    GXPagedView();

    // Stores the source without asking or reloading.
    void setDataSource(pf::IWeak<GXPagedViewDataSource> dataSource);
    pf::IRef<GXPagedViewDataSource> dataSource() const { return _dataSource.strongRef(); }
    // Retains the source when it asks to be, then reloads.
    void setDatasource(pf::IWeak<GXPagedViewDataSource> dataSource);
    void setDelegate(pf::IWeak<GXPagedViewDelegate> delegate);
    pf::IRef<GXPagedViewDelegate> delegate() const { return _delegate.strongRef(); }
    bool isDataSourceRetained() const { return bool(_retainedDataSource); }
    bool isDelegateRetained() const { return bool(_retainedDelegate); }

    void reloadData();
    bool nextPage();
    bool prevPage();

    uint32_t currentPage() const { return _currentPage; }
    GXControl* currentContent() const { return _content.get(); }
    GXControl* contentPanel() const { return _contentPanel.get(); }
    GXImageControl* leftArrow() const { return _leftArrow.get(); }
    GXImageControl* rightArrow() const { return _rightArrow.get(); }
    GXDotArrayControl* pageDots() const { return _pageDots.get(); }
    pf::TransitionAnimation* prevPageTransition() const { return _prevPageTransition.get(); }
    void setPrevPageTransition(pf::Ref<pf::TransitionAnimation> transition);
    pf::TransitionAnimation* nextPageTransition() const { return _nextPageTransition.get(); }
    void setNextPageTransition(pf::Ref<pf::TransitionAnimation> transition);
    bool showsArrows() const { return _showsArrows; }
    void setShowsArrows(bool shows);
    bool showsDots() const { return _showsDots; }
    void setShowsDots(bool shows);
    // A normalised height; above 0 it fixes the page area's height.
    double preferredContentHeight() const { return _preferredContentHeight; }
    void setPreferredContentHeight(double height) { _preferredContentHeight = height; }

    bool gxEventAction(GXEvent& event) override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    void removeFromSuperview() override;
    void controlWasDeactivated() override;
    void windowMaxBoundsChanged() override;

    void loadWithCompletionBlock(CompletionBlock completion) override;
    void cancelContainerViewLoad() override;
    void setReadyToDisplay() override;
    void setIgnoreLoadAndDisplayOnDemand() override;
    void setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool disable) override;

protected:
    ~GXPagedView() override;

private:
    uint32_t pageCount() const;
    GXContainerViewCell* contentCell() const;
    bool turn(bool forward);

    pf::IWeak<GXPagedViewDelegate> _delegate;
    pf::IRef<GXPagedViewDelegate> _retainedDelegate;
    pf::IWeak<GXPagedViewDataSource> _dataSource;
    pf::IRef<GXPagedViewDataSource> _retainedDataSource;
    uint32_t _currentPage = 0;
    pf::Ref<GXControl> _contentPanel;
    pf::Ref<GXControl> _content;
    pf::Ref<KRXImage> _arrowImage;
    pf::Ref<GXImageControl> _rightArrow;
    pf::Ref<GXImageControl> _leftArrow;
    pf::Ref<GXDotArrayControl> _pageDots;
    pf::Ref<pf::TransitionAnimation> _prevPageTransition;
    pf::Ref<pf::TransitionAnimation> _nextPageTransition;
    bool _showsArrows = true;
    bool _showsDots = true;
    CompletionBlock _loadCompletionBlock;
    double _preferredContentHeight = 0;
};
