/*
 * Makes, refreshes and measures controls for feed items by looking up their type key in a registry
 * built from a static table. A making call finds the record, runs its element or dictionary maker,
 * hands the control to the shared configuring object and may note the control's class in the
 * record. Updates compare against that class to choose between refreshing a control and making a
 * new one. The making calls also leave the merchant and template name in the registry for makers
 * to read. Nested calls share that state, which has no lock.
 */
#include "channels/screens/KRXFeedControlFactory.h"

#include "channels/pages/KRXFeedElement.h"
#include "channels/screens/KRXFeedControlConfiguring.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "merchants/GXMerchant.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/foundation/ObjectGXAdditions.h"
#include "ui/core/theme/GXScaling.h"

#include <cmath>
#include <unordered_map>

// Holds the type records together with the context of the current call and the config stack, so
// installing another Registry swaps them at once.
struct KRXFeedControlFactory::Registry {
    // Records stay where they are made: the map points into them.
    std::vector<std::unique_ptr<KRXFeedControlTypeRecord>> records;
    // Borrowed pointers into records. Growing that vector moves the unique_ptrs but not the
    // records they own, so these pointers stay valid as long as nothing is erased from records.
    std::unordered_map<std::string, KRXFeedControlTypeRecord*> byKey;
    // Starts with one default entry because config() reads back(), which needs a non-empty vector.
    // Code that pops must leave this entry in place.
    std::vector<KRXFeedControlFactoryConfig> configs{KRXFeedControlFactoryConfig()};
    // The merchant and template name are overwritten by the making calls and not cleared
    // afterwards, so outside a maker they still hold the values of an earlier call.
    pf::Ref<GXMerchant> merchant;
    std::optional<std::string> templateName;
    std::optional<std::string> configurationName;

    // Gives each non-null key of a row its own record; a row with one key has null in the second
    // slot. The row for action-button and actionButton thus yields two records with the same
    // operations, and each learns its control class separately.
    explicit Registry(std::span<const KRXFeedControlTypeRow> rows) {
        for (const KRXFeedControlTypeRow& row : rows) {
            for (const char* key : row.keys) {
                if (key) registerFeedControlType(key, row);
            }
        }
    }

    void registerFeedControlType(const char* key, const KRXFeedControlTypeRow& row) {
        auto record = std::make_unique<KRXFeedControlTypeRecord>();
        record->key = key;
        record->createElement = row.createElement;
        record->createDictionary = row.createDictionary;
        record->updateElement = row.updateElement;
        record->updateDictionary = row.updateDictionary;
        record->heightElement = row.heightElement;
        record->heightDictionary = row.heightDictionary;
        // A class named by the table lets the first update refresh a control right away; without
        // one the record waits until rememberControlClass fills it in.
        if (row.controlClass) record->controlClass = row.controlClass;
        // Fixed heights are scaled once, so the screen size at this moment decides them.
        if (row.height > 0)
            record->normalizedHeight = KRXNormFromHeight(GXScaleHeightToScreen(row.height), kKRXReferenceResolutionScreen);
        // emplace does nothing when the key is taken, so the first row with a key wins and the
        // later record is freed when this method ends. The raw pointer has to be taken before the
        // move, which leaves the local record empty.
        if (byKey.emplace(record->key, record.get()).second) records.push_back(std::move(record));
    }
};

// Keeps what was installed before the scope, without owning it, beside the scope's own registry,
// which is freed with this object.
struct KRXFeedControlFactory::ScopedRegistryForTesting::Saved {
    KRXFeedControlFactory::Registry* previous = nullptr;
    std::unique_ptr<KRXFeedControlFactory::Registry> own;
};

// Copies the full table, so a test gets the usual types but fresh records, with no learned
// classes, and its own config stack and context.
KRXFeedControlFactory::ScopedRegistryForTesting::ScopedRegistryForTesting()
    : ScopedRegistryForTesting(std::vector<KRXFeedControlTypeRow>(registryTable().begin(), registryTable().end())) {}

