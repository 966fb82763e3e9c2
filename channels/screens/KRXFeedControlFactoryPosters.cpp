// The poster makers: each kind makes or refreshes a poster, runs the common set-up, sets its own
// geometry and finishes with the common step; and the preferred heights of the kinds whose height
// depends on the poster's data, so that grids and shelves size their rows before any poster is
// made.

#include "channels/pages/KRXFeedPosterElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedMakerValues.h"
#include "channels/screens/KRXFeedVideoCacheMonitor.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXAutoScrollingTextControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/foundation/CollectionGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>
#include <optional>
#include <string>

namespace {

using F = KRXFeedControlFactory;

// What the heights depend on, from either form of a page.
struct PosterShape {
    bool featured = false, related = false, topShelf = false, hasSubtitle = false;
};

std::optional<PosterShape> shapeOf(KRXFeedElement& element) {
    auto* poster = dynamic_cast<KRXFeedPosterElement*>(&element);
    if (!poster) return std::nullopt;
    return PosterShape{poster->featured(), poster->related(), poster->topShelf(),
                       poster->subtitle() && !poster->subtitle()->empty()};
}

std::optional<PosterShape> shapeOf(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return std::nullopt;
    const pf::Value& subtitle = dictionary["subtitle"];
    return PosterShape{dictionary["is-featured"].boolValue(), dictionary["related"].boolValue(),
                       dictionary["is-top-shelf"].boolValue(), subtitle.isString() && !subtitle.stringValue().empty()};
}

// A height of the 1920 x 1080 layout space in screen points, to a thousandth of a point: the
// registry keeps the whole points, and 378 must stay 252 at 720 lines (not 251.999…).
pf::Value layoutSpace(double height) {
    const double points = KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution1080));
    return pf::Value(std::round(points * 1000) / 1000);
}
pf::Value scaled(double height) { return pf::Value(double(GXScaleHeightToScreen(float(height)))); }
pf::Value none() { return pf::Value(int64_t(0)); }

bool inListScrollerSplit() {
    const std::optional<std::string>& name = F::currentTemplateName();
    return name == "list-scroller-split" || name == "listScrollerSplit";
}

pf::Value movieHeight(const std::optional<PosterShape>& shape) {
    if (!shape) return none();
    if (shape->featured) return scaled(107);
    if (shape->related) return scaled(177);
    return layoutSpace(shape->hasSubtitle ? 378 : 356);
}

pf::Value squareHeight(const std::optional<PosterShape>& shape) {
    if (!shape) return none();
    if (shape->featured) return scaled(107);
    if (shape->related) return scaled(177);
    return layoutSpace(inListScrollerSplit() ? 433 : 377);
}

pf::Value sixteenByNineHeight(const std::optional<PosterShape>& shape) {
    if (!shape) return none();
    return layoutSpace(shape->related || shape->topShelf ? 263 : 298);
}

pf::Value fourByThreeHeight(const std::optional<PosterShape>& shape) {
    if (!shape) return none();
    return layoutSpace(shape->related || shape->topShelf ? 300 : 335);
}

}  // namespace

pf::Value F::_moviePosterHeight(KRXFeedElement& element) { return movieHeight(shapeOf(element)); }
pf::Value F::_moviePosterHeight(const pf::Value& dictionary) { return movieHeight(shapeOf(dictionary)); }
pf::Value F::_squarePosterHeight(KRXFeedElement& element) { return squareHeight(shapeOf(element)); }
pf::Value F::_squarePosterHeight(const pf::Value& dictionary) { return squareHeight(shapeOf(dictionary)); }
pf::Value F::_16By9PosterHeight(KRXFeedElement& element) { return sixteenByNineHeight(shapeOf(element)); }
pf::Value F::_16By9PosterHeight(const pf::Value& dictionary) { return sixteenByNineHeight(shapeOf(dictionary)); }
pf::Value F::_4By3PosterHeight(KRXFeedElement& element) { return fourByThreeHeight(shapeOf(element)); }
pf::Value F::_4By3PosterHeight(const pf::Value& dictionary) { return fourByThreeHeight(shapeOf(dictionary)); }

