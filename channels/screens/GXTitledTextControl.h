#pragma once

#include "ui/core/controls/GXControl.h"

class GXTextControl;
class KRXImage;
class KRXImageAndTextControl;
namespace pf {
class AttributedString;
}

// A title line (with an optional picture) above a block of body text; text sections of pages
// show as these. Lengths are normalised (1920 × 1080 grid).
class GXTitledTextControl : public GXControl {
public:
    GXTitledTextControl();

    pf::AttributedString* title() const;
    void setTitle(pf::Ref<pf::AttributedString> title);
    KRXImage* titleImage() const;
    void setTitleImage(pf::Ref<KRXImage> image);
    pf::AttributedString* body() const;
    void setBody(pf::Ref<pf::AttributedString> body);
    double titleBodySpacing() const { return _titleBodySpacing; }
    void setTitleBodySpacing(double spacing);
    // 0: as many lines as the room allows.
    uint32_t bodyMaxLines() const { return _bodyMaxLines; }
    void setBodyMaxLines(uint32_t lines);

    const pf::Ref<KRXImageAndTextControl>& titleControl() const { return _titleControl; }
    void setTitleControl(pf::Ref<KRXImageAndTextControl> control);
    const pf::Ref<GXTextControl>& bodyControl() const { return _bodyControl; }
    void setBodyControl(pf::Ref<GXTextControl> control);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

protected:
    ~GXTitledTextControl() override;

private:
    // The body's height limit for the lines asked, or none.
    std::optional<double> bodyLineLimit() const;

    pf::Ref<KRXImageAndTextControl> _titleControl;
    pf::Ref<GXTextControl> _bodyControl;
    double _titleBodySpacing;
    uint32_t _bodyMaxLines = 0;
};