KRXFeedControlFactory::ScopedRegistryForTesting::ScopedRegistryForTesting(std::vector<KRXFeedControlTypeRow> rows)
    : _saved(std::make_unique<Saved>()) {
    // This is null when no registry has been used yet; restoring null then simply makes the next
    // use build the standard one.
    _saved->previous = installedRegistry();
    _saved->own = std::make_unique<Registry>(rows);
    installedRegistry() = _saved->own.get();
}

// The pointer is put back before _saved frees the scope's registry, so it does not dangle. Nested
// scopes must end in reverse order, or an outer registry that is already gone could be
// reinstalled.
KRXFeedControlFactory::ScopedRegistryForTesting::~ScopedRegistryForTesting() { installedRegistry() = _saved->previous; }

KRXFeedControlFactory::Registry*& KRXFeedControlFactory::installedRegistry() {
    static Registry* installed = nullptr;
    return installed;
}

KRXFeedControlFactory::Registry& KRXFeedControlFactory::registry() {
    // Built on first use and kept until exit, as every record is.
    Registry*& installed = installedRegistry();
    if (!installed) installed = new Registry(registryTable());
    return *installed;
}

// Fields run in this order: two keys, the element and dictionary makers, the element and
// dictionary updates, the fixed height, the element and dictionary height operations, and the
// control class. A null operation means the type has no such form: search, for example, can be
// made from an element but not from a dictionary. Where the same function name fills two
// neighbouring fields, the field's type picks the overload.
std::span<const KRXFeedControlTypeRow> KRXFeedControlFactory::registryTable() {
    using F = KRXFeedControlFactory;
    // Static storage keeps the returned span valid after the function ends.
    static const KRXFeedControlTypeRow rows[] = {
    {{"listWithPreview", nullptr}, &F::_genericCollection, &F::_genericCollection, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"itemCollectionWithImageHeader", nullptr}, &F::_itemCollectionWithImageHeader, &F::_itemCollectionWithImageHeader, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"listByNavigation", nullptr}, &F::_listByNavigation, &F::_listByNavigation, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"viewWithNavigationBar", nullptr}, &F::_viewWithNavigationBar, &F::_viewWithNavigationBar, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"optionDialog", nullptr}, &F::_optionDialog, &F::_optionDialog, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"listScrollerSplit", nullptr}, &F::_listScrollerSplit, &F::_listScrollerSplit, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"scroller", nullptr}, &F::_scroller, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"itemDetail", nullptr}, &F::_itemDetail, &F::_itemDetail, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"itemDetailWithImageHeader", nullptr}, &F::_itemDetailWithImageHeader, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"dialog", nullptr}, &F::_dialog, &F::_dialog, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"optionList", nullptr}, &F::_optionList, &F::_optionList, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"search", nullptr}, &F::_search, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"authentication", nullptr}, &F::_authentication, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"scriptRunner", nullptr}, &F::_scriptRunner, &F::_scriptRunner, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"scriptView", nullptr}, &F::_scriptView, &F::_scriptView, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"videoPlayer", nullptr}, &F::_videoPlayer, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"audioPlayer", nullptr}, &F::_audioPlayer, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"shelfList", nullptr}, &F::_shelfList, &F::_shelfList, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"standings", nullptr}, &F::_standings, &F::_standings, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"scrollingText", nullptr}, &F::_scrollingText, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"mediaBrowser", nullptr}, &F::_mediaBrowser, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"grid", nullptr}, &F::_grid, &F::_grid, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"paged-grid", "pagedGrid"}, &F::_pagedGrid, &F::_pagedGrid, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"shelf", nullptr}, &F::_shelf, &F::_shelf, nullptr, nullptr, 0, &F::_shelfHeight, &F::_shelfHeight, "GXMediaShelfView"},
    {{"adornedShelf", nullptr}, &F::_adornedShelf, &F::_adornedShelf, nullptr, nullptr, 0, &F::_shelfHeight, &F::_shelfHeight, "GXAdornedMediaShelfView"},
    {{"carousel", "showcase"}, &F::_showcase, &F::_showcase, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"superShowcase", nullptr}, &F::_superShowcase, &F::_superShowcase, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"simple-header", "simpleHeader"}, &F::_simpleHeader, &F::_simpleHeader, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"image-header", nullptr}, &F::_imageHeaderDeprecated, &F::_imageHeaderDeprecated, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"tab-with-title", "tabWithTitle"}, &F::_tabWithTitle, &F::_tabWithTitle, &F::_tabWithTitleUpdate, &F::_tabWithTitleUpdate, 0, nullptr, nullptr, nullptr},
    {{"tumbler-with-subtitle", "tumblerWithSubtitle"}, &F::_tumblerListHeader, &F::_tumblerListHeader, &F::_tumblerListHeaderUpdate, &F::_tumblerListHeaderUpdate, 0, nullptr, nullptr, nullptr},
    {{"metadataHeader", nullptr}, &F::_metadataTitleHeader, &F::_metadataTitleHeader, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"bannerHeader", nullptr}, &F::_bannerHeader, &F::_bannerHeader, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"imageHeader", nullptr}, &F::_imageHeader, &F::_imageHeader, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"imageHeaderWithButtons", nullptr}, &F::_imageHeaderWithButtons, &F::_imageHeaderWithButtons, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"dynamicImageHeader", nullptr}, &F::_dynamicImageHeader, &F::_dynamicImageHeader, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"menu-item-button", nullptr}, &F::_menuItemButton, &F::_menuItemButton, &F::_menuItemUpdate, &F::_menuItemUpdate, 52, nullptr, nullptr, nullptr},
    {{"one-line-menu-item", "oneLineMenuItem"}, &F::_oneLineMenuItem, &F::_oneLineMenuItem, &F::_menuItemUpdate, &F::_menuItemUpdate, 52, nullptr, nullptr, nullptr},
    {{"search-term-menu-item", "searchTermMenuItem"}, &F::_searchTermMenuItem, &F::_searchTermMenuItem, &F::_menuItemUpdate, &F::_menuItemUpdate, 52, nullptr, nullptr, nullptr},
    {{"two-line-menu-item", "twoLineMenuItem"}, &F::_twoLineMenuItem, &F::_twoLineMenuItem, &F::_menuItemUpdate, &F::_menuItemUpdate, 75, nullptr, nullptr, nullptr},
    {{"two-line-enhanced-menu-item", "twoLineEnhancedMenuItem"}, &F::_twoLineEnhancedMenuItem, &F::_twoLineEnhancedMenuItem, nullptr, nullptr, 98, nullptr, nullptr, nullptr},
    {{"poster-menu-item", "posterMenuItem"}, &F::_posterMenuItem, &F::_posterMenuItem, &F::_menuItemUpdate, &F::_menuItemUpdate, 105, nullptr, nullptr, nullptr},
    {{"image-text-image-menu-item", "imageTextImageMenuItem"}, &F::_imageTextImageMenuItem, &F::_imageTextImageMenuItem, nullptr, nullptr, 97, nullptr, nullptr, nullptr},
    {{"sign-in-sign-out-menu-item", "signInSignOutMenuItem"}, &F::_signInSignOutMenuItem, &F::_signInSignOutMenuItem, nullptr, nullptr, 52, nullptr, nullptr, nullptr},
    {{"add-to-favorites", nullptr}, &F::_addToFavoritesMenuItem, &F::_addToFavoritesMenuItem, nullptr, nullptr, 52, nullptr, nullptr, nullptr},
    {{"comboMenuItem", nullptr}, &F::_comboMenuItem, &F::_comboMenuItem, nullptr, nullptr, 105, nullptr, nullptr, nullptr},
    {{"parade", "paradePreview"}, &F::_mediaParade, &F::_mediaParade, &F::_mediaParadeUpdate, &F::_mediaParadeUpdate, 0, nullptr, nullptr, "GXMediaParadeControl"},
    {{"cross-fade-preview", "crossFadePreview"}, &F::_crossFadePreview, &F::_crossFadePreview, &F::_crossFadePreviewUpdate, &F::_crossFadePreviewUpdate, 0, nullptr, nullptr, "GXCoverArtPreviewControl"},
    {{"keyed-preview", "keyedPreview"}, &F::_keyedPreview, &F::_keyedPreview, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"long-description-preview", "longDescriptionPreview"}, &F::_longDescriptionPreview, &F::_longDescriptionPreview, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"basketball-scoreboard-court-preview", nullptr}, &F::_basketballScoreboardCourtPreview, &F::_basketballScoreboardCourtPreview, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"head-to-head-banner", "headToHeadBanner"}, &F::_headToHeadBanner, &F::_headToHeadBanner, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"imagePreview", "image"}, &F::_imagePreview, &F::_imagePreview, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"mediaPreview", nullptr}, &F::_mediaPreview, &F::_mediaPreview, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"movie-poster", "moviePoster"}, &F::_moviePoster, &F::_moviePoster, &F::_moviePosterUpdate, &F::_moviePosterUpdate, 0, &F::_moviePosterHeight, &F::_moviePosterHeight, "GXPosterControl"},
    {{"square-poster", "squarePoster"}, &F::_squarePoster, &F::_squarePoster, &F::_squarePosterUpdate, &F::_squarePosterUpdate, 0, &F::_squarePosterHeight, &F::_squarePosterHeight, "GXPosterControl"},
    {{"16By9-poster", "sixteenByNinePoster"}, &F::_16By9Poster, &F::_16By9Poster, &F::_16By9PosterUpdate, &F::_16By9PosterUpdate, 0, &F::_16By9PosterHeight, &F::_16By9PosterHeight, "GXPosterControl"},
    {{"4By3-poster", "fourByThreePoster"}, &F::_4By3Poster, &F::_4By3Poster, &F::_4By3PosterUpdate, &F::_4By3PosterUpdate, 0, &F::_4By3PosterHeight, &F::_4By3PosterHeight, "GXPosterControl"},
    {{"golden-ratio-poster", "goldenPoster"}, &F::_goldenRatioPoster, &F::_goldenRatioPoster, &F::_goldenRatioPosterUpdate, &F::_goldenRatioPosterUpdate, 341, nullptr, nullptr, "GXPosterControl"},
    {{"parvel-user-poster", nullptr}, &F::_ParvelUserPoster, &F::_ParvelUserPoster, &F::_ParvelUserPosterUpdate, &F::_ParvelUserPosterUpdate, 178, nullptr, nullptr, "GXPosterControl"},
    {{"showcasePoster", "showcase-poster"}, &F::_showcasePoster, &F::_showcasePoster, &F::_showcasePosterUpdate, &F::_showcasePosterUpdate, 238, nullptr, nullptr, "GXPosterControl"},
    {{"superShowcasePoster", nullptr}, &F::_superShowcasePoster, &F::_superShowcasePoster, &F::_superShowcasePosterUpdate, &F::_superShowcasePosterUpdate, 394, nullptr, nullptr, "GXAdornedPosterControl"},
    {{"text-divider", "textDivider"}, &F::_textDivider, &F::_textDivider, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"horizontal-divider", "horizontalDivider"}, &F::_horizontalDivider, &F::_horizontalDivider, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"collection-divider", "collectionDivider"}, &F::_collectionDivider, &F::_collectionDivider, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"small-collection-divider", "smallCollectionDivider"}, &F::_smallCollectionDivider, &F::_smallCollectionDivider, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"image-with-labels", "imageWithLabels"}, &F::_imageWithLabels, &F::_imageWithLabels, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"baseball-line-score-preview", "baseballLineScorePreview"}, &F::_baseballLineScoreWithBanners, &F::_baseballLineScoreWithBanners, &F::_baseballLineScoreWithBannersUpdate, &F::_baseballLineScoreWithBannersUpdate, 0, nullptr, nullptr, nullptr},
    {{"hockey-line-score-preview", nullptr}, &F::_hockeyLineScoreWithBanners, &F::_hockeyLineScoreWithBanners, &F::_hockeyLineScoreWithBannersUpdate, &F::_hockeyLineScoreWithBannersUpdate, 0, nullptr, nullptr, nullptr},
    {{"action-button", "actionButton"}, &F::_actionButton, &F::_actionButton, &F::_actionButtonUpdate, &F::_actionButtonUpdate, 100, nullptr, nullptr, nullptr},
    {{"dashedActionButton", nullptr}, &F::_dashedActionButton, &F::_dashedActionButton, &F::_dashedActionButtonUpdate, &F::_dashedActionButtonUpdate, 100, nullptr, nullptr, nullptr},
    {{"add-to-favorites-action-button", nullptr}, &F::_addToFavoritesActionButton, &F::_addToFavoritesActionButton, nullptr, nullptr, 100, nullptr, nullptr, nullptr},
    {{"media-badges", "mediaBadges"}, &F::_mediaBadges, &F::_mediaBadges, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"star-rating", "starRating"}, &F::_starRating, &F::_starRating, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"rotten-tomatoes-rating", "rottenTomatoesRating"}, &F::_rottenTomatoesRating, &F::_rottenTomatoesRating, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"progressBar", nullptr}, &F::_progressBar, &F::_progressBar, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"sub-scroller", "scrollerPreview"}, &F::_subScroller, &F::_subScroller, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"photoBatch", nullptr}, &F::_photoBatch, &F::_photoBatch, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"photo", nullptr}, &F::_photo, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"video", nullptr}, &F::_video, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    {{"textDetail", nullptr}, &F::_textDetail, &F::_textDetail, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    };
    return rows;
}