// MARK: Making and refreshing posters

namespace {

// What a poster reads, from either form of a page.
struct PosterData {
    pf::Value object;
    KRXFeedPosterElement* element = nullptr;  // null for a dictionary
    bool featured = false, related = false, alwaysShowTitles = false, onlySubtitlesWhenFocused = false;
    bool outline = true, topShelf = false, adorned = false, reflection = true, acceptsFocus = true;
    std::optional<std::string> title, subtitle, contentMode;
    std::string titleAlignment = "center";
    int64_t ordinal = 0, badgeCount = 0;
    pf::Ref<GXURLImageProxy> artwork;
    pf::Value defaultImageSpec;
    pf::Ref<GXURLImageProxy> uberImage, uberTitleImage, uberDecoratorImage;
    bool hideUberTitle = false, hideUberSubtitle = false;

    bool hasTitle() const { return title && !title->empty(); }
    bool hasSubtitle() const { return subtitle && !subtitle->empty(); }
};




pf::Ref<GXURLImageProxy> specProxy(const pf::Value& spec) {
    return spec.isNull() ? nullptr : imageProxyForImageSpec(spec);
}

std::optional<PosterData> posterData(KRXFeedElement& element) {
    auto* poster = dynamic_cast<KRXFeedPosterElement*>(&element);
    if (!poster) return std::nullopt;
    PosterData data;
    data.object = pf::Value(pf::Ref<pf::Object>(poster));
    data.element = poster;
    data.featured = poster->featured();
    data.related = poster->related();
    data.alwaysShowTitles = poster->alwaysShowTitles();
    data.onlySubtitlesWhenFocused = poster->onlyShowSubtitlesWhenFocused();
    data.outline = poster->showOutline();
    data.topShelf = poster->topShelf();
    data.adorned = poster->adorned();
    data.reflection = poster->showReflection();
    data.acceptsFocus = poster->acceptsFocus();
    data.title = poster->title();
    data.subtitle = poster->subtitle();
    data.contentMode = poster->contentMode();
    data.titleAlignment = poster->titleAlignment();
    data.ordinal = poster->ordinal();
    data.badgeCount = poster->badgeCount();
    pf::Value artwork = KRXFeedImageURLSpec(poster->image());
    data.artwork = artwork.isNull() ? nullptr : imageProxyForURLString(artwork);
    data.defaultImageSpec = KRXFeedImageURLSpec(poster->defaultImage());
    data.uberImage = specProxy(KRXFeedImageURLSpec(poster->uberImage()));
    data.uberTitleImage = specProxy(KRXFeedImageURLSpec(poster->uberTitleImage()));
    data.uberDecoratorImage = specProxy(KRXFeedImageURLSpec(poster->uberDecoratorImage()));
    data.hideUberTitle = poster->hideUberTitle();
    data.hideUberSubtitle = poster->hideUberSubtitle();
    return data;
}

std::optional<PosterData> posterData(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return std::nullopt;
    PosterData data;
    data.object = dictionary;
    data.featured = dictionary["is-featured"].boolValue();
    data.related = dictionary["related"].boolValue();
    data.alwaysShowTitles = dictionary["show-all-titles"].boolValue();
    data.onlySubtitlesWhenFocused = dictionary["show-all-titles-on-selection"].boolValue();
    data.topShelf = dictionary["is-top-shelf"].boolValue();
    data.title = KRXFeedStringForKey(dictionary, "title");
    data.subtitle = KRXFeedStringForKey(dictionary, "subtitle");
    data.contentMode = KRXFeedStringForKey(dictionary, "content-mode");
    data.ordinal = KRXFeedIntegerForKey(dictionary, "ordinal");
    data.badgeCount = KRXFeedIntegerForKey(dictionary, "number-badge-count");
    data.artwork = specProxy(dictionary["image"]);
    data.defaultImageSpec = dictionary["default-image"];
    return data;
}

// Blur 5 of the layout space, black at 0.3, no offset.
pf::Value standardTextShadow() {
    return pf::Value::dictionary(
        {{GXShadowBlurAmountKey, KRXNormToHeight(KRXNormFromHeight(5, kKRXReferenceResolution1080))},
         {GXShadowColorKey, pf::Value(pf::Ref<pf::Object>(PFColor::colorWithRGBA(0, 0, 0, 0.3)))},
         {GXShadowOffsetKey, pf::Value::dictionary({{"width", 0.0}, {"height", 0.0}})}});
}

pf::Value attributesOf(const pf::AttributedString* text) {
    return text && !text->string().empty() ? text->attributesAtIndex(0) : pf::Value::dictionary();
}

void setTitles(GXPosterControl& poster, const PosterData& data) {
    const std::string* title = data.title ? &*data.title : nullptr;
    const std::string* subtitle = data.subtitle ? &*data.subtitle : nullptr;
    poster.setNonAttributedTitle(title);
    poster.setNonAttributedSubtitle(subtitle);
    if (!data.adorned) return;
    if (data.hasTitle())
        poster.setTitle(pf::make<pf::AttributedString>(
            *data.title, dictionaryByReplacingEntriesFromDictionary(attributesOf(poster.title()), standardTextShadow())));
    if (data.hasSubtitle()) {
        pf::Value extra = standardTextShadow();
        extra.setObjectForKey(pf::Value(pf::Ref<pf::Object>(pf::Ref<PFColor>(GXColorWhite()))), PFForegroundColorKey);
        poster.setSubtitle(pf::make<pf::AttributedString>(
            *data.subtitle, dictionaryByReplacingEntriesFromDictionary(attributesOf(poster.subtitle()), extra)));
    }
}

// The steps every kind shares.
void setupPoster(GXPosterControl& poster, const PosterData& data) {
    poster.setTitleAlignment(data.titleAlignment == "left" ? 0 : 2);
    setTitles(poster, data);
    poster.setTitleWidthScale(data.alwaysShowTitles ? 1.0 : 1.2);
    poster.setAlwaysShowTitles(data.alwaysShowTitles);
    poster.setOnlyShowSubtitlesWhenFocused(data.onlySubtitlesWhenFocused);
    poster.setPosterBorderWidth(data.outline ? poster.posterBorderWidth() : 0);
    poster.setNumberBadgeValue(data.badgeCount);
    // The same artwork again is not loaded again.
    auto* current = dynamic_cast<GXURLImageProxy*>(poster.imageProxy().get());
    if (!current || !data.artwork || current->url().absoluteString() != data.artwork->url().absoluteString())
        poster.setImageProxy(data.artwork ? pf::IRef<GXImageProxy>(data.artwork) : nullptr);
    if (!data.topShelf && !data.featured) poster.setEnableDecoratedImageCache(true);
    if (data.contentMode == "fill") poster.setCropAndFill(true);
    if (poster.titleControl()) poster.titleControl()->setUseAlphaFadeMask(data.topShelf);
    poster.setTitleVerticalOffset(data.related ? 0.0205 : 0.04);
    poster.setOrdinal(int32_t(data.ordinal));
    poster.setAcceptsFocus(true);
    if (!data.reflection) poster.setReflectionGradientFactor(0);
    if (KRXFeedControlFactory::config().posterLoadsWithoutAnimations) {
        poster.setIgnoreLoadAndDisplayOnDemandDisableAnimations(true);
        poster.setNeedsLayoutWithoutAnimations();
    }
}

void finalizePoster(GXPosterControl& poster, const PosterData& data, bool update) {
    if (data.element && !data.acceptsFocus) {
        poster.setAvoidsCursor(true);
        poster.setAcceptsFocus(false);
    }
    if (update) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXFeedControlFactoryItemWasUpdated, &poster);
        return;
    }
    if (data.element) return;
    auto monitor =
        KRXFeedVideoCacheMonitor::initWithPosterAssetIDs(&poster, KRXFeedVideoCacheMonitor::assetIDsOfDictionary(data.object));
    if (monitor) monitor->attachToControl();
}

