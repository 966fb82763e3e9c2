#pragma once

#include "ui/controls/GXPosterImageDataSource.h"
#include "ui/core/controls/GXControl.h"

// The mirrored copy of a poster's artwork below it, under a thin dark separator, fading away
// from the picture.
class GXPosterReflectionControl : public GXControl {
public:
    // Heights and radius are normalised lengths; the factor is the opacity the fade starts at.
    GXPosterReflectionControl(pf::IWeak<GXPosterImageDataSource> dataSource, double imageHeight,
                              double reflectionHeight, double cornerRadius,
                              double reflectionGradientFactor, bool fullGradient);

    double imageHeight() const { return _imageHeight; }
    double reflectionHeight() const { return _reflectionHeight; }
    double reflectionGradientFactor() const { return _reflectionGradientFactor; }
    bool fullGradient() const { return _fullGradient; }

    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

    // The fade's opacity at a point t of the shading's domain (0.25 at the picture, 1 far away).
    static double fadeAlphaAt(double t, double factor, bool fullGradient);

protected:
    ~GXPosterReflectionControl() override;

private:
    pf::IWeak<GXPosterImageDataSource> _imageDataSource;
    double _cornerRadius;
    double _reflectionHeight;
    double _imageHeight;
    double _reflectionGradientFactor;
    bool _fullGradient;
};
