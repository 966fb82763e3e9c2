#pragma once

#include "ui/controls/GXPanelControl.h"

#include <string>
#include <vector>

class GXTabControl;
class GXTabControlItem;
class KRXImage;
namespace pf {
class Notification;
}

// Told around each change of the selected tab and whenever tabs come or go.
class GXTabControlDelegate {
public:
    virtual void tabControlWillSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) = 0;
    virtual void tabControlDidSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) = 0;
    virtual void tabControlDidChangeNumberOfTabItems(GXTabControl& tabControl) = 0;

protected:
    ~GXTabControlDelegate() = default;
};

// A horizontal bar of tabs with exactly one selected once there are tabs: blue while the bar
// has the focus, grey otherwise, the others black, each tab's ends chosen by its place and by
// whether its left neighbour is selected. Left and Right move the selection; so does focus.
class GXTabControl : public GXPanelControl {
public:
    using ImageSet = std::vector<pf::Ref<KRXImage>>;

    GXTabControl();
    static pf::Ref<GXTabControl> fullSizeTabControl();
    static pf::Ref<GXTabControl> menuTabControl();

    void setScaledTextPadding(float padding) { _scaledTextPadding = padding; }
    void setScaledPreferredHeight(float height) { _scaledPreferredHeight = height; }
    void setTabItemLabelAttributes(pf::Value attributes) { _tabItemLabelAttributes = std::move(attributes); }
    pf::IRef<GXTabControlDelegate> tabControlDelegate() const { return _tabControlDelegate.strongRef(); }
    void setTabControlDelegate(pf::IWeak<GXTabControlDelegate> delegate) {
        _tabControlDelegate = std::move(delegate);
    }

    void setTabItemSelectedNonFocusedImages(ImageSet images) { _greyImages = std::move(images); }
    void setTabItemNonSelectedImages(ImageSet images) { _blackImages = std::move(images); }
    void setTabItemNonSelectedItemToLeftIsSelectedImages(ImageSet images) {
        _blackImagesLeftIsSelected = std::move(images);
    }
    void setTabItemNonSelectedItemToLeftIsSelectedControlUnfocusedImages(ImageSet images) {
        _blackImagesLeftIsSelectedUnfocused = std::move(images);
    }
    void setTabItemSelectedInFocusImages(ImageSet images) { _blueImages = std::move(images); }

    void addTabItem(pf::Ref<GXTabControlItem> item);
    void addTabItems(const std::vector<pf::Ref<GXTabControlItem>>& items);
    void insertTabItemAtIndex(pf::Ref<GXTabControlItem> item, int32_t index);
    void removeTabItem(GXTabControlItem* item);
    void removeAllTabItems();

    std::vector<pf::Ref<GXTabControlItem>> tabItems() const;
    size_t tabItemCount() const;
    GXTabControlItem* selectedTabItem() const;
    int32_t selectedTabItemIndex() const { return _selectedTabIndex; }
    void selectTabItem(GXTabControlItem* item);
    void selectTabItemAtIndex(int32_t index);
    void selectPreviousTabItem();
    void selectNextTabItem();

    bool gxEventAction(GXEvent& event) override;
    GXControl* focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    // The tab items are the bar's children, so the screen reader walks them as they stand.

protected:
    ~GXTabControl() override;

    void _loadTabImages();
    static ImageSet _leftTabImagesFromImages(const ImageSet& images);
    static ImageSet _centerTabImagesFromImages(const ImageSet& images);
    static ImageSet _rightTabImagesFromImages(const ImageSet& images);
    ImageSet _imagesForTabItem(GXTabControlItem& item);
    void _updateTabItemNames(size_t from);
    void _updateFocusNotifications();
    void _focusChanged(pf::Notification* notification);
    void _updateTabControlItemToTheRightOfIndex(int32_t index);

private:
    int32_t indexOfTab(const GXControl* item) const;
    GXTabControlItem* tabAt(int32_t index) const;
    void updateImagesOfTab(int32_t index);
    void updateAllTabImages();
    bool isTabSelected(int32_t index) const;
    void focusStateChanged();

    int32_t _selectedTabIndex = -1;
    float _scaledTextPadding = 44;
    float _scaledPreferredHeight = 25;
    int32_t _tabBeingDeselected = -1;
    pf::IWeak<GXTabControlDelegate> _tabControlDelegate;
    ImageSet _greyImages;
    ImageSet _blackImages;
    ImageSet _blackImagesLeftIsSelected;
    ImageSet _blackImagesLeftIsSelectedUnfocused;
    ImageSet _blueImages;
    pf::Value _tabItemLabelAttributes;
    // Whether the bar is listening for focus changes of any control.
    bool _observingFocus = false;
    // Whether the bar has reached its images in the bundle already.
    bool _imagesLoaded = false;
};