pf::Ref<GXPosterControl> makeButton(const PosterData& data, bool twoLine) {
    const std::string empty;
    const std::string* title = data.title ? &*data.title : &empty;
    const std::string* subtitle = data.subtitle ? &*data.subtitle : &empty;
    pf::IRef<GXImageProxy> proxy = data.artwork ? pf::IRef<GXImageProxy>(data.artwork) : nullptr;
    return twoLine ? GXPosterControl::twoLinePosterButtonWithImageProxyTitleSubtitle(proxy, title, subtitle)
                   : GXPosterControl::posterButtonWithImageProxyTitle(proxy, title);
}

void geometry(GXPosterControl& poster, std::optional<double> titleOffset, std::optional<double> amount,
              std::optional<double> baseline) {
    if (titleOffset) poster.setTitleVerticalOffset(*titleOffset);
    if (amount) poster.setReflectionAmount(*amount);
    if (baseline) poster.setReflectionBaseline(*baseline);
}

// The title again in the theme's poster title attributes.
void resetTitle(GXPosterControl& poster, bool wordWrap) {
    const std::string text = poster.title() ? poster.title()->string() : std::string();
    poster.setTitle(pf::make<pf::AttributedString>(
        text, GXThemeInfo::sharedTheme()->normalPosterTitleTextAttributesWithWordWrap(wordWrap)));
}

