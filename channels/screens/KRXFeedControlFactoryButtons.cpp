// The makers of the small pieces of item pages: action buttons (made and refreshed in place),
// the add-to-favourites button, media badges, the star and critics' ratings and progress bars.

#include "channels/pages/KRXFeedActionButtonElement.h"
#include "channels/pages/KRXFeedMediaBadgesElement.h"
#include "channels/pages/KRXFeedProgressBarElement.h"
#include "channels/pages/KRXFeedRottenTomatoesRatingElement.h"
#include "channels/pages/KRXFeedStarRatingElement.h"
#include "channels/screens/KRXFavoriteButtonMakerInterface.h"
#include "channels/screens/KRXFeedAdditionalMediaBadgeElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedMakerValues.h"
#include "channels/screens/KRXProgressBarContainerControl.h"
#include "channels/screens/KRXStoreFeedControlsInterface.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "platform/graphics/AttributedString.h"
#include "platform/base/Format.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "merchants/GXMerchant.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXProgressBarView.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>
#include <optional>
#include <string>

namespace {

using F = KRXFeedControlFactory;

// What an action button reads, from either form of a page.
struct ButtonData {
    // The element or dictionary the button is made from, handed to the button through setObject
    // when it is created.
    pf::Value object;
    // An unset text reaches the button as a null pointer, not as an empty string. The badge is
    // compared with "hd" and "HD" and its own text is not shown.
    std::optional<std::string> title, subtitle, badge;
    // The first picture is used when the page gives no subtitle; the focused one is passed on in
    // both cases.
    pf::Ref<KRXImage> image, focusedImage;
};

// An element of another class still gives usable data: the object is filled in, while the texts
// and pictures stay unset.
ButtonData buttonData(KRXFeedElement& element) {
    ButtonData data;
    data.object = pf::Value(pf::Ref<pf::Object>(&element));
    if (auto* button = dynamic_cast<KRXFeedActionButtonElement*>(&element)) {
        data.title = button->title();
        data.subtitle = button->subtitle();
        // The image element is first turned into an image spec, the same kind of value a
        // dictionary page holds under "image", so both forms load pictures through one function.
        data.image = imageForImageSpec(KRXFeedImageURLSpec(button->image()));
        data.focusedImage = imageForImageSpec(KRXFeedImageURLSpec(button->focusedImage()));
        data.badge = button->badge();
    }
    return data;
}

// Fills the same fields as the element form, so actionButton needs no knowledge of where the data
// came from. The subtitle sits under "title2" here, not under "subtitle".
ButtonData buttonData(const pf::Value& dictionary) {
    ButtonData data;
    data.object = dictionary;
    data.title = KRXFeedStringForKey(dictionary, "title");
    data.subtitle = KRXFeedStringForKey(dictionary, "title2");
    data.image = imageForImageSpec(dictionary["image"]);
    data.focusedImage = imageForImageSpec(dictionary["image-focused"]);
    data.badge = KRXFeedStringForKey(dictionary, "badge");
    return data;
}

// The pointer leads into the optional itself and is valid only while that optional lives, so pass
// a variable or field that outlasts the use, not a temporary.
const std::string* textOf(const std::optional<std::string>& text) { return text ? &*text : nullptr; }

// Makes a button when existing is null and refreshes it in place otherwise. A page with a subtitle
// gets title over subtitle; one without gets image over title. With title "Play" and no subtitle,
// the image is on top and "Play" is written beneath it.
pf::Ref<GXControl> actionButton(GXControl* existing, const ButtonData& data) {
    // Casting a null pointer gives null, so making and refreshing share this path. An existing
    // control that is not a button also gives null here, and a new button is built in its place.
    pf::Ref<GXButtonControl> button(dynamic_cast<GXButtonControl*>(existing));
    // Without a subtitle the title takes the subtitle's place under the image.
    const std::optional<std::string>& subtitle = data.subtitle ? data.subtitle : data.title;
    if (button) {
        if (data.subtitle)
            button->setNonAttributedTitle(textOf(data.title));
        else
            button->setImage(data.image);
        button->setNonAttributedSubtitle(textOf(subtitle));
    } else if (data.subtitle) {
        // The badge is passed as null in both creating calls because the badge step further down
        // sets it for new and refreshed buttons alike.
        button = GXButtonControl::actionButtonWithTitleSubtitleBadge(textOf(data.title), textOf(subtitle), nullptr);
        button->setObject(data.object);
    } else {
        button = GXButtonControl::actionButtonWithImageSubtitleBadge(data.image, textOf(subtitle), nullptr);
        button->setObject(data.object);
    }
    button->setHighlightedImage(data.focusedImage);
    // Comparing an unset optional with a text is simply false, so a missing badge takes the else
    // branch, as does any spelling other than these two, such as "Hd". That branch also runs on a
    // refresh, so a button whose page has dropped the badge is updated too.
    if (data.badge == "hd" || data.badge == "HD") {
        const std::string suffix = GXLocalizedString("MusicStoreHDSuffix");
        button->setNonAttributedBadgeText(&suffix);
    } else {
        button->setBadgeText(nullptr);
    }
    if (existing) button->setNeedsDisplay();
    // Callers must go on with the returned control: it is the one passed in if that was a button,
    // and a new one if it was not.
    return button;
}

// The element may be null. The cast then gives null, both texts stay unset and textOf turns them
// into null pointers for the button calls below.
pf::Ref<GXControl> dashedActionButton(GXControl* existing, const pf::Value& object, KRXFeedElement* element) {
    std::optional<std::string> title, subtitle;
    if (auto* button = dynamic_cast<KRXFeedActionButtonElement*>(element)) {
        title = button->title();
        subtitle = button->subtitle();
    }
    // A refresh ends inside this block and hands back the same button with new texts, asking for a
    // redraw because it may already be on screen.
    if (auto* button = dynamic_cast<GXButtonControl*>(existing)) {
        button->setNonAttributedTitle(textOf(title));
        button->setNonAttributedSubtitle(textOf(subtitle));
        button->setNeedsDisplay();
        return pf::Ref<GXControl>(button);
    }
    auto button = GXButtonControl::dashedActionButtonWithTitleSubtitleSelectable(textOf(title), textOf(subtitle), false);
    button->setObject(object);
    return button;
}

// The store catalog's controls, or a line saying why the page shows none.
KRXStoreFeedControlsInterface* storeControls(const std::string& type) {
    KRXStoreFeedControlsInterface* controls = KRXStoreFeedControlsInterface::shared();
    if (!controls) _KRXLog(4, kKRXFeedParserLog, "No store controls for %@", type);
    return controls;
}

// An unknown or missing format gives nullopt, which differs from "standard-def" and "SD": those
// are known formats with all four flags off. The flags build up, so "hd" keeps the first flag of
// "widescreen" and "SuperHD" keeps both flags of "hd". Spelling and case must match exactly.
std::optional<std::array<bool, 4>> videoFormat(const std::optional<std::string>& format) {
    if (format == "widescreen") return std::array<bool, 4>{true, false, false, false};
    if (format == "hd" || format == "HD") return std::array<bool, 4>{true, true, false, false};
    if (format == "standard-def" || format == "SD") return std::array<bool, 4>{false, false, false, false};
    if (format == "SuperHD") return std::array<bool, 4>{true, true, true, false};
    return std::nullopt;
}

// Accepts the hyphenated and the camel-case spelling; an unset format equals neither and gives
// false.
bool isDolbyDigital(const std::optional<std::string>& format) {
    return format == "dolby-digital" || format == "dolbyDigital";
}

// The type serves only the log line written when there are no store controls; the caller then gets
// null and the page has no badges.
pf::Ref<GXControl> mediaBadges(const std::string& type, const KRXStoreMediaBadges& badges) {
    KRXStoreFeedControlsInterface* controls = storeControls(type);
    return controls ? controls->mediaBadgesControl(badges) : nullptr;
}

// What a star rating reads, from either form of a page.
struct StarData {
    // On a scale of 0 to 100; it stays 0 when the page gives no rating.
    float percentage = 0;
    std::optional<std::string> label;
    // Picks which of the two star picture families is used. The dictionary form leaves it false.
    bool userSet = false;
    // Null keeps the colour of the theme's own text attributes.
    pf::Ref<PFColor> labelColor;
};

// Builds a clipped panel that takes no focus, with one picture for the whole row of stars and, if
// there is a label, the text after it. The picture must be added first for the label to follow it.
pf::Ref<GXControl> starRating(const StarData& data) {
    auto panel = pf::make<GXPanelControl>();
    panel->setAcceptsFocus(false);
    panel->setClipsToBounds(true);
    panel->setHorizontalSpacing(GXScaleWidthToScreen(-6));
    panel->setNonAxisAlignment(0.8f);
    // Half stars: 0 to 100 percent gives 0.0 to 5.0, halves rounded away from zero.
    const double stars = double(std::lround(data.percentage * 0.1)) * 0.5;
    // The name always carries one decimal. At 75 percent, 7.5 rounds to 8 and halves to 4.0,
    // giving "YT4.0_Scale"; 74 percent gives 7, then 3.5 and "YT3.5_Scale". A rating set by the
    // user takes the other prefix.
    const std::string name = pf::format(data.userSet ? "DZA%.1f_Scale" : "YT%.1f_Scale", stars);
    auto stripe = GXImageControl::imageControl();
    stripe->setImage(GXThemeInfo::sharedTheme()->starRatingImageForString(name));
    // The spoken label gets the rounded star count, so it agrees with the picture and not with the
    // raw percentage.
    stripe->setAccessibilityLabel(GXAccessibilityStarRatingString(float(stars)));
    panel->addSubview(stripe);
    if (data.label) {
        pf::Value attributes = GXThemeInfo::sharedTheme()->metadataNumReviewsAttributes();
        if (data.labelColor) attributes.setObjectForKey(pf::Value(data.labelColor), PFForegroundColorKey);
        auto label = GXTextControl::textControl();
        label->setTextWithAttributes(*data.label, attributes);
        panel->addSubview(label);
    }
    return panel;
}

// The favourites belong to the store, so only the store's own channel offers their controls; a
// partner channel's page gets none, with a line saying so.
bool onStoreChannel(const pf::Value& data) {
    // The current merchant may be null; the test below checks that before reading its identifier,
    // and having no merchant counts as not being on the store's channel.
    const pf::Ref<GXMerchant>& merchant = F::currentMerchant();
    if (merchant && merchant->identifier() == "lmrs") return true;
    _KRXLog(3, kKRXFeedParserLog, "Unsupported item type for this merchant data:%@", data.description());
    return false;
}

}  // namespace

