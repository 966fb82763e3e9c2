// The preview makers of list-with-preview screens (cover art that parades or cross-fades, one
// image, a keyed metadata block, a long description) and the text-detail blocks of item pages.

#include "channels/pages/KRXFeedBadgeLabelElement.h"
#include "channels/pages/KRXFeedImageArrayPreviewElement.h"
#include "channels/pages/KRXFeedImagePreviewElement.h"
#include "channels/pages/KRXFeedKeyedPreviewElement.h"
#include "channels/pages/KRXFeedLongDescriptionPreviewElement.h"
#include "channels/pages/KRXFeedMediaBadgesElement.h"
#include "channels/pages/KRXFeedStarRatingElement.h"
#include "channels/pages/KRXFeedTextDetailColumnElement.h"
#include "channels/pages/KRXFeedTextDetailElement.h"
#include "channels/screens/GXTitledTextControl.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedMakerValues.h"
#include "channels/screens/KRXFeedPreviewShuffle.h"
#include "channels/screens/KRXFeedTextSectionElement.h"
#include "channels/screens/KRXStoreFeedControlsInterface.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "media/images/GXURLImageProxy.h"
#include "media/model/GXMediaType.h"
#include "merchants/GXMerchant.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMediaParadeControl.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/controls/GXTextColumnControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXTextFooterControl.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMetadataLongDescriptionControl.h"
#include "ui/lists/GXMetadataLongDescriptionPreviewControl.h"
#include "ui/lists/GXMetadataPreviewControl.h"
#include "ui/widgets/KRXImagePreviewView.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

