/*
 * Derives the configuration of headers, lockups, list items, grids, carousels and banners from
 * where an element sits in its document. Each public method hands its own maker table and cache
 * key to computeConfiguration, which climbs the parents, lets matching makers build and refine one
 * configuration, and stores it on the element where it began. Makers run from the inside outwards,
 * so where two set the same property the outer one wins unless it checks first. Sizes are written
 * for a 1080 reference and normalised on the way in.
 */
#include "channels/markupapps/KRXAppControlConfigurationFactory.h"

#include "channels/markupapps/KRXAppLayoutNames.h"
#include "channels/markupapps/KRXAppPlaceholders.h"
#include "channels/markupapps/KRXCarouselConfiguration.h"
#include "channels/markupapps/KRXDocumentBannerConfiguration.h"
#include "channels/markupapps/KRXElementClassTable.h"
#include "channels/markupapps/KRXGridConfiguration.h"
#include "channels/markupapps/KRXHeaderConfiguration.h"
#include "channels/markupapps/KRXListItemLockupConfiguration.h"
#include "channels/markupapps/KRXLockupConfiguration.h"
#include "channels/markupapps/LKCollectionElementUtils.h"
#include "channels/markupapps/LKShowcaseTemplateUtils.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace {

using Element = pf::Ref<LKViewElement>;

double height1080(double height) { return KRXNormFromHeight(height, kKRXReferenceResolution1080); }
double width1080(double width) { return KRXNormFromWidth(width, kKRXReferenceResolution1080); }
pf::Size size1080(double width, double height) {
    return KRXNormFromSize(pf::Size{width, height}, kKRXReferenceResolution1080);
}

// Makers change the configuration they are given in place; a new one is made only when the walk
// has none yet.
template <typename Config> pf::Ref<Config> orNew(pf::Ref<Config> base) {
    return base ? std::move(base) : pf::make<Config>();
}

// A maker refines the configuration so far (null: none yet) for the element asked about, as
// seen from the element on the walk.
template <typename Config> struct MakerRow {
    // A function, not the class itself, so the static tables hold plain addresses and no element
    // class is asked for before a lookup.
    const LKViewElementClass& (*elementClass)();
    pf::Ref<Config> (*make)(const Element& walked, const Element& target, pf::Ref<Config> base);
};

// The walk: the element itself or its nearest ancestor with a maker makes the configuration,
// every ancestor above refines it, and it is kept on the element that made it.
template <typename Config, size_t N>
pf::Ref<Config> computeConfiguration(const Element& element, const Element& target, const char* key,
                                     const MakerRow<Config> (&makers)[N], bool withoutMakerKeepsBase) {
    // Ends the climb past the root: when no element on the way has a maker, the caller gets null.
    if (!element) return nullptr;
    // Looked up at each level of the climb, so a second lockup in a shelf finds what the first one
    // left on the shelf and needs no new walk.
    if (auto cached = element->objectForKeyedSubscript(key).template objectValueAs<Config>()) return cached;

    // Without a matching row the answer is null or the unchanged base. On the first call the base
    // is null, so either way the climb goes on to the parent.
    auto evaluate = [&](const Element& walked, pf::Ref<Config> base) -> pf::Ref<Config> {
        if (const auto* row = KRXRowForElementClass(makers, walked->viewElementClass()))
            return row->make(walked, target, std::move(base));
        return withoutMakerKeepsBase ? base : nullptr;
    };
    pf::Ref<Config> made = evaluate(element, nullptr);
    // Only the walked element moves up; target stays the element first asked about, which the
    // header makers compare against.
    if (!made) return computeConfiguration(element->parent(), target, key, makers, withoutMakerKeepsBase);
    // A null refinement leaves the configuration as it was, so ancestors without a maker do not
    // end the walk.
    for (Element ancestor = element->parent(); ancestor; ancestor = ancestor->parent()) {
        if (auto refined = evaluate(ancestor, made)) made = refined;
    }
    // Stored only after the ancestors have had their turn, so a cache hit is a finished result and
    // not a half-refined one.
    element->setObjectForKeyedSubscript(pf::Value(made), key);
    return made;
}

// Headers.

