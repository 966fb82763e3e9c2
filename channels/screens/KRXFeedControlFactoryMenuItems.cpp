// The makers of menu rows: one common maker fills a GXMenuItem from a row element or a page
// dictionary, each row type adds its decorations, and a finishing step attaches a video-cache
// monitor to rows whose dictionary asks for one. The combo row has a control of its own.

#include "channels/pages/KRXFeedComboMenuItemLayerElement.h"
#include "channels/pages/KRXFeedMenuItemElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedMakerValues.h"
#include "channels/screens/KRXFeedVideoCacheMonitor.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/controls/GXLikesBadgeMakerInterface.h"
#include "ui/core/foundation/CollectionGXAdditions.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "media/images/GXImageProxy.h"
#include "media/images/GXURLImageProxy.h"
#include "ui/lists/GXComboMenuItemLayer.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXTintFilter.h"

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using F = KRXFeedControlFactory;

// What a row reads, from either form of a page.
struct MenuData {
    // The page's own value, kept whole: a new row carries it as its object, and finalizeMenuItem
    // reads the video asset IDs out of it.
    pf::Value object;
    KRXFeedMenuItemElement* element = nullptr;  // null for a dictionary
    std::optional<std::string> label, label2, rightLabel;
    // A null spec means the page names no picture. The specs stay unloaded here; fillMenuItem
    // turns them into a proxy and an image.
    pf::Value imageSpec, defaultImageSpec;
    std::vector<std::string> accessories;
    // Counts from 1. Zero or less means the row shows no number.
    int64_t ordinal = 0;
    // How many digits the longest number in the list has, or 0 when the page does not say.
    // fillMenuItem derives the largest number from it.
    int64_t maxOrdinalDigits = 0;
    // Whole percent, so 40 becomes a progress of 0.4. A dictionary does not fill it, so a progress
    // bar named by a dictionary starts at 0.
    int64_t progressPercentage = 0;

    // Tests what the page asks for, not what could be loaded. A row whose page names a default
    // image that yields no picture therefore gets no theme placeholder in makeRow.
    bool hasDefaultImage() const { return !defaultImageSpec.isNull(); }
};




// Gives nothing for an element of another type. makeRow answers that with a null control, and
// updateRow with the control it was given, unchanged.
std::optional<MenuData> menuData(KRXFeedElement& element) {
    auto* row = dynamic_cast<KRXFeedMenuItemElement*>(&element);
    if (!row) return std::nullopt;
    MenuData data;
    // The element goes in twice: wrapped as the row's object, and as a typed pointer for what
    // dictionaries do not offer here, such as dimming and label colours.
    data.object = pf::Value(pf::Ref<pf::Object>(row));
    data.element = row;
    data.label = row->label();
    data.label2 = row->label2();
    data.rightLabel = row->rightLabel();
    data.imageSpec = KRXFeedImageURLSpec(row->image());
    data.defaultImageSpec = KRXFeedImageURLSpec(row->defaultImage());
    data.accessories = row->accessories();
    data.ordinal = row->ordinal();
    data.maxOrdinalDigits = row->maxOrdinalDigits();
    data.progressPercentage = row->progressPercentage();
    return data;
}

// Reads the same fields under hyphenated keys. The element pointer stays null, and the later steps
// use that to skip dimming, colours and tinting.
std::optional<MenuData> menuData(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return std::nullopt;
    MenuData data;
    data.object = dictionary;
    data.label = KRXFeedStringForKey(dictionary, "label");
    data.label2 = KRXFeedStringForKey(dictionary, "label2");
    data.rightLabel = KRXFeedStringForKey(dictionary, "right-label");
    data.imageSpec = dictionary["image"];
    data.defaultImageSpec = dictionary["default-image"];
    // Entries that are not strings are passed over, so one odd entry does not cost the row its
    // other accessories.
    for (const pf::Value& name : dictionary["accessories"].arrayValue())
        if (name.isString()) data.accessories.push_back(name.stringValue());
    data.ordinal = KRXFeedIntegerForKey(dictionary, "ordinal");
    data.maxOrdinalDigits = KRXFeedIntegerForKey(dictionary, "max-ordinal-digits");
    return data;
}

