#pragma once

#include "ui/controls/GXPosterImageDataSource.h"
#include "ui/core/controls/GXControl.h"

// The poster's artwork drawn in its bounds with rounded corners and a border.
class GXPosterImageControl : public GXControl {
public:
    // The corner radius is a normalised length, the border width points.
    GXPosterImageControl(pf::IWeak<GXPosterImageDataSource> dataSource, double cornerRadius,
                         float borderWidth, pf::Ref<PFColor> borderColor);

    double cornerRadius() const { return _cornerRadius; }
    float posterBorderWidth() const { return _posterBorderWidth; }
    PFColor* posterBorderColor() const { return _posterBorderColor.get(); }

    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

protected:
    ~GXPosterImageControl() override;

private:
    pf::IWeak<GXPosterImageDataSource> _imageDataSource;
    double _cornerRadius;
    float _posterBorderWidth;
    pf::Ref<PFColor> _posterBorderColor;
};