pf::Ref<GXControl> F::_actionButton(KRXFeedElement& element) { return actionButton(nullptr, buttonData(element)); }
pf::Ref<GXControl> F::_actionButton(const pf::Value& dictionary) {
    return actionButton(nullptr, buttonData(dictionary));
}
// The result can be a different control from the one passed in, so the caller has to use what
// comes back.
pf::Ref<GXControl> F::_actionButtonUpdate(GXControl& control, KRXFeedElement& element) {
    return actionButton(&control, buttonData(element));
}
pf::Ref<GXControl> F::_actionButtonUpdate(GXControl& control, const pf::Value& dictionary) {
    return actionButton(&control, buttonData(dictionary));
}

pf::Ref<GXControl> F::_dashedActionButton(KRXFeedElement& element) {
    return dashedActionButton(nullptr, pf::Value(pf::Ref<pf::Object>(&element)), &element);
}
pf::Ref<GXControl> F::_dashedActionButton(const pf::Value& dictionary) {
    return dashedActionButton(nullptr, dictionary, nullptr);
}
pf::Ref<GXControl> F::_dashedActionButtonUpdate(GXControl& control, KRXFeedElement& element) {
    return dashedActionButton(&control, pf::Value(pf::Ref<pf::Object>(&element)), &element);
}
pf::Ref<GXControl> F::_dashedActionButtonUpdate(GXControl& control, const pf::Value& dictionary) {
    return dashedActionButton(&control, dictionary, nullptr);
}

