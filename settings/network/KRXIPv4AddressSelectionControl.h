#pragma once

#include "ui/controls/GXHorizontalSegmentedWidget.h"
#include "ui/core/controls/GXControl.h"

#include <array>
#include <mutex>
#include <string>

class GXImageControl;
class GXTextControl;

// The three-piece highlight behind the picker's selected position.
class KRXIPv4AddressSelectionWidget final : public GXHorizontalSegmentedWidget {
public:
    KRXIPv4AddressSelectionWidget();

private:
    ~KRXIPv4AddressSelectionWidget() override;
};

// The address picker: twelve digits in four octets of three, then a Done button. Up and down
// change the selected digit within what keeps its octet at or below 255, clamping the digits
// after it when the octet's top grows.
class KRXIPv4AddressSelectionControl final : public GXControl {
public:
    static constexpr int kDigitCount = 12;
    static constexpr int kDoneSelection = 12;

    KRXIPv4AddressSelectionControl();

    void controlWasActivated() override;
    pf::Rect preferredFrameForScreenSize(pf::Size screenSize);
    // The width follows from the height (the octet picture's aspect and the dots).
    void setFrame(const pf::Rect& frame);
    void layoutSubcontrols() override;

    // Both always move (wrapping between digit 0 and Done).
    bool moveSelectionRight();
    bool moveSelectionLeft();
    // False, changing nothing, on the Done button.
    bool incrementSelection();
    bool decrementSelection();
    // False when the digit is too large for its place: the selected digit then becomes 0.
    bool setValueAtSelection(int digit);

    std::string ipAddress();
    // Parts missing are 0, parts beyond the fourth ignored; an octet above 255 is shown as given.
    void setIPAddress(const std::string& address);
    void reset() { setIPAddress("0.0.0.0"); }
    bool doneButtonSelected();
    int selection() const { return _selection; }
    int digitValue(int index) const;
    bool digitHighlighted(int index) const { return _highlighted[size_t(index)]; }

    GXTextControl* digitLayer(int index) const { return _digitLayers[size_t(index)].get(); }
    GXTextControl* dotLayer(int index) const { return _dotLayers[size_t(index)].get(); }
    GXImageControl* octetBackgroundLayer(int index) const { return _octetBackgroundLayers[size_t(index)].get(); }
    GXImageControl* arrowsLayer() const { return _arrowsLayer.get(); }
    KRXIPv4AddressSelectionWidget* selectionWidget() const { return _selectionWidget.get(); }
    GXTextControl* doneLayer() const { return _doneLayer.get(); }
    // The reader's view of the digit that the parent control stands for.
    void setAccessibilityParent(GXControl* parent) { _parent = parent; }

    std::string accessibilityLabel() const override;
    std::vector<std::string> accessibilityTraitsList() const override;

private:
    ~KRXIPv4AddressSelectionControl() override;
    enum class Change { kUp, kDown, kTyped };
    bool _changeSelection(Change change, int typed);
    float _layoutUIWithHeight(float height);
    pf::Rect _cellFrameForSelection(int selection) const;
    float _singleCellWidth() const;
    pf::Rect _digitFrameForSelection(int selection) const;
    pf::Rect _arrowsFrameForSelection(int selection) const;
    pf::Rect _selectionWidgetFrameForSelection(int selection) const;
    void _setSelection(int selection);
    void _setDigitValue(int value, int index);
    void _setDigitHighlighted(bool highlighted, int index);

    mutable std::recursive_mutex _lock;
    std::array<pf::Ref<GXImageControl>, 4> _octetBackgroundLayers;
    std::array<pf::Ref<GXTextControl>, kDigitCount> _digitLayers;
    std::array<pf::Ref<GXTextControl>, 3> _dotLayers;
    pf::Ref<GXImageControl> _arrowsLayer;
    pf::Ref<KRXIPv4AddressSelectionWidget> _selectionWidget;
    pf::Ref<GXTextControl> _doneLayer;
    std::array<bool, kDigitCount> _highlighted{};
    std::array<pf::Rect, 4> _octetFrames{};
    pf::Size _octetImageSize{};
    int _selection = 0;
    GXControl* _parent = nullptr;
};
