#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <string>
#include <vector>

class GXContextMenuControl;
class GXHorizontalDividerControl;
class GXImageControl;
class GXMenuItem;
class GXPanelControl;
class GXPhotoBrowserBannerButton;
class GXTextControl;
class KRXImage;

// The header above a photo grid: a large title (optionally followed by the photo count), a
// right-justified text, a subtitle, an icon left of the title, a divider along the bottom and
// the owner's buttons at the right end. More than three buttons show as the first two and a
// "more" button whose menu lists the rest.
class GXPhotoBrowserHeaderControl : public GXControl {
public:
    using Buttons = std::vector<pf::Ref<GXPhotoBrowserBannerButton>>;

    GXPhotoBrowserHeaderControl();
    static pf::Ref<GXPhotoBrowserHeaderControl> photoBrowserHeader();

    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    int64_t count() const { return _count; }
    void setCount(int64_t count);
    bool displaysCount() const { return _displaysCount; }
    void setDisplaysCount(bool displays);
    std::string rightJustifiedText() const;
    void setRightJustifiedText(const std::string& text);
    std::string subtitle() const;
    void setSubtitle(const std::string& subtitle);
    KRXImage* icon() const;
    void setIcon(pf::Ref<KRXImage> icon);
    // A normalised length by which the icon sits lower.
    double iconVerticalOffset() const { return _iconVerticalOffset; }
    void setIconVerticalOffset(double offset);
    bool alwaysDisplaysSubtitle() const { return _alwaysDisplaysSubtitle; }
    void setAlwaysDisplaysSubtitle(bool always);
    const Buttons& buttons() const { return _buttons; }
    void setButtons(const Buttons& buttons);
    GXContextMenuControl* moreMenu() const { return _moreMenu.get(); }
    void setMoreMenu(pf::Ref<GXContextMenuControl> menu) { _moreMenu = std::move(menu); }
    const Buttons& moreMenuButtons() const { return _moreMenuButtons; }
    void setMoreMenuButtons(Buttons buttons) { _moreMenuButtons = std::move(buttons); }
    GXPanelControl* buttonsPanel() const { return _buttonsPanel.get(); }
    void setButtonsPanel(pf::Ref<GXPanelControl> panel) { _buttonsPanel = std::move(panel); }

    GXTextControl* titleControl() const { return _titleControl.get(); }
    GXTextControl* rightJustifiedTextControl() const { return _rightJustifiedTextControl.get(); }
    GXTextControl* subtitleControl() const { return _subtitleControl.get(); }
    GXImageControl* iconControl() const { return _icon.get(); }
    GXHorizontalDividerControl* divider() const { return _divider.get(); }

    // 1280 x 119 design pixels when a subtitle line shows, else 1280 x 100, whatever is offered.
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;
    // Every button given, those behind "more" too.
    pf::KeyValueArray<GXControl> accessibilityControls() const override;

protected:
    ~GXPhotoBrowserHeaderControl() override;

private:
    void _rebuildTitle();
    bool _showsSubtitleLine() const;
    void _dismissMoreMenu();
    bool _handleMoreButton(GXControl& control);
    bool _moreMenuItemSelected(GXControl& item);

    pf::Ref<GXTextControl> _titleControl;
    pf::Ref<GXTextControl> _rightJustifiedTextControl;
    pf::Ref<GXTextControl> _subtitleControl;
    pf::Ref<GXImageControl> _icon;
    pf::Ref<GXHorizontalDividerControl> _divider;
    std::string _title;
    int64_t _count = 0;
    bool _displaysCount = false;
    double _iconVerticalOffset = 0;
    bool _alwaysDisplaysSubtitle = false;
    Buttons _buttons;
    pf::Ref<GXContextMenuControl> _moreMenu;
    Buttons _moreMenuButtons;
    pf::Ref<GXPanelControl> _buttonsPanel;
};