bool inTemplate(std::initializer_list<const char*> names) {
    const std::optional<std::string>& current = KRXFeedControlFactory::currentTemplateName();
    if (!current) return false;
    for (const char* name : names)
        if (*current == name) return true;
    return false;
}

enum class Kind { Movie, Square, SixteenByNine, FourByThree, Golden };

float cropAspect(Kind kind) {
    switch (kind) {
    case Kind::Movie: return 0.67f;
    case Kind::Square: return 1.0f;
    case Kind::SixteenByNine: return 1.78f;
    case Kind::FourByThree: return 1.33f;
    case Kind::Golden: return 1.6f;
    }
    return 1.0f;
}

pf::Ref<KRXImage> placeholder(Kind kind, const PosterData& data) {
    auto theme = GXThemeInfo::sharedTheme();
    switch (kind) {
    case Kind::Movie:
        return data.featured ? theme->storeRentalFeaturedPlaceholderImage() : theme->storeRentalPlaceholderImage();
    case Kind::Square:
        return data.featured ? theme->tvShowFeaturedPlaceholderImage() : theme->tvShowPlaceholderImage();
    case Kind::SixteenByNine: return theme->videoClipPlaceholderImage();
    case Kind::FourByThree: return theme->fourByThreePlaceholderImage();
    case Kind::Golden: return theme->goldenPlaceholderImage();
    }
    return nullptr;
}

