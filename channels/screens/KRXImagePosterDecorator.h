#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <optional>
#include <string>

class KRXImage;
class PFColor;

// Something that turns a picture into the form a control shows; the identifier tells decorated
// forms apart in caches (none when the decorator changes nothing).
class KRXImageDecorator {
public:
    virtual ~KRXImageDecorator() = default;
    virtual pf::Ref<KRXImage> decorateScaledToSizeCrop(const pf::Ref<KRXImage>& image, pf::Size size, bool crop) = 0;
    virtual std::optional<std::string> decoratorIdentifier() const = 0;
};

// Posters as shelves show them: fitted into the size, with an optional border, a dark top line
// that hides the resampled edge, and a reflection fading below the picture. The result is
// opaque.
class KRXImagePosterDecorator final : public pf::Object, public KRXImageDecorator {
public:
    KRXImagePosterDecorator() = default;

    // `crop` plays no part: posters are always fitted.
    pf::Ref<KRXImage> decorateScaledToSizeCrop(const pf::Ref<KRXImage>& image, pf::Size size, bool crop) override;
    std::optional<std::string> decoratorIdentifier() const override;

    bool deletterBoxImage() const { return _deletterBoxImage; }
    void setDeletterBoxImage(bool value) { _deletterBoxImage = value; }
    float reflectionHeight() const { return _reflectionHeight; }
    void setReflectionHeight(float value) { _reflectionHeight = value; }
    float reflectionGradientFactor() const { return _reflectionGradientFactor; }
    void setReflectionGradientFactor(float value) { _reflectionGradientFactor = value; }
    bool fullGradient() const { return _fullGradient; }
    void setFullGradient(bool value) { _fullGradient = value; }
    float borderWidth() const { return _borderWidth; }
    void setBorderWidth(float value) { _borderWidth = value; }
    const pf::Ref<PFColor>& borderColor() const { return _borderColor; }
    void setBorderColor(pf::Ref<PFColor> value);
    float cornerRadius() const { return _cornerRadius; }
    void setCornerRadius(float value) { _cornerRadius = value; }
    bool drawsFakeAntiAliasTopLine() const { return _drawsFakeAntiAliasTopLine; }
    void setDrawsFakeAntiAliasTopLine(bool value) { _drawsFakeAntiAliasTopLine = value; }

private:
    ~KRXImagePosterDecorator() override;

    bool _deletterBoxImage = false;
    float _reflectionHeight = 0;
    float _reflectionGradientFactor = 0;
    bool _fullGradient = false;
    float _borderWidth = 0;
    pf::Ref<PFColor> _borderColor;
    float _cornerRadius = 0;
    bool _drawsFakeAntiAliasTopLine = false;
};
