#pragma once

#include "ui/core/controls/GXControl.h"

// Edge markers: which edges of its keyboard a key lies on, kept as key-value pairs on the key.
inline constexpr const char* kGXTopEdgeKey = "kGXTopEdgeKey";
inline constexpr const char* kGXBottomEdgeKey = "kGXBottomEdgeKey";
inline constexpr const char* kGXLeftEdgeKey = "kGXLeftEdgeKey";
inline constexpr const char* kGXRightEdgeKey = "kGXRightEdgeKey";
inline constexpr const char* kGXTopEdge = "Top Edge";
inline constexpr const char* kGXBottomEdge = "Bottom Edge";
inline constexpr const char* kGXLeftEdge = "Left Edge";
inline constexpr const char* kGXRightEdge = "Right Edge";

// One key of an on-screen keyboard: it wraps one text or image control (its first child, which
// carries its glyph type under "GlyphType"), has a fixed preferred size, and draws the focus
// cursor at its natural width. Its name is its glyph name.
class GXKeyboardActionControl : public GXControl {
public:
    GXKeyboardActionControl();

    // A normalised size; 0 x 0 means the wrapped control decides.
    pf::Size characterControlSize() const { return _characterControlSize; }
    void setCharacterControlSize(pf::Size size) { _characterControlSize = size; }
    GXControl* wrappedControl() const;

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    pf::Rect focusCursorFrame() const override;

    bool isAccessibilityElement() const override { return true; }
    std::vector<std::string> accessibilityTraitsList() const override;
    std::string accessibilityLabel() const override;

protected:
    ~GXKeyboardActionControl() override;

private:
    pf::Size _characterControlSize;
};
