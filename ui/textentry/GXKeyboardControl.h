#pragma once

#include "ui/core/controls/GXControl.h"

class GXSpacerControl;
class GXTextEntryControl;
class GXTextFieldControl;

// The visible keyboard: a container of main keys (a grid) above a spacer and a row of action
// keys, all centred. The text-entry control moves the focus through it by glyph name, by a
// (column, row) point and asks whether the focus sits on an edge. y grows upward, so the action
// row is the bottom of the keyboard.
class GXKeyboardControl : public GXControl {
public:
    GXKeyboardControl(pf::Ref<GXControl> mainKeysContainer, pf::Ref<GXControl> actionKeysContainer);
    template <typename T = GXKeyboardControl>
    static pf::Ref<T> keyboardControlWithMainKeysContainerActionKeysContainer(pf::Ref<GXControl> main,
                                                                              pf::Ref<GXControl> actions) {
        return pf::make<T>(std::move(main), std::move(actions));
    }

    GXControl* mainKeysContainer() const { return _mainKeysContainer.get(); }
    GXControl* actionKeysContainer() const { return _actionKeysContainer.get(); }
    void setActionKeysContainer(pf::Ref<GXControl> container);
    GXSpacerControl* verticalSpacer() const { return _verticalSpacer.get(); }
    // Design pixels.
    void setVerticalSpacing(float spacing);

    virtual GXControl* defaultKeyControl() const;
    virtual GXControl* focusedKeyControl() const;
    virtual void setFocusedKeyControl(GXControl* key);
    bool setFocusToGlyphNamed(const std::string& name) override;
    // (column, row) of the focused key, the action row counting as the row below the grid;
    // (-1, -1) when nothing is focused or the main keys are no grid.
    virtual pf::Point focusedPoint() const;
    virtual bool setFocusedPoint(pf::Point point);
    // 1 left, 2 right, 3 top, 4 bottom.
    virtual bool keyboardFocusIsAtEdge(int32_t edge) const;
    virtual bool focusIsAtRightEdge() const;
    virtual void setTargetTextField(GXTextFieldControl* field) { (void)field; }
    virtual void setTargetTextEntryControl(GXTextEntryControl* control) { (void)control; }

    void layoutSubcontrols() override;
    pf::Size sizeThatFits(pf::Size proposed) const override;

protected:
    ~GXKeyboardControl() override;

private:
    std::vector<GXControl*> stackedChildren() const;
    void focusContainerAndKey(GXControl* container, GXControl* key);

    pf::Ref<GXControl> _mainKeysContainer;
    pf::Ref<GXSpacerControl> _verticalSpacer;
    pf::Ref<GXControl> _actionKeysContainer;
};