// Turns the preview and text-detail parts of a page into controls, reading either an XML element
// or a dictionary. The makers for keyed and long-description previews first copy either form into
// a plain struct, and one shared builder then fills the control from it, so both forms follow the
// same display rules. Parades and cross-fades are built by making an empty control and passing it
// to the matching update method, which can also refill an existing control. Input of the wrong
// kind ends in a null result, an untouched control or an empty image list, depending on the maker.
// Random image order comes from one engine shared by the parade fillers.
std::mt19937& KRXFeedPreviewShuffleEngine() {
    // The engine is seeded once, on the first call, and later calls continue the same sequence.
    // Seeding on each call would throw that state away every time.
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

namespace {

using F = KRXFeedControlFactory;
using Proxies = std::vector<pf::IRef<GXImageProxy>>;

// Images that yield no proxy are dropped, so the result can be shorter than the element's list, or
// empty, but never holds a null entry from here. The remaining proxies keep the page's order.
Proxies proxiesOf(const KRXFeedImageArrayPreviewElement& element) {
    Proxies proxies;
    for (const auto& image : element.images())
        if (auto proxy = imageProxyForImageSpec(KRXFeedImageURLSpec(image))) proxies.emplace_back(proxy);
    return proxies;
}

// The store catalog's cover art of the item; none without the catalog.
Proxies coverArtOf(const pf::Value& dictionary) {
    KRXStoreFeedControlsInterface* store = KRXStoreFeedControlsInterface::shared();
    return store ? store->coverArtForItem(dictionary) : Proxies();
}

void shuffle(Proxies& proxies) { std::shuffle(proxies.begin(), proxies.end(), KRXFeedPreviewShuffleEngine()); }

// Sets the label only when the element has one; otherwise the control keeps whatever label it
// already had, which matters when an existing control is being refilled.
void labelFromElement(GXControl& control, const KRXFeedElement& element) {
    if (element.accessibilityLabel()) control.setAccessibilityLabel(*element.accessibilityLabel());
}

// Fills a parade from an element's own images. If either the control or the element is of another
// kind, the control is handed back unchanged, so a caller gets a non-null result but cannot tell
// from it whether anything was filled.
pf::Ref<GXControl> fillParade(GXControl& control, KRXFeedElement& element) {
    auto* parade = dynamic_cast<GXMediaParadeControl*>(&control);
    auto* images = dynamic_cast<KRXFeedImageArrayPreviewElement*>(&element);
    if (!parade || !images) return pf::Ref<GXControl>(&control);
    Proxies proxies = proxiesOf(*images);
    // Shuffling works in place and has to come before the list is moved into the parade below;
    // after that move the local list must not be relied on.
    if (images->shuffle()) shuffle(proxies);
    parade->setSerializeArtwork(images->inOrder());
    parade->setImageProxies(std::move(proxies));
    labelFromElement(*parade, element);
    return pf::Ref<GXControl>(parade);
}

// The dictionary form takes its art from the store catalog instead of a list in the page. With no
// catalog the list is empty, and the parade is still filled and returned.
pf::Ref<GXControl> fillParade(GXControl& control, const pf::Value& dictionary) {
    auto* parade = dynamic_cast<GXMediaParadeControl*>(&control);
    if (!parade) return pf::Ref<GXControl>(&control);
    Proxies proxies = coverArtOf(dictionary);
    if (dictionary["shuffle"].boolValue()) shuffle(proxies);
    parade->setSerializeArtwork(dictionary["in-order"].boolValue());
    parade->setImageProxies(std::move(proxies));
    return pf::Ref<GXControl>(parade);
}

// Shared by both page forms. The element is passed only for its accessibility label and is null
// for dictionaries, hence the check before it is dereferenced.
pf::Ref<GXControl> fillCrossFade(GXControl& control, Proxies proxies, const KRXFeedElement* element) {
    auto* preview = dynamic_cast<GXCoverArtPreviewControl*>(&control);
    if (!preview) return pf::Ref<GXControl>(&control);
    preview->setMissingAssetType(nullptr);
    preview->setImageProxiesImmedateLoad(std::move(proxies), false);
    if (element) labelFromElement(*preview, *element);
    return pf::Ref<GXControl>(preview);
}

// An element of another kind gives an empty list rather than a failure, so the cross-fade is still
// updated, with no images. The parade filler differs: it leaves its control alone in that case.
Proxies proxiesOfElement(KRXFeedElement& element) {
    auto* images = dynamic_cast<KRXFeedImageArrayPreviewElement*>(&element);
    return images ? proxiesOf(*images) : Proxies();
}

pf::Value strings(const std::vector<std::string>& texts) {
    pf::Value array = pf::Value::array();
    for (const auto& text : texts) array.append(pf::Value(text));
    return array;
}

// What a keyed preview shows, from either form of a page.
struct KeyedData {
    // Parallel arrays: the label at an index belongs to the value at the same index, so both must
    // have the same count.
    pf::Value values, labels;
    pf::IRef<GXImageProxy> image;
    std::optional<std::string> title, rightTitle, summary, footnote, rating, accessibilityLabel;
    // Likes first, dislikes second. The pair is set only when both counts are known, so one count
    // is never shown without the other.
    std::optional<std::pair<int32_t, int32_t>> likes;
};

// Builds the control from data already gathered from either form. The description argument is used
// only in the log message, to identify the page part that was refused.
pf::Ref<GXControl> keyedPreview(const KeyedData& data, const pf::Value& description) {
    // A mismatch would pair values with the wrong labels, so the whole preview is refused: three
    // values with two labels give null. Two empty arrays match, and the preview is built without
    // metadata rows.
    if (data.values.count() != data.labels.count()) {
        _KRXLog(3, kKRXFeedParserLog, "Expected matching text and labels count for preview:%@", description);
        return nullptr;
    }
    auto preview = pf::make<GXMetadataPreviewControl>();
    preview->setImageProxy(data.image);
    preview->setShowsMetadataImmediately(true);
    GXMetadataControl* metadata = preview->metadataControl();
    // Missing texts are passed on as empty strings, so each of these setters is called whether or
    // not the page supplied the text.
    metadata->setTitle(data.title.value_or(""));
    metadata->setRightJustifiedTitle(data.rightTitle.value_or(""));
    metadata->setSummary(data.summary.value_or(""));
    metadata->setMetadataWithLabels(data.values, data.labels);
    metadata->setCopyright(data.footnote.value_or(""));
    metadata->setRating(data.rating.value_or(""));
    metadata->setAlignment(1);
    if (data.likes) metadata->setNumberOfLikesNumberOfDislikes(data.likes->first, data.likes->second);
    if (data.accessibilityLabel) preview->setAccessibilityLabel(*data.accessibilityLabel);
    return preview;
}

// The rating is nested one level down: the text is read from the "label" key inside the "rating"
// value, not from "rating" itself.
std::optional<std::string> ratingLabel(const pf::Value& dictionary) {
    return KRXFeedStringForKey(dictionary["rating"], "label");
}

// What a long-description preview shows, from either form of a page.
struct LongDescriptionData {
    pf::IRef<GXImageProxy> image;
    std::optional<std::string> title, summary, footnote, rating, label, accessibilityLabel;
    // Order carries the meaning here: the builder assigns these texts to fields by position, not
    // by name.
    std::vector<std::string> strings;
    // Both are optional, and the builder skips the setter for one that is null.
    pf::Ref<GXControl> formatControl, userRatingControl;
    pf::Ref<PFColor> titleColor, bodyColor;
};

constexpr const char* kLongDescriptionType = "long-description-preview";

// Builds the long-description control from either form's data. Absent texts become empty strings,
// while colors are passed on even when null, as they are for dictionary pages.
pf::Ref<GXControl> longDescriptionPreview(const LongDescriptionData& data) {
    auto preview = pf::make<GXMetadataLongDescriptionPreviewControl>();
    preview->setImageProxy(data.image);
    preview->setShowsMetadataImmediately(true);
    GXMetadataLongDescriptionControl* metadata = preview->metadataControl();
    metadata->setTitleColor(data.titleColor);
    metadata->setBodyColor(data.bodyColor);
    metadata->setTitle(data.title.value_or(""));
    metadata->setSummary(data.summary.value_or(""));
    metadata->setCopyright(data.footnote.value_or(""));
    metadata->setLabel(data.label.value_or(""));
    using Setter = void (GXMetadataLongDescriptionControl::*)(const std::string&);
    // This table's order is the contract with the pages, so reordering it would move texts into
    // other fields. Given three strings, the first becomes the label subtext, the second the price
    // and the third the release date; the length and studio setters are then not called.
    const Setter byPosition[] = {&GXMetadataLongDescriptionControl::setLabelSubtext,
                                 &GXMetadataLongDescriptionControl::setPrice,
                                 &GXMetadataLongDescriptionControl::setReleaseDate,
                                 &GXMetadataLongDescriptionControl::setLength,
                                 &GXMetadataLongDescriptionControl::setStudioName};
    // Advances by one for each string used, including an empty one, so an empty string still takes
    // up its position. Once it reaches the end of the table, further strings are only logged.
    const Setter* setter = std::begin(byPosition);
    for (const std::string& text : data.strings) {
        if (setter != std::end(byPosition))
            (metadata->**setter++)(text);
        else
            _KRXLog(3, kKRXFeedParserLog, "More than 4 strings in the long description preview: %@",
                    kLongDescriptionType);
    }
    if (data.formatControl) metadata->setFormatControl(data.formatControl);
    if (data.userRatingControl) metadata->setUserRatingControl(data.userRatingControl);
    metadata->setRating(data.rating.value_or(""));
    if (data.accessibilityLabel) preview->setAccessibilityLabel(*data.accessibilityLabel);
    return preview;
}

// Absent text becomes an empty attributed string, so callers can go on to use the result, as the
// section body does when it adds a paragraph style.
pf::Ref<pf::AttributedString> attributed(const std::optional<std::string>& text, float size, int style,
                                         const PFColor* color) {
    return pf::AttributedString::withString(text.value_or(""), GXTextAttributesForFontStyle(size, style, color, 0, 1));
}

// Maps the element's badge number to a theme image. Any number outside 1 to 5 gives null, and the
// caller then leaves the title without an image.
pf::Ref<KRXImage> sectionBadge(int32_t type) {
    auto theme = GXThemeInfo::sharedTheme();
    switch (type) {
    case 1: return theme->closedCaptionImage();
    case 2: return theme->adBadge();
    case 3: return theme->sdhBadge();
    case 4: return theme->dolbyDigitalBadge();
    case 5: return theme->commonSenseBadge();
    default: return nullptr;
    }
}

// Makes one titled block of a column. An element that is not a text section gives null, which the
// column maker uses to leave it out.
pf::Ref<GXControl> textSection(KRXFeedElement& element) {
    auto* section = dynamic_cast<KRXFeedTextSectionElement*>(&element);
    if (!section) return nullptr;
    auto titled = pf::make<GXTitledTextControl>();
    titled->setTitle(attributed(section->title(), 16, section->titleWeight(), section->titleColor().get()));
    if (section->badgeLabelElement())
        if (auto badge = sectionBadge(section->badgeLabelElement()->badgeType())) titled->setTitleImage(badge);
    auto body = attributed(section->text(), 14, section->textWeight(), section->textColor().get());
    // Line spacing is added after the string is made, over the range from 0 to its full length, so
    // it applies to the whole body and not just its first paragraph.
    body->addAttributeInRange(pf::kTextParagraphStyleAttribute,
                              pf::Value::dictionary({{pf::kTextParagraphLineSpacingKey, 30}}), 0, body->length());
    titled->setBody(std::move(body));
    titled->setBodyMaxLines(section->textMaxLines());
    return titled;
}

// Stacks the sections in page order beneath the column title. Sections that could not be made are
// skipped, so a column can end up with a title and no text below it.
pf::Ref<GXControl> textDetailColumn(KRXFeedElement& element) {
    auto* column = dynamic_cast<KRXFeedTextDetailColumnElement*>(&element);
    if (!column) return nullptr;
    auto control = pf::make<GXTextColumnControl>();
    control->setColumnTitle(attributed(column->title(), 20, 2, column->titleColor().get()));
    std::vector<pf::Ref<GXControl>> sections;
    for (const auto& section : column->sections())
        if (auto made = textSection(*section)) sections.push_back(made);
    control->setStackedTextControls(std::move(sections));
    return control;
}

}  // namespace

pf::Ref<GXControl> F::_mediaParade(KRXFeedElement& element) {
    // The temporary reference lives until the end of this return statement, so the new control is
    // still alive when the filler wraps it in the reference that is returned.
    return _mediaParadeUpdate(*pf::make<GXMediaParadeControl>(), element);
}
pf::Ref<GXControl> F::_mediaParade(const pf::Value& dictionary) {
    return _mediaParadeUpdate(*pf::make<GXMediaParadeControl>(), dictionary);
}
// Refills a control that already exists and returns that same control, so a screen can take new
// data without a new parade being made.
pf::Ref<GXControl> F::_mediaParadeUpdate(GXControl& control, KRXFeedElement& element) {
    return fillParade(control, element);
}
pf::Ref<GXControl> F::_mediaParadeUpdate(GXControl& control, const pf::Value& dictionary) {
    return fillParade(control, dictionary);
}

pf::Ref<GXControl> F::_crossFadePreview(KRXFeedElement& element) {
    return _crossFadePreviewUpdate(*pf::make<GXCoverArtPreviewControl>(), element);
}
pf::Ref<GXControl> F::_crossFadePreview(const pf::Value& dictionary) {
    return _crossFadePreviewUpdate(*pf::make<GXCoverArtPreviewControl>(), dictionary);
}
pf::Ref<GXControl> F::_crossFadePreviewUpdate(GXControl& control, KRXFeedElement& element) {
    return fillCrossFade(control, proxiesOfElement(element), &element);
}
pf::Ref<GXControl> F::_crossFadePreviewUpdate(GXControl& control, const pf::Value& dictionary) {
    return fillCrossFade(control, coverArtOf(dictionary), nullptr);
}

// Chooses the control by the number of images listed: one gives a still image, two to six a
// cross-fade, seven or more a parade. An empty list, or an element of another kind, counts as zero
// and gets an empty cross-fade. The count is taken before images without a proxy are dropped, so
// seven listed images with two unusable ones still make a parade, of five.
pf::Ref<GXControl> F::_mediaPreview(KRXFeedElement& element) {
    auto* images = dynamic_cast<KRXFeedImageArrayPreviewElement*>(&element);
    const size_t count = images ? images->images().size() : 0;
    if (count == 1) {
        auto image = GXAsyncImageControl::imageControlWithImageProxy(
            imageProxyOfImageSpec(KRXFeedImageURLSpec(images->images().front())));
        image->setImageContentMode(4);
        labelFromElement(*image, element);
        return image;
    }
    if (count >= 7) return _mediaParade(element);
    return _crossFadePreview(element);
}
// Only pages in XML carry image lists of their own.
pf::Ref<GXControl> F::_mediaPreview(const pf::Value&) { return nullptr; }

// Copies the element into the shared struct. Unlike the dictionary form, it can also supply like
// counts and an accessibility label.
pf::Ref<GXControl> F::_keyedPreview(KRXFeedElement& element) {
    auto* keyed = dynamic_cast<KRXFeedKeyedPreviewElement*>(&element);
    if (!keyed) return nullptr;
    KeyedData data;
    data.values = strings(keyed->metadataValues());
    data.labels = strings(keyed->metadataKeys());
    data.image = imageProxyOfImageSpec(KRXFeedImageURLSpec(keyed->image()));
    data.title = keyed->title();
    data.rightTitle = keyed->rightLabel();
    data.summary = keyed->summary();
    data.footnote = keyed->footnote();
    data.rating = keyed->rating();
    data.accessibilityLabel = keyed->accessibilityLabel();
    // The element stands for a count it did not get by the largest 32-bit value.
    if (keyed->likeCount() != INT32_MAX && keyed->dislikeCount() != INT32_MAX)
        data.likes = std::make_pair(keyed->likeCount(), keyed->dislikeCount());
    return keyedPreview(data, pf::Value(element.description()));
}
pf::Ref<GXControl> F::_keyedPreview(const pf::Value& dictionary) {
    KeyedData data;
    // Anything that is not an array is treated as an empty one. A page with two labels but no
    // "text" array therefore fails the count check in the builder and yields null.
    data.values = dictionary["text"].isArray() ? dictionary["text"] : pf::Value::array();
    data.labels = dictionary["labels"].isArray() ? dictionary["labels"] : pf::Value::array();
    data.image = imageProxyOfImageSpec(dictionary["image"]);
    data.title = KRXFeedStringForKey(dictionary, "title");
    data.rightTitle = KRXFeedStringForKey(dictionary, "right-title");
    data.summary = KRXFeedStringForKey(dictionary, "summary");
    data.footnote = KRXFeedStringForKey(dictionary, "footnote");
    data.rating = ratingLabel(dictionary);
    return keyedPreview(data, dictionary);
}

pf::Ref<GXControl> F::_longDescriptionPreview(KRXFeedElement& element) {
    auto* preview = dynamic_cast<KRXFeedLongDescriptionPreviewElement*>(&element);
    if (!preview) return nullptr;
    LongDescriptionData data;
    data.image = imageProxyOfImageSpec(KRXFeedImageURLSpec(preview->image()));
    data.title = preview->title();
    data.summary = preview->summary();
    data.footnote = preview->footnote();
    data.rating = preview->rating();
    data.label = preview->mainLabel();
    data.strings = preview->metadataLabels();
    // Badges and stars go back through the factory's general element maker. If the element is
    // absent or no control comes back, the slot stays null and the builder leaves it out.
    if (preview->mediaBadges()) data.formatControl = controlForFeedElement(*preview->mediaBadges());
    if (preview->starRating()) data.userRatingControl = controlForFeedElement(*preview->starRating());
    data.titleColor = preview->titleColor();
    data.bodyColor = preview->metadataColor();
    data.accessibilityLabel = preview->accessibilityLabel();
    return longDescriptionPreview(data);
}
// Reads a mixed "items" list in which strings and controls are counted separately. For a list of
// string, dictionary, string, the two strings become the first and second texts, and the
// dictionary's control takes the format slot. The main label, colors and accessibility label are
// not read from this form.
pf::Ref<GXControl> F::_longDescriptionPreview(const pf::Value& dictionary) {
    LongDescriptionData data;
    data.image = imageProxyOfImageSpec(dictionary["image"]);
    data.title = KRXFeedStringForKey(dictionary, "title");
    data.summary = KRXFeedStringForKey(dictionary, "summary");
    data.footnote = KRXFeedStringForKey(dictionary, "footnote");
    data.rating = ratingLabel(dictionary);
    // Making an item's control sets the factory's context again: the merchant is kept first.
    const pf::Ref<GXMerchant> merchant = currentMerchant();
    const pf::Value& items = dictionary["items"];
    for (size_t i = 0; i < items.count(); ++i) {
        const pf::Value& item = items[i];
        if (item.isDictionary()) {
            pf::Ref<GXControl> control = controlForDictionaryMerchant(item, merchant);
            // An item that yields no control uses up no slot, so the next one that succeeds takes
            // its place. The first control made fills the format slot and the second the
            // user-rating slot, whatever kind they are.
            if (!control) continue;
            if (!data.formatControl)
                data.formatControl = control;
            else if (!data.userRatingControl)
                data.userRatingControl = control;
            else
                _KRXLog(3, kKRXFeedParserLog, "More than 2 controls in the long description preview: %@",
                        kLongDescriptionType);
        } else if (item.isString() && data.strings.size() < 4) {
            // Only the first four strings are kept, and later ones are passed over without a log
            // line. The fifth position in the builder's table can thus be reached only from an XML
            // page.
            data.strings.push_back(item.stringValue());
        }
    }
    return longDescriptionPreview(data);
}

// Makes a plain image when the element has no label, or an image view with instruction text when
// it has one.
pf::Ref<GXControl> F::_imagePreview(KRXFeedElement& element) {
    auto* preview = dynamic_cast<KRXFeedImagePreviewElement*>(&element);
    if (!preview) return nullptr;
    const pf::Value url = KRXFeedImageURLSpec(preview->image());
    pf::Ref<KRXImage> image = imageForImageSpec(url);
    // This check covers both branches: without an image there is no preview, even if the element
    // has a label to show.
    if (!image) return nullptr;
    pf::Ref<GXControl> made;
    if (!preview->label()) {
        auto control = GXImageControl::imageControl();
        control->setImage(image);
        made = control;
    } else {
        auto view = pf::make<KRXImagePreviewView>();
        // The labelled view is given a proxy for the address rather than the image obtained above.
        // If the address does not convert to a URL, no proxy is set and the view gets only its
        // text.
        std::optional<pf::URL> address = preview->image()->urlAsURL();
        if (address) view->setImageProxy(pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(*address)));
        view->setInstructionTextWithAttributes(*preview->label(), GXTextAttributesForFontStyle(20, 1, nullptr, 0, 1));
        made = view;
    }
    // Done once after the branches so that both kinds of control receive the accessibility label,
    // which is separate from the visible instruction text.
    labelFromElement(*made, element);
    return made;
}
// The dictionary form has only the plain image: neither instruction text nor an accessibility
// label is read.
pf::Ref<GXControl> F::_imagePreview(const pf::Value& dictionary) {
    pf::Ref<KRXImage> image = imageForImageSpec(dictionary["image"]);
    if (!image) return nullptr;
    auto control = GXImageControl::imageControl();
    control->setImage(image);
    return control;
}

// Nests three levels: a footer holds columns, and each column holds titled text sections. Children
// that cannot be made are dropped, so the footer is returned even if no columns remain.
pf::Ref<GXControl> F::_textDetail(KRXFeedElement& element) {
    auto* detail = dynamic_cast<KRXFeedTextDetailElement*>(&element);
    if (!detail) return nullptr;
    auto footer = pf::make<GXTextFooterControl>();
    footer->setAcceptsFocus(true);
    std::vector<pf::Ref<GXControl>> columns;
    for (const auto& column : detail->columns())
        if (auto made = textDetailColumn(*column)) columns.push_back(made);
    footer->setColumns(std::move(columns));
    // The button title is set only when the page supplies one, whereas the background color is
    // passed on in every case.
    if (detail->buttonText()) footer->setButtonTitle(*detail->buttonText());
    footer->setBackgroundColor(detail->backgroundColor());
    return footer;
}
// Text-detail blocks come from XML pages only.
pf::Ref<GXControl> F::_textDetail(const pf::Value&) { return nullptr; }