pf::Ref<KRXHeaderConfiguration> collectionHeader(const Element& collection, const Element& target,
                                                 pf::Ref<KRXHeaderConfiguration> base) {
    // Only a header directly under the collection is the collection's own. For a header inside a
    // section, the section's maker has already run, and this one passes its result on untouched.
    if (target->parent() != collection) return base;
    auto config = orNew(std::move(base));
    // The list test comes first, so a list inside a collection list still gets the main layout and
    // not the divider.
    if (collection->isKindOfClass(LKListElement::elementClass())) {
        config->setAllowedLayouts({KRXAppHeaderLayoutMain});
    } else if (auto parent = collection->parent(); parent && parent->isKindOfClass(LKCollectionListElement::elementClass())) {
        config->setAllowedLayouts({KRXAppHeaderLayoutDivider});
        config->setSize(size1080(1728, 69));
        config->setDefaultTitleAlignment(0);
        config->titleConfiguration()->setDefaultAttributes(GXTextAttributesForFontStyle(22, 0, nullptr, 0, 3));
        config->titleConfiguration()->setMaxLines(1);
    } else {
        config->setAllowedLayouts({KRXAppHeaderLayoutShowcase});
        config->descriptionConfiguration()->setMaxLines(4);
    }
    return config;
}

pf::Ref<KRXHeaderConfiguration> sectionHeader(const Element& section, const Element& target,
                                              pf::Ref<KRXHeaderConfiguration> base) {
    // The same direct-child rule as for collections: with no base yet, returning it unchanged
    // yields null and the walk continues upwards.
    if (target->parent() != section) return base;
    auto config = orNew(std::move(base));
    config->setAllowedLayouts({KRXAppHeaderLayoutDivider});
    config->setDefaultTitleAlignment(2);
    return config;
}

const MakerRow<KRXHeaderConfiguration> kHeaderMakers[] = {
    {&LKCollectionElement::elementClass, &collectionHeader},
    {&LKSectionElement::elementClass, &sectionHeader},
};

// Lockups.

void setRowHeight(KRXLockupConfiguration& config, std::string_view rowHeightName) {
    // Image and reflection heights come from one named row, so the two stay matched.
    const KRXAppRowHeight row = KRXAppRowHeightForName(rowHeightName);
    config.setImageHeight(height1080(row.imageHeight));
    config.setReflectionHeight(height1080(row.reflectionHeight));
}

// A missing text takes no lines and a negative maxLines counts as one. Items with maxLines of -1,
// 3 and no title give 1, 3 and 0, so their collection reserves 3 lines.
int32_t linesOf(const pf::Ref<LKTextElement>& text) {
    if (!text) return 0;
    return text->maxLines() < 0 ? 1 : int32_t(text->maxLines());
}

// Shelves and grids: heights from the row height the markup names, else from the items' images,
// else from the collection's placeholder; line counts from the longest title and subtitle.
pf::Ref<KRXLockupConfiguration> collectionLockup(const Element& walked, const Element&,
                                                 pf::Ref<KRXLockupConfiguration> base) {
    auto collection = pf::dynamicCast<LKCollectionElement>(walked);
    if (!collection) return base;
    auto config = orNew(std::move(base));
    int32_t titleLines = 0;
    int32_t subtitleLines = 0;
    std::string rowHeight = collection->attributeValueForName("rowHeight").value_or("");
    // Settled before the loop, because the loop reuses rowHeight for the names found on images and
    // must not take one of those for the collection's own.
    const bool rowHeightGiven = !rowHeight.empty();
    for (const auto& section : collection->sections()) {
        for (const auto& item : section->items()) {
            titleLines = std::max(titleLines, linesOf(pf::dynamicCast<LKTextElement>(item->elementForProperty("title"))));
            subtitleLines =
                std::max(subtitleLines, linesOf(pf::dynamicCast<LKTextElement>(item->elementForProperty("subtitle"))));
            // Placed after the line counts, so titles and subtitles are still measured when the
            // collection names its row height.
            if (rowHeightGiven) continue;
            // Each item names the row height in turn, so the last one decides, also by naming none.
            auto image = item->elementForProperty("image");
            rowHeight = image ? image->attributeValueForName("rowHeight").value_or("") : "";
        }
    }
    // Used twice: it chooses the row height when neither the collection nor the images decided
    // one, and it is the images' default placeholder.
    const std::string placeholder = defaultPlaceholder(*collection);
    if (rowHeight.empty()) rowHeight = std::string(KRXAppRowHeightNameForPlaceholder(placeholder));
    setRowHeight(*config, rowHeight);
    config->setTitleTopMargin(height1080(16));
    config->setTitleBottomMargin(height1080(12));
    config->setAllowedLayouts({KRXAppLockupLayoutPoster});
    config->titleConfiguration()->setMaxLines(titleLines);
    config->subtitleConfiguration()->setMaxLines(subtitleLines);
    config->imageConfiguration()->setDefaultPlaceholder(placeholder);
    return config;
}

