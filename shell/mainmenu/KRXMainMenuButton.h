#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <string>

class GXCursorLayer;
class GXHorizontalSegmentedWidget;
class GXImageControl;
class GXMarqueeTextControl;
class GXReflectionControl;
class KRXImage;

inline constexpr const char* kKRXCursorTrackedBadgeUpdated = "CursorTrackedBadgeUpdated";

// One icon button of the main menu: a 188 x 106 tile at the top of the button, its title below
// it (shown only while focused unless told to show always, dimmed unless focused), an optional
// shadow and reflection, and a number badge riding on the focus cursor's upper-right corner.
// Main thread.
class KRXMainMenuButton final : public GXControl {
public:
    KRXMainMenuButton();
    // The grid's "buttonTemplate": "titleAttributes" ("fontSize"), "titleGap", "alwaysShowsTitle",
    // "reflectionInfo" ("reflectionOffset"), and the base control's frame keys.
    explicit KRXMainMenuButton(const pf::Value& layout);

    KRXImage* image() const;
    void setImage(pf::Ref<KRXImage> image);
    std::string title() const;
    void setTitle(const std::string& title);
    bool alwaysShowsTitle() const { return _alwaysShowsTitle; }
    void setAlwaysShowsTitle(bool always);
    bool isShadowEnabled() const { return _shadowEnabled; }
    void setShadowEnabled(bool enabled);
    bool isReflectionEnabled() const { return _reflectionEnabled; }
    void setReflectionEnabled(bool enabled);
    // Design units.
    float titleGap() const { return _titleGap; }
    void setTitleGap(float gap);
    GXCursorLayer* cursorLayer() const { return _cursorLayer.get(); }
    void setCursorLayer(pf::Ref<GXCursorLayer> layer);
    // 0: no badge.
    int32_t numberBadgeValue() const { return _numberBadgeValue; }
    void setNumberBadgeValue(int32_t value);
    void setNumberBadge(pf::Ref<GXHorizontalSegmentedWidget> badge);
    GXHorizontalSegmentedWidget* badge() const override { return _numberBadge.get(); }
    bool badgeUpdated() const { return _badgeUpdated; }
    void setBadgeUpdated(bool updated) { _badgeUpdated = updated; }

    GXImageControl* imageControl() const { return _imageControl.get(); }
    GXMarqueeTextControl* titleControl() const { return _titleControl.get(); }
    GXImageControl* shadowControl() const { return _shadowControl.get(); }
    GXReflectionControl* reflectionControl() const { return _reflectionControl.get(); }

    void layoutSubcontrols() override;
    // The tile's rectangle in the button's own coordinates.
    pf::Rect _frameForImageControl() const;
    // The tile in the parent's coordinates, less the tile's border.
    pf::Rect focusCursorFrame() const override;
    float preferredCursorRadius() const override { return 18; }
    void controlWasFocused() override;
    void controlWasUnfocused() override;

    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override { return title(); }
    std::string accessibilitySecondaryLabel() const;
    std::vector<std::string> accessibilityTraitsList() const override { return {"Button"}; }
    bool accessibilityAnnouncesSecondaryLabelChanges() const override { return true; }

private:
    ~KRXMainMenuButton() override;

    void setUp();
    void _updateTitleHiding();

    pf::Ref<GXImageControl> _imageControl;
    pf::Ref<GXReflectionControl> _reflectionControl;
    pf::Ref<GXMarqueeTextControl> _titleControl;
    pf::Ref<GXImageControl> _shadowControl;
    pf::Value _attributeDictionary;
    pf::Value _reflectionInfo;
    bool _alwaysShowsTitle = false;
    bool _shadowEnabled = false;
    bool _reflectionEnabled = false;
    bool _badgeUpdated = false;
    bool _titleHidingBound = false;
    float _titleGap = 0;
    pf::Ref<GXCursorLayer> _cursorLayer;
    int32_t _numberBadgeValue = 0;
    pf::Ref<GXHorizontalSegmentedWidget> _numberBadge;
};