// Lists keys in registration order, aliases included: the carousel row contributes carousel and
// then showcase.
std::vector<std::string> KRXFeedControlFactory::registeredTypeKeys() {
    std::vector<std::string> keys;
    for (const auto& record : registry().records) keys.push_back(record->key);
    return keys;
}

const KRXFeedControlTypeRecord* KRXFeedControlFactory::recordForTypeKey(const std::string& key) {
    return registeredRecord(key);
}

KRXFeedControlTypeRecord* KRXFeedControlFactory::registeredRecord(const std::string& key) {
    const auto& byKey = registry().byKey;
    auto found = byKey.find(key);
    return found == byKey.end() ? nullptr : found->second;
}

// These answer a reference to registry state, not a snapshot. A maker that creates child controls
// through the factory has the merchant and template name replaced by the child's, so it should
// copy what it needs first.
const pf::Ref<GXMerchant>& KRXFeedControlFactory::currentMerchant() { return registry().merchant; }
const std::optional<std::string>& KRXFeedControlFactory::currentTemplateName() { return registry().templateName; }
const std::optional<std::string>& KRXFeedControlFactory::currentConfigurationName() {
    return registry().configurationName;
}

// Lookup

KRXFeedControlTypeRecord* KRXFeedControlFactory::recordForFeedElement(KRXFeedElement& element) {
    // An element with no type and one with an unknown type both give null, but with different log
    // lines, which helps tell an incomplete page from an unsupported one.
    if (element.type().empty()) {
        _KRXLog(3, kKRXFeedParserLog, "Feed element %@ missing type", GXClassName(element));
        return nullptr;
    }
    KRXFeedControlTypeRecord* record = registeredRecord(element.type());
    if (!record) _KRXLog(3, kKRXFeedParserLog, "Unhandled type key '%@'", element.type());
    return record;
}