void kindGeometry(Kind kind, GXPosterControl& poster, const PosterData& data) {
    switch (kind) {
    case Kind::Movie:
        if (inTemplate({"action-collection"}))
            geometry(poster, 0.04, 0.15, 0);
        else if (data.featured)
            geometry(poster, std::nullopt, 0, std::nullopt);
        else if (data.topShelf)
            geometry(poster, std::nullopt, 0.1, 0.073);
        else if (data.related && data.hasSubtitle()) {
            resetTitle(poster, false);
            geometry(poster, poster.titleVerticalOffset() + 0.055, 0.16, 0.07);
        } else if (data.related)
            geometry(poster, std::nullopt, 0.175, std::nullopt);
        else if (data.hasSubtitle()) {
            resetTitle(poster, true);
            geometry(poster, 0.174, 0.146, 0.151);
        } else
            geometry(poster, 0.129, 0.159, 0.093);
        break;
    case Kind::Square:
        if (data.featured)
            geometry(poster, std::nullopt, 0, std::nullopt);
        else if (data.topShelf)
            geometry(poster, 0.04, 0.1, 0.073);
        else if (data.related)
            geometry(poster, 0.05, 0.23, std::nullopt);
        else if (inTemplate({"list-scroller-split", "listScrollerSplit"}))
            geometry(poster, 0.173, 0.184, 0.081);
        else
            geometry(poster, 0.184, 0.23, 0.093);
        break;
    case Kind::SixteenByNine:
        if (data.topShelf)
            geometry(poster, 0.1, 0.1, 0.073);
        else if (data.related)
            geometry(poster, 0.1, 0.31, std::nullopt);
        else
            geometry(poster, 0.206, 0.273, 0.117);
        break;
    case Kind::FourByThree:
        if (data.related)
            geometry(poster, 0.05, 0.17, std::nullopt);
        else
            geometry(poster, 0.194, 0.251, 0.105);
        break;
    case Kind::Golden:
        if (!inTemplate({"shelf-list", "shelfList"})) break;
        if (data.hasTitle())
            poster.setTitle(pf::make<pf::AttributedString>(*data.title, GXThemeInfo::sharedTheme()->menuItemTextAttributes()));
        if (data.hasSubtitle()) {
            pf::Value extra = pf::Value::dictionary({{GXShadowOffsetKey, pf::Value::dictionary({{"width", 0.0}, {"height", 0.0}})},
                                                     {GXShadowBlurAmountKey, 0.0},
                                                     {GXFontPointSizeKey, 19.0}});
            poster.setSubtitle(pf::make<pf::AttributedString>(
                *data.subtitle, dictionaryByReplacingEntriesFromDictionary(attributesOf(poster.subtitle()), extra)));
            poster.setSubtitleVerticalOffset(0.0048);
        }
        if (data.hasTitle()) {
            poster.setTitleVerticalOffset(data.hasSubtitle() ? 0.213 : 0.16);
            poster.setReflectionAmount(0.15);
        }
        poster.setAlwaysShowTitles(true);
        break;
    }
}

// The style the kind makes, and so the one a refresh must find.
int32_t styleFor(const PosterData& data) { return data.related || data.topShelf ? 1 : 2; }

pf::Ref<GXControl> makeOrRefresh(Kind kind, GXControl* existing, const std::optional<PosterData>& data) {
    if (!data) return pf::Ref<GXControl>(existing);
    pf::Ref<GXPosterControl> poster(dynamic_cast<GXPosterControl*>(existing));
    if (existing && !poster) return pf::Ref<GXControl>(existing);
    const bool update = bool(poster);
    if (!poster) {
        switch (kind) {
        case Kind::Movie:
            poster = makeButton(*data, data->hasSubtitle());
            if (!data->topShelf && !data->related && !data->featured && !inTemplate({"action-collection"}))
                poster->setTitleBreakMode(1);
            break;
        case Kind::Square:
        case Kind::SixteenByNine:
        case Kind::FourByThree:
            poster = makeButton(*data, styleFor(*data) == 2);
            if (styleFor(*data) == 2) poster->setTitleBreakMode(1);
            break;
        case Kind::Golden:
            poster = makeButton(*data, (data->hasTitle() || !data->element) && data->hasSubtitle());
            break;
        }
    } else if (kind != Kind::Movie && kind != Kind::Golden && poster->posterStyle() != styleFor(*data)) {
        _KRXLog(3, kKRXFeedParserLog, "Changing the poster style during an update is not supported update data:%@",
                data->object.description());
    }
    setupPoster(*poster, *data);
    if (poster->cropAndFill()) poster->setCropAspectRatio(cropAspect(kind));
    kindGeometry(kind, *poster, *data);

    pf::Ref<KRXImage> defaultImage = data->defaultImageSpec.isNull() ? nullptr : imageForImageSpec(data->defaultImageSpec, true);
    poster->setDefaultImage(defaultImage ? defaultImage : placeholder(kind, *data));
    poster->setUberImageProxy(data->uberImage ? pf::IRef<GXImageProxy>(data->uberImage) : nullptr);
    poster->setUberTitleImageProxy(data->uberTitleImage ? pf::IRef<GXImageProxy>(data->uberTitleImage) : nullptr);
    poster->setUberDecoratorImageProxy(data->uberDecoratorImage ? pf::IRef<GXImageProxy>(data->uberDecoratorImage)
                                                                : nullptr);
    poster->setHideUberTitle(data->hideUberTitle);
    poster->setHideUberSubtitle(data->hideUberSubtitle);
    if (kind == Kind::Movie && !data->topShelf) poster->setReflectionGradientFactor(0);
    if (data->adorned) {
        poster->setEnableDecoratedImageCache(false);
        poster->setPosterIsOpaque(false);
    }
    finalizePoster(*poster, *data, update && kind != Kind::Golden);
    return poster;
}

}  // namespace

