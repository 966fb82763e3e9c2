#pragma once

#include "ui/core/controls/GXControl.h"

#include <mutex>
#include <string>
#include <vector>

class GXImageControl;
class GXPasscodeSelectionWidget;
class GXTextControl;
class KRXImage;

// A row of digit boxes dialled like tumblers, with a Done label after the last digit when the
// user may edit it. Selection 0 … numDigits, numDigits being Done. Hidden digits show their value
// only while selected and a bullet otherwise. The passcode always has numDigits characters.
// Operations hold the layer's own lock, so a remote-keyboard update never lands inside a button's.
class GXPasscodeSelectionLayer final : public GXControl {
public:
    GXPasscodeSelectionLayer(uint32_t numDigits, bool userEditable, bool hideDigits);

    // (0, 0, W, H): H the box picture's pixel height, W what the layout for H needs; zero without
    // digits.
    pf::Rect preferredFrameForScreenSize(pf::Size screenSize);
    // The preferred width less the Done label's own.
    float widthOfDigitsForScreenSize(pf::Size screenSize);
    // Lays out for the frame's height and takes the width that needs.
    void setLayerFrame(const pf::Rect& frame);

    // True when something changed.
    bool moveSelectionRight();
    bool moveSelectionLeft();
    bool incrementSelection();
    bool decrementSelection();
    bool setValueAtSelection(int32_t value);
    bool setSelection(int32_t index);
    int32_t selection() const;

    std::string passcode() const;
    // Padded with "0" or cut to numDigits.
    void setPasscode(const std::string& passcode);
    void reset();
    bool doneButtonSelected() const;
    bool isUserEditable() const { return _isUserEditable; }
    uint32_t numDigits() const { return _numDigits; }

    bool digitsHidden() const { return _hideDigits; }
    void hideDigits(uint32_t count);
    void showDigits();
    // Whether digit i shows its value (not its bullet).
    bool digitIsShowing(uint32_t index) const;

    // The parts, for the screens' tests and layout.
    const std::vector<pf::Ref<GXImageControl>>& backgroundLayers() const { return _backgroundLayers; }
    const std::vector<pf::Ref<GXTextControl>>& digitLayers() const { return _digitLayers; }
    GXImageControl* arrowsLayer() const { return _arrowsLayer.get(); }
    GXPasscodeSelectionWidget* selectionWidget() const { return _selectionWidget.get(); }
    GXTextControl* doneLayer() const { return _doneLayer.get(); }

    std::string accessibilityLabel() const override;
    std::vector<std::string> accessibilityTraitsList() const override;

private:
    ~GXPasscodeSelectionLayer() override;

    // The width the layout for height h needs; places every part.
    float _layoutUIWithHeight(float h);
    pf::Rect cellFrame(int32_t index) const;
    pf::Rect widgetFrame(int32_t index) const;
    pf::Rect arrowsFrame(int32_t index) const;
    void selectPosition(int32_t index);
    bool turnSelection(int32_t step);
    void setDigitShowing(uint32_t index, bool showing);
    void textChanged();

    const uint32_t _numDigits;
    const bool _isUserEditable;
    const bool _hideDigits;
    int32_t _selection = 0;
    mutable std::recursive_mutex _lock;

    pf::Ref<KRXImage> _boxImage;
    pf::Ref<KRXImage> _arrowsImage;
    std::vector<pf::Ref<GXImageControl>> _backgroundLayers;
    std::vector<pf::Ref<GXTextControl>> _digitLayers;
    std::vector<pf::Ref<GXTextControl>> _bulletLayers;
    pf::Ref<GXImageControl> _arrowsLayer;
    pf::Ref<GXPasscodeSelectionWidget> _selectionWidget;
    pf::Ref<GXTextControl> _doneLayer;
};