KRXFeedControlTypeRecord* KRXFeedControlFactory::recordForFeedDictionary(const pf::Value& dictionary) {
    // Feed data may hold a value of another kind where an item belongs, such as a string or a
    // number. The check comes first so that the type lookup below works on a dictionary, and the
    // log names the kind that was found.
    if (!dictionary.isDictionary()) {
        _KRXLog(3, kKRXFeedParserLog, "Cannot create control for item. Expected dictionary but got %@",
                dictionary.typeName());
        return nullptr;
    }
    const pf::Value& type = dictionary["type"];
    // A type that is present but not a string counts as missing too. An empty string passes this
    // test and ends as an unhandled key.
    if (!type.isString()) {
        _KRXLog(3, kKRXFeedParserLog, "type key missing in %@", dictionary);
        return nullptr;
    }
    KRXFeedControlTypeRecord* record = registeredRecord(type.stringValue());
    if (!record) _KRXLog(3, kKRXFeedParserLog, "Unhandled type key '%@'", type.stringValue());
    return record;
}

// Runs after a maker or an update operation. Either can answer null, and the configuring object
// may not be installed; in both cases nothing happens. The unnamed string is the record's key,
// which this step does not use.
void KRXFeedControlFactory::_configureControlTypeFeedElement(GXControl* control, const std::string&,
                                                             KRXFeedElement& element) {
    KRXFeedControlConfiguring* configuring = KRXFeedControlConfiguring::shared();
    if (control && configuring) configuring->configureControlWithFeedElement(*control, element);
}

