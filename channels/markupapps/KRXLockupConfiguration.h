#pragma once

#include "channels/markupapps/KRXImageConfiguration.h"
#include "channels/markupapps/KRXTextConfiguration.h"

#include <string>
#include <vector>

// The layout of a lockup: which kind of control shows it, the heights it is built from and,
// once computed, its bounding box and the fractions of it that place reflection and title.
// Lengths are kept normalised and read in screen points.
class KRXLockupConfiguration final : public pf::Object {
public:
    const std::vector<std::string>& allowedLayouts() const { return _allowedLayouts; }
    void setAllowedLayouts(std::vector<std::string> layouts) { _allowedLayouts = std::move(layouts); }
    // The first allowed layout; empty when none is.
    std::string layout() const { return _allowedLayouts.empty() ? std::string() : _allowedLayouts.front(); }

    double imageHeight() const { return KRXNormToHeight(_imageHeight); }
    void setImageHeight(double normalized) { _imageHeight = float(normalized); }
    double reflectionHeight() const { return KRXNormToHeight(_reflectionHeight); }
    void setReflectionHeight(double normalized) { _reflectionHeight = float(normalized); }
    double titleTopMargin() const { return KRXNormToHeight(_titleTopMargin); }
    void setTitleTopMargin(double normalized) { _titleTopMargin = float(normalized); }
    double titleBottomMargin() const { return KRXNormToHeight(_titleBottomMargin); }
    void setTitleBottomMargin(double normalized) { _titleBottomMargin = float(normalized); }

    const pf::Ref<KRXTextConfiguration>& titleConfiguration() const { return _titleConfiguration; }
    const pf::Ref<KRXTextConfiguration>& subtitleConfiguration() const { return _subtitleConfiguration; }
    const pf::Ref<KRXTextConfiguration>& descriptionConfiguration() const { return _descriptionConfiguration; }
    const pf::Ref<KRXImageConfiguration>& imageConfiguration() const { return _imageConfiguration; }

    // Results of compute().
    double boundingBoxHeight() const { return KRXNormToHeight(_boundingBoxHeight); }
    double boundingBoxWidth() const { return KRXNormToWidth(_boundingBoxWidth); }
    float reflectionAmount() const { return _reflectionAmount; }
    float reflectionBaseline() const { return _reflectionBaseline; }
    float titleOffset() const { return _titleOffset; }

    // Works out the bounding box and the fractions from the heights and line counts, and writes
    // the line counts it used back into the text configurations, so running it again changes
    // nothing.
    void compute();

private:
    ~KRXLockupConfiguration() override = default;

    std::vector<std::string> _allowedLayouts;
    float _imageHeight = 0;
    float _boundingBoxHeight = 0;
    float _boundingBoxWidth = 0;
    float _reflectionAmount = 0;
    float _reflectionBaseline = 0;
    float _titleOffset = 0;
    const pf::Ref<KRXTextConfiguration> _titleConfiguration = pf::make<KRXTextConfiguration>();
    const pf::Ref<KRXTextConfiguration> _subtitleConfiguration = pf::make<KRXTextConfiguration>();
    const pf::Ref<KRXTextConfiguration> _descriptionConfiguration = pf::make<KRXTextConfiguration>();
    const pf::Ref<KRXImageConfiguration> _imageConfiguration = pf::make<KRXImageConfiguration>();
    float _reflectionHeight = 0;
    float _titleTopMargin = 0;
    float _titleBottomMargin = 0;
};
