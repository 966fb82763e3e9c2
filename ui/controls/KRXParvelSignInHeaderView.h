#pragma once

#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXImageControl;
class GXTextControl;
class KRXImage;

// The header of the cloud account's screens (its sign-in, the cloud photo activation): a title,
// an instruction, the service's picture and a lower instruction, stacked from the top and
// centred. A piece exists only while it has content; the gaps between them stay counted in the
// height even where the lower instruction is missing, so headers with and without one line up.
class KRXParvelSignInHeaderView : public GXControl {
public:
    // The gaps in the 1920 x 1080 design: below the title and at the end (A), below the
    // instruction and the picture (B).
    static constexpr double kGapA = 41;
    static constexpr double kGapB = 68;
    static constexpr float kTopMargin = 12;
    static constexpr double kTextWidthFraction = 0.66;

    KRXParvelSignInHeaderView();
    static pf::Ref<KRXParvelSignInHeaderView> control();

    // An empty text or a null picture removes the piece.
    void setTitle(const std::optional<std::string>& title);
    void setInstructionText(const std::optional<std::string>& text);
    void setLowerInstructionText(const std::optional<std::string>& text);
    void setMainImage(pf::Ref<KRXImage> image);

    std::string title() const;
    std::string instructionText() const;
    std::string lowerInstructionText() const;
    KRXImage* mainImage() const;
    GXTextControl* titleControl() const { return _titleControl.get(); }
    GXTextControl* instructionControl() const { return _instructionControl.get(); }
    GXImageControl* mainImageControl() const { return _mainImageControl.get(); }
    GXTextControl* lowerInstructionControl() const { return _lowerInstructionControl.get(); }

    // The screen's width, and the pieces' heights with the gaps.
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

    static double gapA();
    static double gapB();

protected:
    ~KRXParvelSignInHeaderView() override;

private:
    void setText(pf::Ref<GXTextControl>& control, const std::optional<std::string>& text, const pf::Value& attributes);
    static float heightOf(const GXControl* control, float textWidth, bool text);

    pf::Ref<GXTextControl> _titleControl;
    pf::Ref<GXTextControl> _instructionControl;
    pf::Ref<GXImageControl> _mainImageControl;
    pf::Ref<GXTextControl> _lowerInstructionControl;
};
