#pragma once

#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXImageControl;
class GXListView;
class GXPanelControl;
class GXScrollControl;
class GXTextControl;
class KRXImage;

// The standard layout of a menu screen: a title (text or picture), an optional description
// under it and a list in a scroller, in a column at the left, centre or right of the screen.
// The owning screen feeds the list; the view holds no data. Lengths: the column's width and
// gaps are normalised widths, the spacer and title offset are 720-line design lengths scaled by
// the view's own height.
class GXMenuView : public GXControl {
public:
    // 0 left, 1 centred, 2 right; fixed for the view's life.
    explicit GXMenuView(int32_t listAlignment = 2);
    static pf::Ref<GXMenuView> menuViewWithListAlignment(int32_t listAlignment);

    std::string title() const;
    void setTitle(std::optional<std::string> title) { setTitleWithAttributes(std::move(title), pf::Value()); }
    void setTitleWithAttributes(std::optional<std::string> title, pf::Value attributes);
    void setTitleImageWithVerticalOffset(pf::Ref<KRXImage> image, float offset);
    GXImageControl* titleImage() const { return _titleImage.get(); }
    GXTextControl* titleControl() const { return _title.get(); }
    std::string menuDescription() const;
    void setMenuDescription(std::optional<std::string> text) { setMenuDescriptionWithAttributes(std::move(text), pf::Value()); }
    void setMenuDescriptionWithAttributes(std::optional<std::string> text, pf::Value attributes);
    GXTextControl* menuDescriptionControl() const { return _menuDescription.get(); }

    float verticalSpacer() const { return _verticalSpacer; }
    void setVerticalSpacer(float spacer) { _verticalSpacer = spacer; }
    float listWidth() const { return _listWidth; }
    void setListWidth(float width) { _listWidth = width; }
    float listLeadingGap() const { return _listLeadingGap; }
    void setListLeadingGap(float gap) { _listLeadingGap = gap; }
    float listTrailingGap() const { return _listTrailingGap; }
    void setListTrailingGap(float gap) { _listTrailingGap = gap; }

    GXListView* list() const { return _list.get(); }
    GXScrollControl* scroller() const { return _scroller.get(); }
    int32_t listAlignment() const { return _listAlignment; }
    pf::Rect listFrame() const;
    void setListFrame(const pf::Rect& frame);

    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override { return title(); }
    std::string accessibilitySecondaryLabel() const override { return menuDescription(); }
    bool isRandomNavigationCandidate() const override { return false; }

protected:
    ~GXMenuView() override;

private:
    float _verticalSpacer = 36;
    pf::Ref<GXImageControl> _titleImage;
    float _titleImageVerticalOffset = 0;
    pf::Ref<GXTextControl> _title;
    pf::Ref<GXTextControl> _menuDescription;
    pf::Ref<GXListView> _list;
    pf::Ref<GXPanelControl> _panel;
    pf::Ref<GXScrollControl> _scroller;
    int32_t _listAlignment = 2;
    float _listWidth = 0;
    float _listLeadingGap = 0;
    float _listTrailingGap = 0;
};