// The button belongs to the store's favourites, so only the store's own channel offers it.
pf::Ref<GXControl> F::_addToFavoritesActionButton(KRXFeedElement& element) {
    _KRXLog(3, kKRXFeedParserLog, "Unsupported item type for this merchant data:%@", element.description());
    return nullptr;
}
pf::Ref<GXControl> F::_addToFavoritesActionButton(const pf::Value& dictionary) {
    const pf::Ref<GXMerchant>& merchant = currentMerchant();
    if (!onStoreChannel(dictionary)) return nullptr;
    KRXFavoriteButtonMakerInterface* maker = KRXFavoriteButtonMakerInterface::shared();
    if (!maker) {
        _KRXLog(4, kKRXFeedParserLog, "No favourite button maker for %@", dictionary["type"].stringValue());
        return nullptr;
    }
    // The merchant cannot be null at this point, since onStoreChannel has already turned away a
    // page without one.
    return maker->addToFavoritesButton(merchant, dictionary["favorite"]);
}

// The row toggles a store favourite, which only the store's dictionary pages name (by the
// "item-id" of the row's "favorite" dictionary).
pf::Ref<GXControl> F::_addToFavoritesMenuItem(KRXFeedElement& element) {
    _KRXLog(3, kKRXFeedParserLog, "Unsupported item type for this merchant data:%@", element.description());
    return nullptr;
}
pf::Ref<GXControl> F::_addToFavoritesMenuItem(const pf::Value& dictionary) {
    if (!onStoreChannel(dictionary)) return nullptr;
    KRXFavoriteButtonMakerInterface* maker = KRXFavoriteButtonMakerInterface::shared();
    if (!maker) {
        _KRXLog(4, kKRXFeedParserLog, "No favourite row maker for %@", dictionary["type"].stringValue());
        return nullptr;
    }
    return maker->addToFavoritesMenuItem(dictionary["favorite"]);
}

