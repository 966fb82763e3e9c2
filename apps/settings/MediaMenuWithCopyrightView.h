#pragma once

#include "ui/lists/GXMediaMenuView.h"

class GXTextControl;

// A media menu view with the Settings copyright line centred at its foot.
class MediaMenuWithCopyrightView : public GXMediaMenuView {
public:
    explicit MediaMenuWithCopyrightView(int32_t listAlignment = 2);

    GXTextControl* copyright() const { return _copyright.get(); }
    void layoutSubcontrols() override;

protected:
    ~MediaMenuWithCopyrightView() override;

private:
    pf::Ref<GXTextControl> _copyright;
};
