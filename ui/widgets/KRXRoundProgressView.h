#pragma once

#include "ui/core/controls/GXControl.h"

class KRXImage;

// A circular progress indicator over its background picture. Style 0 is the one rows use.
class KRXRoundProgressView : public GXControl {
public:
    explicit KRXRoundProgressView(int32_t style = 0);

    int32_t style() const { return _style; }
    float progress() const { return _progress; }
    // 0 to 1; values outside are held at the ends.
    void setProgress(float progress);
    // The background picture's pixel size, whatever is proposed.
    pf::Size sizeThatFits(pf::Size proposed) const override;

    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

protected:
    ~KRXRoundProgressView() override;

private:
    pf::Ref<KRXImage> _background;
    int32_t _style = 0;
    float _progress = 0;
};