// The accessory a page names, or 0 for a name the rows do not know.
int32_t accessoryCode(const std::string& name) {
    // Several accessories are listed under two spellings, hyphenated and camel case, which share
    // one code. A new spelling needs a line of its own, because the search compares whole names,
    // case included.
    static const std::pair<const char*, int32_t> codes[] = {
        {"arrow", kGXMenuItemAccessoryMenuArrow},
        {"shuffle", kGXMenuItemAccessoryShuffle},
        {"refresh", kGXMenuItemAccessoryRefresh},
        {"paired", kGXMenuItemAccessorySyncLink},
        {"lock", kGXMenuItemAccessoryLock},
        {"spinner", kGXMenuItemAccessorySpinner},
        {"progressBar", kGXMenuItemAccessoryProgressBar},
        {"download", kGXMenuItemAccessoryDownload},
        {"music-video", kGXMenuItemAccessoryVideo},
        {"musicVideo", kGXMenuItemAccessoryVideo},
        {"unplayed-dot", kGXMenuItemAccessoryUnplayedDot},
        {"unplayedDot", kGXMenuItemAccessoryUnplayedDot},
        {"partially-played-dot", kGXMenuItemAccessoryPartiallyPlayedDot},
        {"partiallyPlayedDot", kGXMenuItemAccessoryPartiallyPlayedDot},
        {"check-mark", kGXMenuItemAccessoryCheckMark},
        {"checkMark", kGXMenuItemAccessoryCheckMark},
        {"rightCheckMark", kGXMenuItemAccessoryRightCheckMark},
        {"cloud", kGXMenuItemAccessoryCloud},
        {"HD", kGXMenuItemAccessoryHD},
        {"speaker", kGXMenuItemAccessoryNowPlaying},
    };
    for (const auto& [accessory, code] : codes)
        if (name == accessory) return code;
    return 0;
}

// Decides by the template of the page being built, not by the row's own data, so the same row data
// can come out centred on one page and not on another. With no template the texts are not centred.
bool centresTexts(const std::optional<std::string>& templateName) {
    if (!templateName) return false;
    const std::string& name = *templateName;
    return name == "shelf-list" || name == "shelfList" || name == "optionDialog" || name == "relatedPlayback";
}

// The common maker: a new row (none given) or the given one refreshed from the data.
pf::Ref<GXMenuItem> fillMenuItem(pf::Ref<GXMenuItem> row, const MenuData& data) {
    // Noted before the row is made, because from then on the pointer is set in both cases and can
    // no longer tell a refresh from a new row.
    const bool updating = bool(row);
    if (!row) {
        row = GXMenuItem::control();
        // Given to new rows only. A refreshed row keeps the object it was made with, while its
        // texts, picture and accessories come from the new data.
        row->setObject(data.object);
    }
    // The proxy is made anew on each fill, from the spec alone; a null spec must not reach the
    // image makers, here or for the default image.
    pf::Ref<GXURLImageProxy> proxy = data.imageSpec.isNull() ? nullptr : imageProxyForImageSpec(data.imageSpec);
    pf::Ref<KRXImage> defaultImage = data.hasDefaultImage() ? imageForImageSpec(data.defaultImageSpec, true) : nullptr;

    // The plain and the centred setters are alternatives: each fill calls one pair or the other,
    // for both lines. Absent labels are passed on too, so a refresh tells the row about a text
    // that is gone.
    if (centresTexts(F::currentTemplateName())) {
        row->setTextWithAttributes(data.label, row->centeredTextAttributes());
        row->setDetailedTextWithAttributes(data.label2, GXMenuItem::centeredDetailedTextAttributes());
    } else {
        row->setText(data.label);
        row->setDetailedText(data.label2);
    }
    row->setRightJustifiedText(data.rightLabel);

    // Called even without a proxy, so a refresh from data without a picture hands the row null
    // instead of leaving the earlier picture in place.
    row->setImageProxyShouldCropAndFill(proxy ? pf::IRef<GXImageProxy>(proxy) : nullptr, false);
    // Unlike the proxy, the default image is touched only when one was loaded; otherwise a
    // refreshed row keeps its earlier one. The aspect ratio follows the default image, so the two
    // are set together.
    if (defaultImage) {
        row->setDefaultImage(defaultImage);
        row->setImageAspectRatio(float(defaultImage->aspectRatio()));
    }

    // The row is told the largest number of its list as well as its own. Without a digit count its
    // own number stands in: ordinal 7 gives a largest of 7.
    if (data.ordinal > 0) {
        int64_t largest = data.ordinal;
        if (data.maxOrdinalDigits >= 1) {
            largest = 1;
            // Builds the largest number with that many digits: 3 digits go 1, 10, 100, 1000, and
            // less one give 999. The bound on the product ends the loop early for big counts, so
            // it cannot overflow 64 bits: 10 digits or more all give 9999999999.
            for (int64_t digit = 0; digit < data.maxOrdinalDigits && largest < std::numeric_limits<int32_t>::max();
                 ++digit)
                largest *= 10;
            largest -= 1;
        }
        row->setForceOrdinalLayoutOrdinalLargestOrdinal(true, data.ordinal, largest);
    }

    // Accessories are added one by one below, so a refreshed row must first lose the old ones;
    // otherwise those the page dropped would remain.
    row->removeAllAccessories();
    for (const std::string& name : data.accessories) {
        int32_t code = accessoryCode(name);
        if (!code) continue;
        row->addAccessoryOfType(code);
        // The progress is set once its bar has been added. The percentage becomes a fraction, 25
        // giving 0.25, and the false keeps the bar in place at completion.
        if (code == kGXMenuItemAccessoryProgressBar)
            row->setProgressRemoveOnCompletion(float(data.progressPercentage) / 100.0f, false);
    }

    // A refreshed row may be the focused one, so accessibility is told that its content changed. A
    // new row cannot have been focused yet and posts nothing.
    if (updating) GXAXPostFocusContextChange(row.get());
    return row;
}