void KRXFeedControlFactory::_configureControlTypeDictionaryMerchant(GXControl* control, const std::string&,
                                                                    const pf::Value& dictionary,
                                                                    const pf::Ref<GXMerchant>& merchant) {
    KRXFeedControlConfiguring* configuring = KRXFeedControlConfiguring::shared();
    if (control && configuring) configuring->configureControlWithFeedDictionaryWithMerchant(*control, dictionary, merchant);
}

namespace {

// The key's first control teaches it the class that its update operation refreshes; a nil
// result teaches nothing.
void rememberControlClass(KRXFeedControlTypeRecord& record, const pf::Ref<GXControl>& control) {
    // Records without an update operation are skipped, since their class is not consulted. A class
    // that is already set, from the table or an earlier control, is kept. For action-button the
    // table gives none, so the first button made fixes it; movie-poster starts with
    // GXPosterControl and learns nothing.
    if (control && record.hasUpdateOperation() && record.controlClass.empty()) record.controlClass = GXClassName(*control);
}

// Compares class names for equality, so a subclass does not match: an update meant for one class
// is not run on a control derived from it. An empty class matches nothing, which sends an update
// for a type that has not yet learned one to the making path.
bool isExactClass(const KRXFeedControlTypeRecord& record, const GXControl& control) {
    return !record.controlClass.empty() && GXClassName(control) == record.controlClass;
}

}  // namespace

