#pragma once

#include "ui/core/controls/GXControl.h"

#include <functional>
#include <string>

class KRXBindingAdaptor;
namespace pf {
class AttributedString;
}

// The label of the interface: one attributed string drawn in the control's bounds, lazily, with
// the typesetter. It can shrink its font so that the text fits, and measures what it would draw.
// Only the attributes of the first character count.
class GXTextControl : public GXControl {
public:
    GXTextControl();
    static pf::Ref<GXTextControl> textControl();

    // The text with those attributes; an empty text for an empty string.
    void setTextWithAttributes(const std::string& text, const pf::Value& attributes);
    // The text in the style of the current first character.
    void setText(const std::string& text);
    std::string text() const;
    // An equal string changes nothing; null clears the text.
    virtual void setAttributedString(pf::Ref<pf::AttributedString> string);
    pf::AttributedString* attributedString() const { return _string.get(); }

    pf::Size renderedSize() const;
    pf::Size renderedSizeWithMaxSize(pf::Size maxSize) const;
    pf::Size renderedSizeWithMaxSizeMaxLinesMinWidth(pf::Size maxSize, uint32_t maxLines,
                                                     double minWidth) const;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void setMaxSize(pf::Size size);

    bool adjustsFontSizeToFitWidth() const { return _adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool b) { _adjustsFontSizeToFitWidth = b; }
    bool adjustsFontSizeBeforeTruncating() const { return _adjustsFontSizeBeforeTruncating; }
    void setAdjustsFontSizeBeforeTruncating(bool b) { _adjustsFontSizeBeforeTruncating = b; }
    bool verticallyCenterAdjustedText() const { return _verticallyCenterAdjustedText; }
    void setVerticallyCenterAdjustedText(bool b) { _verticallyCenterAdjustedText = b; }
    float minimumScaleFactor() const { return _minimumScaleFactor; }
    void setMinimumScaleFactor(float f) { _minimumScaleFactor = f; }

    static const std::string& ValueBinding();
    // The object must also be key-value observing; the binding follows its key path.
    void bindValueBindingToObjectWithKeyPath(pf::Object& object,
                                             const std::string& keyPath,
                                             const pf::Value& options = {});
    void updateBoundValue();

    // Step-wise reductions of one point at a time, for titles of buttons; they stop at 1 point.
    void _shrinkTextToFitInBounds(pf::Size size);
    void _shrinkTextToTwoLines(pf::Size size);

    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

    bool isAccessibilityElement() const override;
    std::string accessibilityLabel() const override;
    std::vector<std::string> accessibilityTraitsList() const override { return {"StaticText"}; }
    std::string description() const override;

protected:
    ~GXTextControl() override;

private:
    bool hasText() const;
    // One point smaller each pass, uniform in the first run's style, while the text is too big.
    void shrinkByPointsWhile(const std::function<bool()>& tooBig);
    // The text as drawn in a box of that size, with the shrink options applied, and how far it
    // is lowered to stand in the middle.
    pf::Ref<pf::AttributedString> adjustedString(pf::Size box, double* offset) const;

    pf::Ref<pf::AttributedString> _string;
    bool _adjustsFontSizeToFitWidth = false;
    bool _adjustsFontSizeBeforeTruncating = false;
    bool _verticallyCenterAdjustedText = false;
    float _minimumScaleFactor = 0;
    pf::Ref<KRXBindingAdaptor> _bindingAdaptor;
};

// A label centred while it takes one line and left-aligned once it wraps (by default).
class GXAlignmentAdjustingTextControl : public GXTextControl {
public:
    GXAlignmentAdjustingTextControl() = default;
    int32_t singleLineAlignment() const { return _singleLineAlignment; }
    void setSingleLineAlignment(int32_t a) { _singleLineAlignment = a; }
    int32_t multiLineAlignment() const { return _multiLineAlignment; }
    void setMultiLineAlignment(int32_t a) { _multiLineAlignment = a; }

    void setAttributedString(pf::Ref<pf::AttributedString> string) override;
    void layoutSubcontrols() override;

protected:
    ~GXAlignmentAdjustingTextControl() override;

private:
    void _updateAttributes();

    int32_t _singleLineAlignment = 2;
    int32_t _multiLineAlignment = 0;
};

// Text drawn twice, an outline in the stroke colour and the fill over it, centred in the bounds.
class GXStrokeAndFillTextControl : public GXControl {
public:
    GXStrokeAndFillTextControl() = default;
    // Keeps a copy; the object it holds, given back, changes nothing.
    void setAttributedString(const pf::Ref<pf::AttributedString>& string);
    pf::AttributedString* attributedString() const { return _attributedString.get(); }
    // Percent of the point size.
    float strokeWidth() const { return _strokeWidth; }
    void setStrokeWidth(float width) { _strokeWidth = width; }
    PFColor* strokeColor() const { return _strokeColor.get(); }
    void setStrokeColor(pf::Ref<PFColor> color);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

protected:
    ~GXStrokeAndFillTextControl() override;

private:
    float strokeAllowance() const;

    pf::Ref<pf::AttributedString> _attributedString;
    float _strokeWidth = 0;
    pf::Ref<PFColor> _strokeColor;
};