// Rows whose dictionary names the videos they stand for follow the video cache.
void finalizeMenuItem(GXMenuItem& row, const MenuData& data) {
    // Rows from elements get no monitor. makeRow is the sole caller, so a refresh does not attach
    // a second monitor to the same row.
    if (data.element) return;
    auto monitor =
        KRXFeedVideoCacheMonitor::initWithMenuItemAssetIDs(&row, KRXFeedVideoCacheMonitor::assetIDsOfDictionary(data.object));
    if (monitor) monitor->attachToControl();
}

// Asks the row and not the page data, so it is meaningful only after fillMenuItem has handed over
// the picture.
bool hasImage(const GXMenuItem& row) { return row.imageProxy() || row.imageControl(); }

void applyDimming(GXMenuItem& row, const MenuData& data) {
    // Only ever switches dimming on, which is enough because it runs on freshly made rows alone.
    if (data.element && data.element->dimmed()) row.setDimmed(true);
}

// The theme's attributes with the text colour replaced.
pf::Value attributesWithColor(const pf::Value& attributes, const pf::Ref<PFColor>& color) {
    // The entries the theme set for other keys, such as the font, carry over; the one replaced is
    // the foreground colour.
    return dictionaryByReplacingEntriesFromDictionary(
        attributes, pf::Value::dictionary({{PFForegroundColorKey, pf::Value(pf::Ref<pf::Object>(color))}}));
}

// The two-line rows' colours: the right text and the second line in the page's colours.
void applyTwoLineColors(GXMenuItem& row, const MenuData& data) {
    // Runs after fillMenuItem and sets the texts a second time, now with attributes. A text is
    // redone only if the page gives both the text and its colour; the rest stay as fillMenuItem
    // left them.
    if (!data.element) return;
    auto theme = GXThemeInfo::sharedTheme();
    if (pf::Ref<PFColor> color = data.element->labelColor(); color && data.rightLabel)
        row.setRightJustifiedTextWithAttributes(data.rightLabel,
                                                attributesWithColor(theme->menuItemRightTextAttributes(), color));
    if (pf::Ref<PFColor> color = data.element->labelColor2(); color && data.label2)
        row.setDetailedTextWithAttributes(data.label2, attributesWithColor(theme->menuItemDetailedTextAttributes(), color));
}

