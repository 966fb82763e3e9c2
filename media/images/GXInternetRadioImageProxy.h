#pragma once

#include "media/images/GXImageProxy.h"

// The artwork of an internet-radio genre, from the application's resources
// ("RadioGenreImages"), else the internet-radio placeholder.
class GXInternetRadioImageProxy final : public pf::Object, public GXImageProxy {
public:
    // A genre name as the radio directory gives it; none gives a proxy of the placeholder only.
    explicit GXInternetRadioImageProxy(std::optional<std::string> category);

    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> imageForImageSize(GXImageSize size) const override;
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize size) const override;
    bool supportsImageForImageSize(GXImageSize) const override { return _category.has_value(); }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    // The converted genre name.
    pf::Ref<pf::Object> object() const override;

    const std::optional<std::string>& category() const { return _category; }
    // The resource name of the converted genre: file-name safe, without blanks.
    std::optional<std::string> resourceName() const;

    static std::string convertCategory(const std::string& category);
    // The resource name of a genre name as the directory gives it.
    static std::string resourceNameForCategory(const std::string& category);

private:
    ~GXInternetRadioImageProxy() override = default;

    const std::optional<std::string> _category;
};
