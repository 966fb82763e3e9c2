#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedSnipeElement.h"
#include "channels/screens/KRXFeedOverlayElement.h"
#include "channels/screens/KRXFeedSuperShowcasePosterAdornmentElement.h"

// A poster of any shape; the shape is its type.
class KRXFeedPosterElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedPosterElement, KRXFeedElement)

    bool related() const { return _related; }
    void setRelated(bool value) { _related = value; }
    bool featured() const { return _featured; }
    void setFeatured(bool value) { _featured = value; }
    bool adorned() const { return _adorned; }
    void setAdorned(bool value) { _adorned = value; }
    bool alwaysShowTitles() const { return _alwaysShowTitles; }
    void setAlwaysShowTitles(bool value) { _alwaysShowTitles = value; }
    bool onlyShowSubtitlesWhenFocused() const { return _onlyShowSubtitlesWhenFocused; }
    void setOnlyShowSubtitlesWhenFocused(bool value) { _onlyShowSubtitlesWhenFocused = value; }
    bool topShelf() const { return _topShelf; }
    void setTopShelf(bool value) { _topShelf = value; }
    bool showOutline() const { return _showOutline; }
    void setShowOutline(bool value) { _showOutline = value; }
    bool showReflection() const { return _showReflection; }
    void setShowReflection(bool value) { _showReflection = value; }
    bool acceptsFocus() const { return _acceptsFocus; }
    void setAcceptsFocus(bool value) { _acceptsFocus = value; }
    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& subtitle() const { return _subtitle; }
    void setSubtitle(std::optional<std::string> value) { _subtitle = std::move(value); }
    const std::string& titleAlignment() const { return _titleAlignment; }
    void setTitleAlignment(std::string value) { _titleAlignment = std::move(value); }
    const std::optional<std::string>& contentMode() const { return _contentMode; }
    void setContentMode(std::optional<std::string> value) { _contentMode = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& image() const { return _image; }
    void setImage(pf::Ref<KRXFeedImageElement> value) { _image = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& defaultImage() const { return _defaultImage; }
    void setDefaultImage(pf::Ref<KRXFeedImageElement> value) { _defaultImage = std::move(value); }
    int32_t ordinal() const { return _ordinal; }
    void setOrdinal(int32_t value) { _ordinal = value; }
    int32_t badgeCount() const { return _badgeCount; }
    void setBadgeCount(int32_t value) { _badgeCount = value; }
    const std::optional<std::string>& url() const { return _url; }
    void setUrl(std::optional<std::string> value) { _url = std::move(value); }
    const std::optional<std::string>& urlType() const { return _urlType; }
    void setUrlType(std::optional<std::string> value) { _urlType = std::move(value); }
    const pf::Ref<KRXFeedOverlayElement>& overlay() const { return _overlay; }
    void setOverlay(pf::Ref<KRXFeedOverlayElement> value) { _overlay = std::move(value); }
    const pf::Ref<KRXFeedSuperShowcasePosterAdornmentElement>& adornment() const {
        return _adornment;
    }
    void setAdornment(pf::Ref<KRXFeedSuperShowcasePosterAdornmentElement> value) {
        _adornment = std::move(value);
    }
    const pf::Ref<KRXFeedSnipeElement>& snipe() const { return _snipe; }
    void setSnipe(pf::Ref<KRXFeedSnipeElement> value) { _snipe = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& uberImage() const { return _uberImage; }
    void setUberImage(pf::Ref<KRXFeedImageElement> value) { _uberImage = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& uberTitleImage() const { return _uberTitleImage; }
    void setUberTitleImage(pf::Ref<KRXFeedImageElement> value) {
        _uberTitleImage = std::move(value);
    }
    const pf::Ref<KRXFeedImageElement>& uberDecoratorImage() const { return _uberDecoratorImage; }
    void setUberDecoratorImage(pf::Ref<KRXFeedImageElement> value) {
        _uberDecoratorImage = std::move(value);
    }
    bool hideUberTitle() const { return _hideUberTitle; }
    void setHideUberTitle(bool value) { _hideUberTitle = value; }
    bool hideUberSubtitle() const { return _hideUberSubtitle; }
    void setHideUberSubtitle(bool value) { _hideUberSubtitle = value; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    bool _related = false;
    bool _featured = false;
    bool _adorned = false;
    bool _alwaysShowTitles = false;
    bool _onlyShowSubtitlesWhenFocused = false;
    bool _topShelf = false;
    bool _showOutline = true;
    bool _showReflection = true;
    bool _acceptsFocus = true;
    std::optional<std::string> _title;
    std::optional<std::string> _subtitle;
    std::string _titleAlignment = "center";
    std::optional<std::string> _contentMode;
    pf::Ref<KRXFeedImageElement> _image;
    pf::Ref<KRXFeedImageElement> _defaultImage;
    int32_t _ordinal = 0;
    int32_t _badgeCount = 0;
    std::optional<std::string> _url;
    std::optional<std::string> _urlType;
    pf::Ref<KRXFeedOverlayElement> _overlay;
    pf::Ref<KRXFeedSuperShowcasePosterAdornmentElement> _adornment;
    pf::Ref<KRXFeedSnipeElement> _snipe;
    pf::Ref<KRXFeedImageElement> _uberImage;
    pf::Ref<KRXFeedImageElement> _uberTitleImage;
    pf::Ref<KRXFeedImageElement> _uberDecoratorImage;
    bool _hideUberTitle = false;
    bool _hideUberSubtitle = false;
};
