#pragma once

#include "ui/controls/GXPosterControl.h"

#include <cstdint>
#include <vector>

class GXImageControl;
class GXTextControl;

// A poster with adornments laid over its picture: a slug line, a title or a title image, a body
// text and a call to action stacked at the top, the middle or the bottom, and a channel logo in
// the top right corner. The poster owns its adornments; each is a subview while it is set.
class GXAdornedPosterControl final : public GXPosterControl {
public:
    GXTextControl* slugAdornment() const { return _slug.get(); }
    GXTextControl* titleAdornment() const { return _title.get(); }
    GXImageControl* titleImageAdornment() const { return _titleImage.get(); }
    GXImageControl* logoImageAdornment() const { return _logoImage.get(); }
    GXTextControl* bodyAdornment() const { return _body.get(); }
    GXTextControl* actionTextAdornment() const { return _actionText.get(); }
    // The same control again changes nothing; null takes the adornment away.
    void setSlugAdornment(pf::Ref<GXTextControl> control);
    void setTitleAdornment(pf::Ref<GXTextControl> control);
    void setTitleImageAdornment(pf::Ref<GXImageControl> control);
    void setLogoImageAdornment(pf::Ref<GXImageControl> control);
    void setBodyAdornment(pf::Ref<GXTextControl> control);
    void setActionTextAdornment(pf::Ref<GXTextControl> control);

    // 0 (and 3) at the left inset, 1 at the right, 2 centred.
    int64_t actionTextAlignment() const { return _actionTextAlignment; }
    void setActionTextAlignment(int64_t alignment) { _actionTextAlignment = alignment; }
    // Where the text stack sits: 0 at the top, 1 in the middle, 2 at the bottom.
    uint32_t justification() const { return _justification; }
    void setJustification(uint32_t justification) { _justification = justification; }

    void layoutSubcontrols() override;
    pf::KeyValueArray<GXControl> accessibilityControls() const override;

protected:
    ~GXAdornedPosterControl() override;

private:
    template <typename T>
    void replaceAdornment(pf::Ref<T>& slot, pf::Ref<T> control);
    std::vector<GXControl*> adornments() const;
    double actionTextX(double width) const;

    pf::Ref<GXTextControl> _slug;
    pf::Ref<GXTextControl> _title;
    pf::Ref<GXImageControl> _titleImage;
    pf::Ref<GXImageControl> _logoImage;
    pf::Ref<GXTextControl> _body;
    pf::Ref<GXTextControl> _actionText;
    int64_t _actionTextAlignment = 0;
    uint32_t _justification = 0;
};