pf::Ref<KRXLockupConfiguration> carouselLockup(const Element& walked, const Element&,
                                               pf::Ref<KRXLockupConfiguration> base) {
    auto config = orNew(std::move(base));
    // The cast is unchecked and relies on the table, where only the carousel's row leads to this
    // maker. Unlike shelves and grids, a carousel takes its height from the placeholder alone and
    // does not look at its items.
    const std::string placeholder = defaultPlaceholder(static_cast<const LKCollectionElement&>(*walked));
    setRowHeight(*config, KRXAppRowHeightNameForPlaceholder(placeholder));
    config->setAllowedLayouts({KRXAppLockupLayoutPoster});
    config->imageConfiguration()->setDefaultPlaceholder(placeholder);
    config->imageConfiguration()->setMustUseDefaultPlaceholder(true);
    return config;
}

pf::Ref<KRXLockupConfiguration> galleryLockup(const Element&, const Element&, pf::Ref<KRXLockupConfiguration> base) {
    auto config = orNew(std::move(base));
    // Runs after the makers of a shelf or grid inside the template, so it replaces their poster
    // layout and removes the reflection but keeps their image height and line counts.
    config->setAllowedLayouts({KRXAppLockupLayoutTile});
    config->setReflectionHeight(0);
    return config;
}

pf::Ref<KRXLockupConfiguration> listTemplateLockup(const Element&, const Element&,
                                                   pf::Ref<KRXLockupConfiguration> base) {
    auto config = orNew(std::move(base));
    // Layouts already present mean an inner element has decided. A shelf in a list template keeps
    // its poster layout; a lockup with no such element around it gets the showcase layout and its
    // 857 by 525 image.
    if (!config->allowedLayouts().empty()) return config;
    config->setAllowedLayouts({KRXAppLockupLayoutShowcase});
    config->imageConfiguration()->setPreferredSize(size1080(857, 525));
    return config;
}

pf::Ref<KRXLockupConfiguration> bannerLockup(const Element&, const Element&, pf::Ref<KRXLockupConfiguration> base) {
    auto config = orNew(std::move(base));
    // Sets only the layout and the title's line limit; heights are left as they were.
    config->setAllowedLayouts({KRXAppLockupLayoutStamp});
    config->titleConfiguration()->setMaxLines(1);
    return config;
}

const MakerRow<KRXLockupConfiguration> kLockupMakers[] = {
    {&LKShelfElement::elementClass, &collectionLockup},
    {&LKGridElement::elementClass, &collectionLockup},
    {&LKCarouselElement::elementClass, &carouselLockup},
    {&LKGalleryTemplate::elementClass, &galleryLockup},
    {&LKListTemplate::elementClass, &listTemplateLockup},
    {&LKDocumentBannerElement::elementClass, &bannerLockup},
};

// List-item lockups.

struct ItemHeightRow {
    std::string_view name;
    double boundingBoxHeight;
    double contentHeight;
    double imageHeight;
};

constexpr ItemHeightRow kItemHeights[] = {
    {"ih1", 78, 0, 0},
    {"ih2", 113, 0, 0},
    {"ih3", 147, 122, 122},
    {"ih4", 158, 0, 0},
};