// An element of another class still goes through with default badge values, so the store controls
// decide what is made of them.
pf::Ref<GXControl> F::_mediaBadges(KRXFeedElement& element) {
    KRXStoreMediaBadges badges;
    if (auto* strip = dynamic_cast<KRXFeedMediaBadgesElement*>(&element)) {
        badges.color = strip->color();
        badges.videoFormat = videoFormat(strip->videoFormat());
        badges.dolbyDigital = isDolbyDigital(strip->audioFormat());
        badges.closedCaption = strip->closedCaption();
        // Pictures are keyed by their insert index written as decimal text, so index 2 becomes
        // "2". If two badges name the same index, the later one replaces the earlier.
        pf::Value additional = pf::Value::dictionary();
        if (strip->urlBadges()) {
            for (const auto& badge : *strip->urlBadges()) {
                auto* image = dynamic_cast<KRXFeedAdditionalMediaBadgeElement*>(badge.get());
                // Entries of another class are passed over here, and those without a URL or a
                // picture are left out below; the remaining badges still appear.
                if (!image) continue;
                std::optional<pf::URL> url = image->urlAsURL();
                pf::Ref<KRXImage> picture = url ? KRXImage::imageWithURL(*url) : nullptr;
                if (picture)
                    additional.setObjectForKey(pf::Value(pf::Ref<pf::Object>(picture)),
                                               pf::format("%d", image->insertIndex()));
            }
        }
        badges.additionalBadges = additional;
    }
    return mediaBadges(element.type(), badges);
}
// The dictionary form fills in the formats and captions but neither a colour nor additional
// badges, so those keep their defaults.
pf::Ref<GXControl> F::_mediaBadges(const pf::Value& dictionary) {
    KRXStoreMediaBadges badges;
    badges.videoFormat = videoFormat(KRXFeedStringForKey(dictionary, "video-format"));
    badges.dolbyDigital = isDolbyDigital(KRXFeedStringForKey(dictionary, "audio-format"));
    badges.closedCaption = dictionary["closed-caption"].boolValue();
    return mediaBadges(dictionary["type"].stringValue(), badges);
}

// An element that is not a star rating ends up as 0 percent without a label, which draws
// "YT0.0_Scale".
pf::Ref<GXControl> F::_starRating(KRXFeedElement& element) {
    StarData data;
    if (auto* rating = dynamic_cast<KRXFeedStarRatingElement*>(&element)) {
        data.percentage = rating->ratingPercentage();
        data.label = rating->rightLabel();
        data.userSet = rating->hasUserSetRating();
        data.labelColor = rating->labelColor();
    }
    return starRating(data);
}
pf::Ref<GXControl> F::_starRating(const pf::Value& dictionary) {
    StarData data;
    const pf::Value& percentage = dictionary["percentage-rating"];
    // Pages may write the rating as a text or as a number. A text is parsed from its start, so
    // "80" gives 80, and one with no leading number gives 0.
    data.percentage = percentage.isString() ? std::strtof(percentage.stringValue().c_str(), nullptr)
                                            : float(percentage.doubleValue());
    data.label = KRXFeedStringForKey(dictionary, "right-label");
    return starRating(data);
}

pf::Ref<GXControl> F::_rottenTomatoesRating(KRXFeedElement& element) {
    KRXStoreFeedControlsInterface* controls = storeControls(element.type());
    return controls ? controls->criticsRatingForElement(element) : nullptr;
}
pf::Ref<GXControl> F::_rottenTomatoesRating(const pf::Value& dictionary) {
    KRXStoreFeedControlsInterface* controls = storeControls(dictionary["type"].stringValue());
    return controls ? controls->criticsRatingForDictionary(dictionary) : nullptr;
}

// The container takes the bar as its content and is what the page receives. An element of another
// class gives null without a log line.
pf::Ref<GXControl> F::_progressBar(KRXFeedElement& element) {
    auto* progress = dynamic_cast<KRXFeedProgressBarElement*>(&element);
    if (!progress) return nullptr;
    auto bar = pf::make<KRXProgressBarView>(true);
    bar->setPercentage(float(progress->percentage()));
    auto container = pf::make<KRXProgressBarContainerControl>();
    container->setProgressBar(bar);
    return container;
}
pf::Ref<GXControl> F::_progressBar(const pf::Value&) { return nullptr; }
