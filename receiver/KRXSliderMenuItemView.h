#pragma once

#include "media/player/KRXMelviraManagerInterface.h"
#include "ui/core/controls/GXControl.h"

#include <functional>
#include <optional>
#include <string>

class GXAutoScrollingTextControl;
class GXImageControl;
class GXWaitSpinnerControl;

// Accessories of a speaker row; the number also names the image control that shows it.
inline constexpr int32_t kKRXSliderAccessorySpeaker = 0;   // kind icon: an audio-only speaker
inline constexpr int32_t kKRXSliderAccessoryTV = 1;        // kind icon: the box, or a receiver of video
inline constexpr int32_t kKRXSliderAccessoryCheck = 2;     // the selected speaker
inline constexpr int32_t kKRXSliderAccessoryLock = 3;      // a password or a code is asked for
inline constexpr int32_t kKRXSliderAccessorySpinner = 4;   // connecting
// One press of Left or Right moves the volume by this much.
inline constexpr float kKRXSliderStep = 0.0625f;

// One speaker of a speaker menu: its name with an icon of its kind, a check mark on the selected
// one, a lock on protected ones, and, on the selected row while a speaker is in use, a volume
// slider that Left and Right move. Main thread.
class KRXSliderMenuItemView : public GXControl, public KRXMelviraVolumeSlider {
public:
    KRXSliderMenuItemView();

    const std::string& text() const { return _text; }
    void setText(const std::optional<std::string>& text);
    bool showSlider() const { return _showSlider; }
    void setShowSlider(bool show);
    float sliderValue() const { return _sliderValue; }
    // Calls the block with the value, when there is one.
    void setSliderValue(float value);
    void setSliderValueChangedBlock(std::function<void(float)> block) { _sliderValueChangedBlock = std::move(block); }
    bool dimmed() const { return _dimmed; }
    void setDimmed(bool dimmed);
    void addAccessoryOfType(int32_t type);
    bool hasAccessoryOfType(int32_t type) const;
    void prepareForReuse();

    GXAutoScrollingTextControl* textControl() const { return _textControl.get(); }
    GXImageControl* leadingImageItem() const { return _leadingImageItem.get(); }
    GXImageControl* leftAccessory() const { return _leftAccessory.get(); }
    GXImageControl* rightAccessory() const { return _rightAccessory.get(); }
    GXImageControl* sliderBar() const { return _sliderBar.get(); }
    GXImageControl* sliderGutter() const { return _sliderGutter.get(); }
    GXWaitSpinnerControl* spinner() const { return _spinner.get(); }

    // KRXMelviraVolumeSlider
    void setValue(float value) override { setSliderValue(value); }

    // GXControl
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;
    std::vector<std::string> accessibilityTraitsList() const override;

protected:
    ~KRXSliderMenuItemView() override;

private:
    GXImageControl* destinationForAccessoryType(int32_t type) const;
    void showAccessoryImage(int32_t type);
    std::string sliderAccessibilityLabel() const;

    std::string _text;
    bool _showSlider = false;
    float _sliderValue = 0;
    std::function<void(float)> _sliderValueChangedBlock;
    bool _dimmed = false;
    pf::Ref<GXAutoScrollingTextControl> _textControl;
    pf::Ref<GXImageControl> _leadingImageItem, _leftAccessory, _rightAccessory;
    pf::Ref<GXImageControl> _leftArrow, _rightArrow, _sliderGutter, _sliderBar;
    pf::Ref<GXWaitSpinnerControl> _spinner;
};