// Sets image and aspect ratio together, as fillMenuItem does. A null image changes neither, so a
// theme without the placeholder leaves the row as it is.
void useDefaultImage(GXMenuItem& row, const pf::Ref<KRXImage>& image) {
    if (!image) return;
    row.setDefaultImage(image);
    row.setImageAspectRatio(float(image->aspectRatio()));
}

// Picks the decorations in makeRow. Search-term rows have no kind of their own and are made as
// OneLine.
enum class Row { Button, OneLine, TwoLine, TwoLineEnhanced, Poster };

// The order matters: fillMenuItem sets the common content, the kind then overrides parts of it,
// and the monitor is attached to the finished row.
pf::Ref<GXControl> makeRow(Row kind, const std::optional<MenuData>& data) {
    if (!data) return nullptr;
    pf::Ref<GXMenuItem> row = fillMenuItem(nullptr, *data);
    auto theme = GXThemeInfo::sharedTheme();
    switch (kind) {
    case Row::Button:
        break;
    case Row::OneLine:
        // The dots can trail an image only where the row has one, hence the test; the enhanced and
        // poster kinds below always reserve an image and skip it.
        if (hasImage(*row)) row->setDotsTrailImage(true);
        applyDimming(*row, *data);
        // One-line rows apply the page's colour as a tint filter on the row, where the two-line
        // kinds recolour single texts.
        if (data->element)
            if (pf::Ref<PFColor> color = data->element->labelColor()) GXSetTintFilter(*row, color.get());
        break;
    case Row::TwoLine:
        applyDimming(*row, *data);
        applyTwoLineColors(*row, *data);
        // The placeholder stands in while the row's picture loads, so a row without any picture
        // does not get one. It comes without an aspect ratio, unlike the placeholders set through
        // useDefaultImage.
        if (hasImage(*row)) {
            row->setDotsTrailImage(true);
            if (!data->hasDefaultImage()) row->setDefaultImage(theme->tvShowPlaceholderImage());
        }
        break;
    case Row::TwoLineEnhanced:
        applyDimming(*row, *data);
        applyTwoLineColors(*row, *data);
        // Set whether or not the page names a picture, so a row of this kind without one still
        // shows the placeholder.
        if (!data->hasDefaultImage()) useDefaultImage(*row, theme->tvShowPlaceholderImageForMenuItem());
        // The sizes are layout units scaled to the screen. A height of 82 around an image of 74
        // leaves 8 units to share above and below; change one with the other in mind.
        row->setForcedContentHeight(GXScaleHeightToScreen(82));
        row->setImageHeight(GXScaleHeightToScreen(74));
        row->setImageInset(GXScaleWidthToScreen(3));
        row->setRightMargin(GXScaleWidthToScreen(12));
        row->setForceCenteredIconLayout(true);
        row->setBackgroundColor(PFColor::colorWithRGBA(0.05, 0.05, 0.05, 1.0));
        // Replaces the title fillMenuItem set, and with it the centred attributes a centring
        // template would have given.
        row->setTextWithAttributes(data->label, theme->menuItemBoldTextAttributes());
        row->setDotsTrailImage(true);
        break;
    case Row::Poster:
        applyDimming(*row, *data);
        if (!data->hasDefaultImage()) useDefaultImage(*row, theme->storeRentalPlaceholderImage());
        row->setDotsTrailImage(true);
        break;
    }
    finalizeMenuItem(*row, *data);
    return row;
}

// One updater serves all the row kinds and does not know which one made the row, so it refreshes
// the common content only: kind sizes, colours and dimming are not applied again. A control that
// is no menu row, or data of the wrong form, leaves the control untouched.
pf::Ref<GXControl> updateRow(GXControl& control, const std::optional<MenuData>& data) {
    auto* row = dynamic_cast<GXMenuItem*>(&control);
    if (!row || !data) return pf::Ref<GXControl>(&control);
    return fillMenuItem(pf::Ref<GXMenuItem>(row), *data);
}

// Absent counts of a row element read as the largest 32-bit number.
constexpr int32_t kAbsentCount = std::numeric_limits<int32_t>::max();

}  // namespace