pf::Ref<GXControl> F::_moviePoster(KRXFeedElement& element) { return makeOrRefresh(Kind::Movie, nullptr, posterData(element)); }
pf::Ref<GXControl> F::_moviePoster(const pf::Value& dictionary) {
    return makeOrRefresh(Kind::Movie, nullptr, posterData(dictionary));
}
pf::Ref<GXControl> F::_moviePosterUpdate(GXControl& control, KRXFeedElement& element) {
    return makeOrRefresh(Kind::Movie, &control, posterData(element));
}
pf::Ref<GXControl> F::_moviePosterUpdate(GXControl& control, const pf::Value& dictionary) {
    return makeOrRefresh(Kind::Movie, &control, posterData(dictionary));
}
pf::Ref<GXControl> F::_squarePoster(KRXFeedElement& element) {
    return makeOrRefresh(Kind::Square, nullptr, posterData(element));
}
pf::Ref<GXControl> F::_squarePoster(const pf::Value& dictionary) {
    return makeOrRefresh(Kind::Square, nullptr, posterData(dictionary));
}
pf::Ref<GXControl> F::_squarePosterUpdate(GXControl& control, KRXFeedElement& element) {
    return makeOrRefresh(Kind::Square, &control, posterData(element));
}
pf::Ref<GXControl> F::_squarePosterUpdate(GXControl& control, const pf::Value& dictionary) {
    return makeOrRefresh(Kind::Square, &control, posterData(dictionary));
}
pf::Ref<GXControl> F::_16By9Poster(KRXFeedElement& element) {
    return makeOrRefresh(Kind::SixteenByNine, nullptr, posterData(element));
}
pf::Ref<GXControl> F::_16By9Poster(const pf::Value& dictionary) {
    return makeOrRefresh(Kind::SixteenByNine, nullptr, posterData(dictionary));
}
pf::Ref<GXControl> F::_16By9PosterUpdate(GXControl& control, KRXFeedElement& element) {
    return makeOrRefresh(Kind::SixteenByNine, &control, posterData(element));
}
pf::Ref<GXControl> F::_16By9PosterUpdate(GXControl& control, const pf::Value& dictionary) {
    return makeOrRefresh(Kind::SixteenByNine, &control, posterData(dictionary));
}
pf::Ref<GXControl> F::_4By3Poster(KRXFeedElement& element) {
    return makeOrRefresh(Kind::FourByThree, nullptr, posterData(element));
}
pf::Ref<GXControl> F::_4By3Poster(const pf::Value& dictionary) {
    return makeOrRefresh(Kind::FourByThree, nullptr, posterData(dictionary));
}
pf::Ref<GXControl> F::_4By3PosterUpdate(GXControl& control, KRXFeedElement& element) {
    return makeOrRefresh(Kind::FourByThree, &control, posterData(element));
}
pf::Ref<GXControl> F::_4By3PosterUpdate(GXControl& control, const pf::Value& dictionary) {
    return makeOrRefresh(Kind::FourByThree, &control, posterData(dictionary));
}
pf::Ref<GXControl> F::_goldenRatioPoster(KRXFeedElement& element) {
    return makeOrRefresh(Kind::Golden, nullptr, posterData(element));
}
pf::Ref<GXControl> F::_goldenRatioPoster(const pf::Value& dictionary) {
    return makeOrRefresh(Kind::Golden, nullptr, posterData(dictionary));
}
pf::Ref<GXControl> F::_goldenRatioPosterUpdate(GXControl& control, KRXFeedElement& element) {
    return makeOrRefresh(Kind::Golden, &control, posterData(element));
}
pf::Ref<GXControl> F::_goldenRatioPosterUpdate(GXControl& control, const pf::Value& dictionary) {
    return makeOrRefresh(Kind::Golden, &control, posterData(dictionary));
}