// Making

pf::Ref<GXControl> KRXFeedControlFactory::controlForFeedElement(KRXFeedElement& element) {
    return controlForFeedElementTemplateName(element, std::nullopt);
}

pf::Ref<GXControl> KRXFeedControlFactory::controlForFeedElementTemplateName(
    KRXFeedElement& element, const std::optional<std::string>& templateName) {
    return controlForFeedElementTemplateNameConfigurationName(element, templateName, std::nullopt);
}

pf::Ref<GXControl> KRXFeedControlFactory::controlForFeedElementTemplateNameConfigurationName(
    KRXFeedElement& element, const std::optional<std::string>& templateName,
    const std::optional<std::string>& configurationName) {
    // The context must be in place before the maker runs, because a maker is passed just the
    // element and can read the rest through currentMerchant, currentTemplateName and
    // currentConfigurationName. It is set even when the type turns out to be unknown.
    Registry& context = registry();
    context.merchant = element.merchant();
    context.templateName = templateName;
    context.configurationName = configurationName;
    KRXFeedControlTypeRecord* record = recordForFeedElement(element);
    if (!record) return nullptr;
    // Each row of the standard table has an element maker; this covers rows passed to
    // ScopedRegistryForTesting without one.
    if (!record->createElement) {
        _KRXLog(3, kKRXFeedParserLog, "Unhandled type key '%@'", element.type());
        return nullptr;
    }
    pf::Ref<GXControl> control = record->createElement(element);
    // The control may be null here, which the configuring and class steps both tolerate. Null then
    // goes back to the caller, as for an unknown type.
    _configureControlTypeFeedElement(control.get(), record->key, element);
    rememberControlClass(*record, control);
    return control;
}