pf::Ref<KRXListItemLockupConfiguration> listItemLockup(const Element& walked, const Element&,
                                                       pf::Ref<KRXListItemLockupConfiguration> base) {
    auto config = orNew(std::move(base));
    const std::string name = walked->attributeValueForName("itemHeight").value_or("");
    // Starts as all zeros, so an absent or unlisted name gives zero heights. With "ih3" the box is
    // 147 high and content and image 122; with "ih1" the box is 78 and the other two are 0.
    ItemHeightRow row{};
    for (const auto& candidate : kItemHeights)
        if (candidate.name == name) row = candidate;
    config->setBoundingBoxHeight(height1080(row.boundingBoxHeight));
    config->setContentHeight(height1080(row.contentHeight));
    // The table holds no widths, so the preferred width is passed as 0.
    config->imageConfiguration()->setPreferredSize(size1080(0, row.imageHeight));
    return config;
}

const MakerRow<KRXListItemLockupConfiguration> kListItemMakers[] = {
    {&LKListItemLockupElement::elementClass, &listItemLockup},
};

// Grids.

template <int RowWidth, int MarginThousandths, bool Wraps>
pf::Ref<KRXGridConfiguration> templateGrid(const Element&, const Element&, pf::Ref<KRXGridConfiguration> base) {
    auto config = orNew(std::move(base));
    config->setRowWidth(width1080(RowWidth));
    // The margin is written in thousandths so that it can be an integer template argument: 50
    // becomes 0.05 and 67 becomes 0.067. It is stored as given, while the row width is normalised.
    config->setMarginProductWidth(float(MarginThousandths / 1000.0));
    config->setAllowsWrapping(Wraps);
    return config;
}

// The numbers are template arguments because make is a plain function pointer and cannot carry
// captured values; each row names its own instantiation.
const MakerRow<KRXGridConfiguration> kGridMakers[] = {
    {&LKStackTemplate::elementClass, &templateGrid<1728, 50, true>},
    {&LKGalleryTemplate::elementClass, &templateGrid<1664, 67, true>},
    {&LKListTemplate::elementClass, &templateGrid<1198, 0, false>},
};

// Carousels.

pf::Ref<KRXCarouselConfiguration> showcaseCarousel(const Element& walked, const Element&,
                                                   pf::Ref<KRXCarouselConfiguration> base) {
    auto config = orNew(std::move(base));
    // The unchecked cast holds because only the showcase template's row names this maker.
    config->setAllowedLayouts(allowedCarouselLayouts(static_cast<LKShowcaseTemplate&>(*walked)));
    const std::string transition = walked->attributeValueForName("transition").value_or("");
    // A missing or unparsable transition gives 0. Negatives are raised to 0 before the cast, which
    // would otherwise turn -1 into 4294967295.
    config->setOneupTransition(uint32_t(std::max<int64_t>(0, lk::parseInteger(transition).value_or(0))));
    return config;
}

pf::Ref<KRXCarouselConfiguration> stackCarousel(const Element&, const Element&,
                                                pf::Ref<KRXCarouselConfiguration> base) {
    auto config = orNew(std::move(base));
    config->setAllowedLayouts({KRXAppCarouselLayoutOriginal});
    return config;
}

const MakerRow<KRXCarouselConfiguration> kCarouselMakers[] = {
    {&LKShowcaseTemplate::elementClass, &showcaseCarousel},
    {&LKStackTemplate::elementClass, &stackCarousel},
};

// Document banners.

struct BannerRow {
    // The rows of kBannerMakers fill these fields by position, so reordering them changes the
    // meaning of each row without a compile error wherever the types still fit.
    bool allowsBanner;
    bool allowsButtons;
    bool showsDivider;
    int bannerBottomInset;
    int overlayMarginWidth;
    bool hidesTexts;
};

// A struct as template argument must be a structural type, so BannerRow can take only public
// fields of such types; a std::string member would not compile.
template <BannerRow Row>
pf::Ref<KRXDocumentBannerConfiguration> templateBanner(const Element&, const Element&,
                                                       pf::Ref<KRXDocumentBannerConfiguration> base) {
    auto config = orNew(std::move(base));
    config->setAllowsBanner(Row.allowsBanner);
    config->setAllowsButtons(Row.allowsButtons);
    config->setShowsDivider(Row.showsDivider);
    config->setBannerBottomInset(height1080(Row.bannerBottomInset));
    config->setOverlayMarginWidth(width1080(Row.overlayMarginWidth));
    // Zero lines hide the three texts. When the flag is false the limits are left alone, not
    // reset, so values from an inner maker survive.
    if (Row.hidesTexts) {
        config->titleConfiguration()->setMaxLines(0);
        config->subscriptConfiguration()->setMaxLines(0);
        config->subtitleConfiguration()->setMaxLines(0);
    }
    return config;
}