pf::Ref<GXControl> F::_menuItemUpdate(GXControl& control, KRXFeedElement& element) {
    return updateRow(control, menuData(element));
}
pf::Ref<GXControl> F::_menuItemUpdate(GXControl& control, const pf::Value& dictionary) {
    return updateRow(control, menuData(dictionary));
}

pf::Ref<GXControl> F::_menuItemButton(KRXFeedElement& element) { return makeRow(Row::Button, menuData(element)); }
pf::Ref<GXControl> F::_menuItemButton(const pf::Value& dictionary) {
    return makeRow(Row::Button, menuData(dictionary));
}
pf::Ref<GXControl> F::_oneLineMenuItem(KRXFeedElement& element) { return makeRow(Row::OneLine, menuData(element)); }
pf::Ref<GXControl> F::_oneLineMenuItem(const pf::Value& dictionary) {
    return makeRow(Row::OneLine, menuData(dictionary));
}
pf::Ref<GXControl> F::_searchTermMenuItem(KRXFeedElement& element) {
    return makeRow(Row::OneLine, menuData(element));
}
pf::Ref<GXControl> F::_searchTermMenuItem(const pf::Value& dictionary) {
    return makeRow(Row::OneLine, menuData(dictionary));
}
pf::Ref<GXControl> F::_twoLineMenuItem(KRXFeedElement& element) { return makeRow(Row::TwoLine, menuData(element)); }
pf::Ref<GXControl> F::_twoLineMenuItem(const pf::Value& dictionary) {
    return makeRow(Row::TwoLine, menuData(dictionary));
}
pf::Ref<GXControl> F::_twoLineEnhancedMenuItem(KRXFeedElement& element) {
    return makeRow(Row::TwoLineEnhanced, menuData(element));
}
pf::Ref<GXControl> F::_twoLineEnhancedMenuItem(const pf::Value& dictionary) {
    return makeRow(Row::TwoLineEnhanced, menuData(dictionary));
}
pf::Ref<GXControl> F::_posterMenuItem(KRXFeedElement& element) { return makeRow(Row::Poster, menuData(element)); }
pf::Ref<GXControl> F::_posterMenuItem(const pf::Value& dictionary) {
    return makeRow(Row::Poster, menuData(dictionary));
}

// The rich row: title, subtitle, two bottom texts, a thumbnail and, when the page gives both
// counts, a likes badge.
pf::Ref<GXControl> F::_comboMenuItem(KRXFeedElement& element) {
    auto row = pf::make<GXComboMenuItemLayer>();
    auto* combo = dynamic_cast<KRXFeedComboMenuItemLayerElement*>(&element);
    // An element of another type still yields a row, an empty one, where the other row makers
    // answer null.
    if (!combo) return row;
    row->setTitle(combo->label());
    row->setSubtitle(combo->label2());
    row->setLeftText(combo->bottomLeftLabel());
    row->setMiddleText(combo->bottomCenterLabel());
    pf::Value url = KRXFeedImageURLSpec(combo->image());
    pf::Ref<GXURLImageProxy> proxy = url.isNull() ? nullptr : imageProxyForImageSpec(url);
    row->setThumbnailImageProxy(proxy ? pf::IRef<GXImageProxy>(proxy) : nullptr);
    // Passes false as well as true, so the combo row follows the element in both directions.
    row->setDimmed(combo->dimmed());
    // One count alone is not enough for a badge, while a count of 0 is a real count and does show.
    // No badge is made either when no badge maker is present. The last argument is the alpha of
    // the badge's image.
    if (combo->likeCount() != kAbsentCount && combo->dislikeCount() != kAbsentCount)
        if (GXLikesBadgeMakerInterface* maker = GXLikesBadgeMakerInterface::shared())
            row->setBottomRightControl(maker->badgeWithLikesTextAttributesImageAlpha(
                combo->likeCount(), combo->dislikeCount(), GXThemeInfo::sharedTheme()->likesBadgeTextAttributes(),
                0.35f));
    return row;
}

// A page dictionary gives an empty combo row.
pf::Ref<GXControl> F::_comboMenuItem(const pf::Value&) { return pf::make<GXComboMenuItemLayer>(); }