pf::Ref<GXControl> KRXFeedControlFactory::controlForDictionaryMerchant(const pf::Value& dictionary,
                                                                       const pf::Ref<GXMerchant>& merchant) {
    return controlForDictionaryMerchantTemplateName(dictionary, merchant, std::nullopt);
}

pf::Ref<GXControl> KRXFeedControlFactory::controlForDictionaryMerchantTemplateName(
    const pf::Value& dictionary, const pf::Ref<GXMerchant>& merchant, const std::optional<std::string>& templateName) {
    Registry& context = registry();
    // An element brings its own merchant, but for a dictionary the caller's is used.
    // KRXFeedCarouselDataSource passes whatever setMerchant left, which is null if it was not
    // called.
    context.merchant = merchant;
    context.templateName = templateName;
    KRXFeedControlTypeRecord* record = recordForFeedDictionary(dictionary);
    if (!record) return nullptr;
    // Makers of screens that only XML pages describe have no dictionary form.
    if (!record->createDictionary) {
        _KRXLog(3, kKRXFeedParserLog, "Unhandled type key '%@'", record->key);
        return nullptr;
    }
    pf::Ref<GXControl> control = record->createDictionary(dictionary);
    _configureControlTypeDictionaryMerchant(control.get(), record->key, dictionary, merchant);
    rememberControlClass(*record, control);
    return control;
}

// Updating

pf::Ref<GXControl> KRXFeedControlFactory::updateControlWithFeedElement(GXControl& control, KRXFeedElement& element) {
    return updateControlWithFeedElementTemplateName(control, element, std::nullopt);
}

// Answers the control to show from now on: the given one may have been refreshed, or a new one
// made in its place. Callers must therefore use the result and not assume that the control they
// passed was changed.
pf::Ref<GXControl> KRXFeedControlFactory::updateControlWithFeedElementTemplateName(
    GXControl& control, KRXFeedElement& element, const std::optional<std::string>& templateName) {
    KRXFeedControlTypeRecord* record = recordForFeedElement(element);
    // An update operation can read the template name from the same place as a maker, so it is set
    // before either path.
    registry().templateName = templateName;
    // Refreshing needs a known type, an update operation and an exact class match. A
    // GXPosterControl that showed a movie-poster can take a square-poster element, since both
    // records name that class, and _squarePosterUpdate runs on it. A superShowcasePoster element
    // names GXAdornedPosterControl, so the same control is left alone and a new one is made.
    if (record && record->updateElement && isExactClass(*record, control)) {
        pf::Ref<GXControl> updated = record->updateElement(control, element);
        _configureControlTypeFeedElement(updated.get(), record->key, element);
        return updated;
    }
    // The lookup has already logged the unknown type; returning here avoids a second lookup and a
    // second log line.
    if (!record) return nullptr;
    return controlForFeedElementTemplateName(element, templateName);
}