// Read the stack template's row as: banner and buttons allowed, no divider, a bottom inset of 88,
// an overlay margin of 64, texts kept.
const MakerRow<KRXDocumentBannerConfiguration> kBannerMakers[] = {
    {&LKMainTemplate::elementClass, &templateBanner<BannerRow{true, true, false, 0, 0, false}>},
    {&LKShowcaseTemplate::elementClass, &templateBanner<BannerRow{false, true, false, 0, 128, false}>},
    {&LKStackTemplate::elementClass, &templateBanner<BannerRow{true, true, false, 88, 64, false}>},
    {&LKGalleryTemplate::elementClass, &templateBanner<BannerRow{true, true, true, 75, 128, false}>},
    {&LKListTemplate::elementClass, &templateBanner<BannerRow{true, false, false, 0, 64, true}>},
};

}  // namespace

pf::Ref<KRXAppControlConfigurationFactory> KRXAppControlConfigurationFactory::sharedInstance() {
    static std::once_flag once;
    static pf::Ref<KRXAppControlConfigurationFactory>* shared = nullptr;
    // call_once lets several threads make the first call and still get one factory. The reference
    // is allocated and never deleted, so it stays usable while static objects are destroyed at
    // exit.
    std::call_once(once, [] { shared = new pf::Ref<KRXAppControlConfigurationFactory>(pf::make<KRXAppControlConfigurationFactory>()); });
    return *shared;
}

pf::Ref<KRXHeaderConfiguration> KRXAppControlConfigurationFactory::headerConfigurationForViewElement(
    const pf::Ref<LKViewElement>& element) {
    // The element goes in twice, as the start of the walk and as the fixed target. The key differs
    // for each kind of configuration, so one element can hold several side by side.
    return computeConfiguration(element, element, "HeaderConfiguration", kHeaderMakers, false);
}

pf::Ref<KRXLockupConfiguration> KRXAppControlConfigurationFactory::lockupConfigurationForViewElement(
    const pf::Ref<LKViewElement>& element) {
    auto config = computeConfiguration(element, element, "LockupConfiguration", kLockupMakers, false);
    // Runs on every request, also for a cached configuration, and only once the makers are done,
    // so it works from the final heights and line counts.
    if (config) config->compute();
    return config;
}

pf::Ref<KRXListItemLockupConfiguration> KRXAppControlConfigurationFactory::listItemLockupConfigurationForViewElement(
    const pf::Ref<LKViewElement>& element) {
    // List-item lockups have a maker for their own class, so the walk normally begins and is
    // cached on the element itself, not on a shared parent.
    return computeConfiguration(element, element, "ListItemConfiguration", kListItemMakers, true);
}

pf::Ref<KRXGridConfiguration> KRXAppControlConfigurationFactory::gridConfigurationForViewElement(
    const pf::Ref<LKViewElement>& element) {
    return computeConfiguration(element, element, "GridConfiguration", kGridMakers, false);
}

pf::Ref<KRXCarouselConfiguration> KRXAppControlConfigurationFactory::carouselConfigurationForViewElement(
    const pf::Ref<LKViewElement>& element) {
    return computeConfiguration(element, element, "CarouselConfiguration", kCarouselMakers, false);
}

pf::Ref<KRXDocumentBannerConfiguration> KRXAppControlConfigurationFactory::documentHeaderConfigurationForViewElement(
    const pf::Ref<LKViewElement>& element) {
    // Banners are kept under a key of their own, apart from the collection headers'
    // "HeaderConfiguration", so the two kinds cannot replace each other on one element.
    return computeConfiguration(element, element, "DocumentHeaderConfiguration", kBannerMakers, false);
}