pf::Ref<GXControl> KRXFeedControlFactory::updateControlWithDictionaryMerchant(GXControl& control,
                                                                              const pf::Value& dictionary,
                                                                              const pf::Ref<GXMerchant>& merchant) {
    return updateControlWithDictionaryMerchantTemplateName(control, dictionary, merchant, std::nullopt);
}

pf::Ref<GXControl> KRXFeedControlFactory::updateControlWithDictionaryMerchantTemplateName(
    GXControl& control, const pf::Value& dictionary, const pf::Ref<GXMerchant>& merchant,
    const std::optional<std::string>& templateName) {
    KRXFeedControlTypeRecord* record = recordForFeedDictionary(dictionary);
    registry().templateName = templateName;
    // The same three conditions as for elements, with the dictionary operation tested. A type such
    // as shelf has a class name but no update operation, so it gets a new control whatever is
    // passed in.
    if (record && record->updateDictionary && isExactClass(*record, control)) {
        pf::Ref<GXControl> updated = record->updateDictionary(control, dictionary);
        _configureControlTypeDictionaryMerchant(updated.get(), record->key, dictionary, merchant);
        return updated;
    }
    if (!record) return nullptr;
    return controlForDictionaryMerchantTemplateName(dictionary, merchant, templateName);
}

// Heights

namespace {

// A height operation answers a number; its fraction is cut off.
float heightFromOperationResult(const pf::Value& result) {
    // Truncation goes toward zero: 237.9 becomes 237. A result that is not a number counts as 0,
    // which the callers treat as no height found.
    return result.isNumber() ? float(std::trunc(result.doubleValue())) : 0.0f;
}

}  // namespace

// Tries the fixed height first and the height operation second. A two-line-menu-item has 75 in the
// table, stored in normalized form at registration and converted back here, so no operation is
// needed. A shelf has 0 there, so _shelfHeight is asked. A grid has neither, ends at 0 and is
// logged.
float KRXFeedControlFactory::preferredHeightForElement(KRXFeedElement& element) {
    KRXFeedControlTypeRecord* record = recordForFeedElement(element);
    float height = record ? float(KRXNormToHeight(record->normalizedHeight)) : 0.0f;
    if (height > 0) return height;
    if (record && record->heightElement) height = heightFromOperationResult(record->heightElement(element));
    if (height == 0) _KRXLog(3, kKRXFeedParserLog, "Error looking up height for %@", element.type());
    return height;
}

float KRXFeedControlFactory::preferredHeightForDictionary(const pf::Value& dictionary) {
    KRXFeedControlTypeRecord* record = recordForFeedDictionary(dictionary);
    float height = record ? float(KRXNormToHeight(record->normalizedHeight)) : 0.0f;
    if (height > 0) return height;
    // The operation gets the item itself, so the height can depend on its content, as a shelf's
    // does on its first item.
    if (record && record->heightDictionary) height = heightFromOperationResult(record->heightDictionary(dictionary));
    if (height == 0) _KRXLog(3, kKRXFeedParserLog, "Error looking up height for %@", dictionary);
    return height;
}

// Configuration stack

KRXFeedControlFactoryConfig KRXFeedControlFactory::config() { return registry().configs.back(); }

// Pushes a config that config() returns from now on. From a stack holding the default, pushing A
// gives default, A; the queued block pops A and the default is current again. With autoRestore
// false no block is queued and A stays on the stack.
void KRXFeedControlFactory::saveAndSetConfigAutoRestore(const KRXFeedControlFactoryConfig& config, bool autoRestore) {
    registry().configs.push_back(config);
    if (!autoRestore) return;
    KRXPerformBlockOnMainThread([] {
        // The block captures nothing: it looks up the registry when it runs and removes the entry
        // that is on top then.
        std::vector<KRXFeedControlFactoryConfig>& configs = registry().configs;
        // The size test protects the bottom entry, without which config() would have nothing to
        // read.
        if (configs.size() >= 2) configs.pop_back();
    });
}
