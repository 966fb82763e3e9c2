/*
 * Turns page data into controls by looking up a type key and calling the plain function pointers
 * stored for it. Rows of a static table become one record per key, and an entry point finds the
 * record for its element or dictionary, then runs the create or update function that fits that
 * input form. Those functions receive only the page data and, for an update, the old control, so
 * the merchant, template name, configuration name and configuration reach them through shared
 * static state. That state belongs to the whole process, which makes the order of calls matter: a
 * later entry point call changes what the earlier call's values read as.
 */
#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Forward declarations are enough because these types appear only in references, pointers and
// pf::Ref signatures here. Code that calls a maker or uses its result needs the full definitions.
class GXControl;
class GXMerchant;
class KRXFeedElement;

// Notification (object: the poster) posted when a poster maker refreshes a poster in place.
inline constexpr const char* KRXFeedControlFactoryItemWasUpdated = "KRXFeedControlFactoryItemWasUpdated";

// The factory's stacked configuration: what the controls made while it is current share.
struct KRXFeedControlFactoryConfig {
    // False in a freshly made config. To change one setting and keep the rest of what is in force,
    // take the copy from config(), edit it and push that. Pushing a new config instead also puts
    // this flag back to false for the controls made under it.
    bool posterLoadsWithoutAnimations = false;
};

// One registered type key. Makers take either an element or a page dictionary; a key whose maker
// has no dictionary form makes nothing from a dictionary.
struct KRXFeedControlTypeRecord {
    using ElementCreate = pf::Ref<GXControl> (*)(KRXFeedElement& element);
    using DictionaryCreate = pf::Ref<GXControl> (*)(const pf::Value& dictionary);
    using ElementUpdate = pf::Ref<GXControl> (*)(GXControl& control, KRXFeedElement& element);
    using DictionaryUpdate = pf::Ref<GXControl> (*)(GXControl& control, const pf::Value& dictionary);
    // A number whose integer value is the height; anything else counts as none.
    using ElementHeight = pf::Value (*)(KRXFeedElement& element);
    using DictionaryHeight = pf::Value (*)(const pf::Value& dictionary);

    // The record owns its key text, while a table row only points to characters. A row with two
    // spellings therefore needs two records, each with its own key.
    std::string key;
    // Plain function pointers carry no captured state. A create function sees its argument and
    // whatever it reads from the factory's statics, so a new per-call input has to become another
    // current value or a change to all these signatures.
    ElementCreate createElement = nullptr;
    // Null means that the type has no dictionary form. Test it before the call, because calling
    // through a null function pointer is undefined behaviour.
    DictionaryCreate createDictionary = nullptr;
    // Returns a Ref instead of refreshing silently, so the function can answer with a different
    // control from the one it was given.
    ElementUpdate updateElement = nullptr;
    // Set independently of the element form. A type may be updatable from one kind of input and
    // not from the other.
    DictionaryUpdate updateDictionary = nullptr;
    // The exact class an existing control needs for the update operation; empty until given or
    // remembered from the key's first control.
    std::string controlClass;
    // Starts at zero, the same value that a row uses for having no preferred height, so a record
    // that is never given a height reads as having none.
    double normalizedHeight = 0;
    // Gets the page data itself, so the height can vary with the content, which the fixed number
    // above can't do. The pf::Value result lets it answer that there is no height without
    // reserving a special number.
    ElementHeight heightElement = nullptr;
    DictionaryHeight heightDictionary = nullptr;

    // True when either pointer is set, so it doesn't prove that the form a caller wants exists.
    // With updateElement set and updateDictionary null it returns true, yet a dictionary update
    // still has nothing to call. Check the specific pointer before using it.
    bool hasUpdateOperation() const { return updateElement || updateDictionary; }
};

// One row of the registry table: up to two spellings of a type key sharing their operations,
// and a preferred height in the 720-line design space (0: none).
struct KRXFeedControlTypeRow {
    // The characters aren't copied into the row, so they must outlive it, as string literals do. A
    // row written with one spelling gets a null second entry from aggregate initialisation, and
    // code that walks both entries has to skip that null.
    std::array<const char*, 2> keys;
    // The fields from here on have no default initialisers, and a table row fills them by
    // position. A field added in the middle shifts the values after it in each existing row. A row
    // declared without braces has indeterminate pointers and height, while empty braces give nulls
    // and zero.
    KRXFeedControlTypeRecord::ElementCreate createElement;
    KRXFeedControlTypeRecord::DictionaryCreate createDictionary;
    KRXFeedControlTypeRecord::ElementUpdate updateElement;
    KRXFeedControlTypeRecord::DictionaryUpdate updateDictionary;
    // Measured against a screen 720 lines high, whatever the real one is. For example, 72 is a
    // tenth of the height, which corresponds to 108 on a 1080-line screen.
    float height;
    // Needed for a type whose height depends on the item shown. The two height functions follow
    // the same split as the create functions, one for elements and one for dictionaries.
    KRXFeedControlTypeRecord::ElementHeight heightElement;
    KRXFeedControlTypeRecord::DictionaryHeight heightDictionary;
    // May be null when the class isn't known in advance, which leaves the record's string empty
    // until a first control supplies it. Don't build a std::string straight from a null pointer,
    // since that is undefined behaviour. Naming the class here makes the update check independent
    // of which control happens to be made first.
    const char* controlClass;
};

// Makes every visible piece of a channel page, from a whole screen down to one badge, from a
// page element or a page dictionary by its type key. The registry is built on first use, at the
// screen size of that moment; the current merchant, template name and configuration name are set
// by each entry point for the makers to read, and are never cleared. Main thread only.
class KRXFeedControlFactory {
public:
    // No instance can be made. All the functions are static, so there is one shared set of
    // registry, configuration and current values, not one for each user of the class.
    KRXFeedControlFactory() = delete;

    // The simplest way in for an element. A maker may use the entry points for its own children,
    // and each such call sets the current values again. Read what the outer control needs before
    // making a child, or the child's values may be read in their place.
    static pf::Ref<GXControl> controlForFeedElement(KRXFeedElement& element);
    // std::nullopt says that no template was chosen. A string literal passed here becomes a
    // temporary that dies when the call ends, so a name that is needed later has to be kept as a
    // copy, not as a reference to the argument.
    static pf::Ref<GXControl> controlForFeedElementTemplateName(KRXFeedElement& element,
                                                                const std::optional<std::string>& templateName);
    // The one element entry point that accepts a configuration name. Neither the dictionary calls
    // nor the update calls have a parameter for it, so a maker that depends on that name can't be
    // handed one through them.
    static pf::Ref<GXControl> controlForFeedElementTemplateNameConfigurationName(
        KRXFeedElement& element, const std::optional<std::string>& templateName,
        const std::optional<std::string>& configurationName);

    // The merchant is an explicit argument here, whereas the element calls take none. Pass the
    // merchant that the dictionary belongs to, because the makers receive only the dictionary and
    // look to the factory for the rest.
    static pf::Ref<GXControl> controlForDictionaryMerchant(const pf::Value& dictionary,
                                                           const pf::Ref<GXMerchant>& merchant);
    static pf::Ref<GXControl> controlForDictionaryMerchantTemplateName(const pf::Value& dictionary,
                                                                       const pf::Ref<GXMerchant>& merchant,
                                                                       const std::optional<std::string>& templateName);

    // The existing control refreshed in place, or a new one that replaces it.
    static pf::Ref<GXControl> updateControlWithFeedElement(GXControl& control, KRXFeedElement& element);
    // Go on with the returned control and not with the one passed in. When the two differ, the
    // caller has to put the new one in the old one's place, since nothing in this signature gives
    // the factory the parent. The old control must stay alive for the whole call, as it comes in
    // by plain reference.
    static pf::Ref<GXControl> updateControlWithFeedElementTemplateName(GXControl& control, KRXFeedElement& element,
                                                                       const std::optional<std::string>& templateName);
    // The dictionary may describe a different type from the one the control was made for. The
    // record found for the new data decides whether the old control can be reused, and its
    // controlClass asks for the exact class, so an instance of a subclass doesn't qualify.
    static pf::Ref<GXControl> updateControlWithDictionaryMerchant(GXControl& control, const pf::Value& dictionary,
                                                                  const pf::Ref<GXMerchant>& merchant);
    // Pass the template name again when refreshing a control that was made with one. The control
    // reference alone doesn't tell the makers which template is current.
    static pf::Ref<GXControl> updateControlWithDictionaryMerchantTemplateName(
        GXControl& control, const pf::Value& dictionary, const pf::Ref<GXMerchant>& merchant,
        const std::optional<std::string>& templateName);

    // The text laid over an image header (title or subtitle) or a dynamic image header, by the
    // page's alignment name ("left", "center", "right").
    static pf::Ref<GXControl> textOverlayForImageHeaderAlignment(const std::string& text, bool title,
                                                                 const std::string& alignment);
    // Takes the same arguments as the image header form, so the compiler can't catch a call to the
    // wrong one. The choice of header kind lies in the function name alone.
    static pf::Ref<GXControl> textOverlayForDynamicImageHeaderAlignment(const std::string& text, bool title,
                                                                        const std::string& alignment);

    // In the current screen's units; 0 when the type has none.
    static float preferredHeightForElement(KRXFeedElement& element);
    // Needs only the page data, so a layout can ask for the height before a control exists. Zero
    // is an answer meaning no preference and should not be taken as a real height of nothing.
    static float preferredHeightForDictionary(const pf::Value& dictionary);

    // A copy of the current configuration.
    static KRXFeedControlFactoryConfig config();
    // Pushes a copy; with autoRestore it is taken off again once the current main-thread task
    // has ended, so it covers exactly what is made until then. The default is never removed.
    static void saveAndSetConfigAutoRestore(const KRXFeedControlFactoryConfig& config, bool autoRestore);

    // Returns a reference to shared state, not a snapshot. Code that runs after the maker has
    // returned, such as a callback, may find another call's merchant here. Copy the Ref while the
    // control is being made if it is needed later.
    static const pf::Ref<GXMerchant>& currentMerchant();
    // A pointer or reference to the string inside the optional can become invalid when the next
    // entry point call assigns a new value. Copy the string to keep it.
    static const std::optional<std::string>& currentTemplateName();
    // Outside a maker this tells only what was last set and says nothing about any particular
    // control.
    static const std::optional<std::string>& currentConfigurationName();

    // The registry's table, in registration order.
    static std::span<const KRXFeedControlTypeRow> registryTable();
    // The registered keys in the order they were registered.
    static std::vector<std::string> registeredTypeKeys();
    // Null for a key that is not registered.
    static const KRXFeedControlTypeRecord* recordForTypeKey(const std::string& key);

    // Replaces the registry with one built from `rows` at the current screen size (the real
    // table when none is given) for the object's life; the configuration stack starts afresh.
    class ScopedRegistryForTesting {
    public:
        // Objects of this class that are alive together should end in the reverse order of their
        // creation, so that each one puts back what it found. Local variables in nested scopes do
        // this by themselves.
        ScopedRegistryForTesting();
        // Takes the vector by value, so the caller's own copy isn't touched, but the rows still
        // point to the caller's key and class-name characters. Explicit stops a vector from
        // turning into a registry swap by implicit conversion.
        explicit ScopedRegistryForTesting(std::vector<KRXFeedControlTypeRow> rows);
        // Declared here and defined where Saved is complete, because std::unique_ptr needs the
        // full type to delete it. A defaulted destructor in this header would fail to compile
        // wherever it was used.
        ~ScopedRegistryForTesting();
        // One swap must be undone once. Deleting the copy operations also keeps the compiler from
        // generating move operations, so the object stays tied to the scope that made it.
        ScopedRegistryForTesting(const ScopedRegistryForTesting&) = delete;
        ScopedRegistryForTesting& operator=(const ScopedRegistryForTesting&) = delete;

    private:
        // Defined out of line, which keeps what is saved out of this header and lets it change
        // without recompiling the files that include it.
        struct Saved;
        std::unique_ptr<Saved> _saved;
    };

private:
    friend class ScopedRegistryForTesting;
    // Also left incomplete here. Outside code can see single records and the table rows but not
    // how records are stored.
    struct Registry;
    static Registry& registry();
    // Returns a reference to the pointer itself, so the caller can install another registry by
    // assigning to it. registry() gives access only to the contents of the one in use.
    static Registry*& installedRegistry();

    // The pointer is not const because a record can change after registration: its controlClass
    // may be filled in from the first control made. The public recordForTypeKey hands out a const
    // pointer, so that write stays inside the class.
    static KRXFeedControlTypeRecord* registeredRecord(const std::string& key);
    // Answers with a pointer, so there is a way to report that no record fits. Check for null
    // before reading any of the operations.
    static KRXFeedControlTypeRecord* recordForFeedElement(KRXFeedElement& element);
    static KRXFeedControlTypeRecord* recordForFeedDictionary(const pf::Value& dictionary);
    // The control comes as a pointer, so null is a possible argument here, unlike in the update
    // functions, which take a reference. The type is passed beside the element, which keeps this
    // step on the key that the caller worked with.
    static void _configureControlTypeFeedElement(GXControl* control, const std::string& type,
                                                 KRXFeedElement& element);
    // Gets the merchant as an argument, so it doesn't have to rely on the current merchant still
    // being the right one after the maker has run.
    static void _configureControlTypeDictionaryMerchant(GXControl* control, const std::string& type,
                                                        const pf::Value& dictionary,
                                                        const pf::Ref<GXMerchant>& merchant);

    // The makers, one per row of the table; those of later families answer "no maker yet" until
    // they are written.
    static pf::Ref<GXControl> _genericCollection(KRXFeedElement& element);
    // The two forms of a maker share one name and differ only in their parameter. When the name is
    // put into a table row, the pointer type of the field picks the overload, so the element and
    // dictionary fields can be written with the same name.
    static pf::Ref<GXControl> _genericCollection(const pf::Value& dictionary);
    static pf::Ref<GXControl> _itemCollectionWithImageHeader(KRXFeedElement& element);
    static pf::Ref<GXControl> _itemCollectionWithImageHeader(const pf::Value& dictionary);
    static pf::Ref<GXControl> _listByNavigation(KRXFeedElement& element);
    static pf::Ref<GXControl> _listByNavigation(const pf::Value& dictionary);
    static pf::Ref<GXControl> _viewWithNavigationBar(KRXFeedElement& element);
    static pf::Ref<GXControl> _viewWithNavigationBar(const pf::Value& dictionary);
    static pf::Ref<GXControl> _optionDialog(KRXFeedElement& element);
    static pf::Ref<GXControl> _optionDialog(const pf::Value& dictionary);
    static pf::Ref<GXControl> _listScrollerSplit(KRXFeedElement& element);
    static pf::Ref<GXControl> _listScrollerSplit(const pf::Value& dictionary);
    // Has no dictionary overload, and the same goes for a few other makers such as _search,
    // _videoPlayer and _photo. Their rows need a null in the dictionary field. Adding that form
    // later takes both an overload here and the matching entry in the row.
    static pf::Ref<GXControl> _scroller(KRXFeedElement& element);
    static pf::Ref<GXControl> _itemDetail(KRXFeedElement& element);
    static pf::Ref<GXControl> _itemDetail(const pf::Value& dictionary);
    static pf::Ref<GXControl> _itemDetailWithImageHeader(KRXFeedElement& element);
    static pf::Ref<GXControl> _dialog(KRXFeedElement& element);
    static pf::Ref<GXControl> _dialog(const pf::Value& dictionary);
    static pf::Ref<GXControl> _optionList(KRXFeedElement& element);
    static pf::Ref<GXControl> _optionList(const pf::Value& dictionary);
    static pf::Ref<GXControl> _search(KRXFeedElement& element);
    static pf::Ref<GXControl> _authentication(KRXFeedElement& element);
    static pf::Ref<GXControl> _scriptRunner(KRXFeedElement& element);
    static pf::Ref<GXControl> _scriptRunner(const pf::Value& dictionary);
    static pf::Ref<GXControl> _scriptView(KRXFeedElement& element);
    static pf::Ref<GXControl> _scriptView(const pf::Value& dictionary);
    static pf::Ref<GXControl> _videoPlayer(KRXFeedElement& element);
    static pf::Ref<GXControl> _audioPlayer(KRXFeedElement& element);
    static pf::Ref<GXControl> _shelfList(KRXFeedElement& element);
    static pf::Ref<GXControl> _shelfList(const pf::Value& dictionary);
    static pf::Ref<GXControl> _standings(KRXFeedElement& element);
    static pf::Ref<GXControl> _standings(const pf::Value& dictionary);
    static pf::Ref<GXControl> _scrollingText(KRXFeedElement& element);
    static pf::Ref<GXControl> _mediaBrowser(KRXFeedElement& element);
    static pf::Ref<GXControl> _grid(KRXFeedElement& element);
    static pf::Ref<GXControl> _grid(const pf::Value& dictionary);
    static pf::Ref<GXControl> _pagedGrid(KRXFeedElement& element);
    static pf::Ref<GXControl> _pagedGrid(const pf::Value& dictionary);
    static pf::Ref<GXControl> _shelf(KRXFeedElement& element);
    static pf::Ref<GXControl> _shelf(const pf::Value& dictionary);
    static pf::Ref<GXControl> _adornedShelf(KRXFeedElement& element);
    static pf::Ref<GXControl> _adornedShelf(const pf::Value& dictionary);
    static pf::Ref<GXControl> _showcase(KRXFeedElement& element);
    static pf::Ref<GXControl> _showcase(const pf::Value& dictionary);
    static pf::Ref<GXControl> _superShowcase(KRXFeedElement& element);
    static pf::Ref<GXControl> _superShowcase(const pf::Value& dictionary);
    static pf::Ref<GXControl> _simpleHeader(KRXFeedElement& element);
    static pf::Ref<GXControl> _simpleHeader(const pf::Value& dictionary);
    static pf::Ref<GXControl> _imageHeaderDeprecated(KRXFeedElement& element);
    static pf::Ref<GXControl> _imageHeaderDeprecated(const pf::Value& dictionary);
    static pf::Ref<GXControl> _tabWithTitle(KRXFeedElement& element);
    static pf::Ref<GXControl> _tabWithTitle(const pf::Value& dictionary);
    static pf::Ref<GXControl> _tumblerListHeader(KRXFeedElement& element);
    static pf::Ref<GXControl> _tumblerListHeader(const pf::Value& dictionary);
    static pf::Ref<GXControl> _metadataTitleHeader(KRXFeedElement& element);
    static pf::Ref<GXControl> _metadataTitleHeader(const pf::Value& dictionary);
    static pf::Ref<GXControl> _bannerHeader(KRXFeedElement& element);
    static pf::Ref<GXControl> _bannerHeader(const pf::Value& dictionary);
    static pf::Ref<GXControl> _imageHeader(KRXFeedElement& element);
    static pf::Ref<GXControl> _imageHeader(const pf::Value& dictionary);
    static pf::Ref<GXControl> _imageHeaderWithButtons(KRXFeedElement& element);
    static pf::Ref<GXControl> _imageHeaderWithButtons(const pf::Value& dictionary);
    static pf::Ref<GXControl> _dynamicImageHeader(KRXFeedElement& element);
    static pf::Ref<GXControl> _dynamicImageHeader(const pf::Value& dictionary);
    static pf::Ref<GXControl> _menuItemButton(KRXFeedElement& element);
    static pf::Ref<GXControl> _menuItemButton(const pf::Value& dictionary);
    static pf::Ref<GXControl> _oneLineMenuItem(KRXFeedElement& element);
    static pf::Ref<GXControl> _oneLineMenuItem(const pf::Value& dictionary);
    static pf::Ref<GXControl> _searchTermMenuItem(KRXFeedElement& element);
    static pf::Ref<GXControl> _searchTermMenuItem(const pf::Value& dictionary);
    static pf::Ref<GXControl> _twoLineMenuItem(KRXFeedElement& element);
    static pf::Ref<GXControl> _twoLineMenuItem(const pf::Value& dictionary);
    static pf::Ref<GXControl> _twoLineEnhancedMenuItem(KRXFeedElement& element);
    static pf::Ref<GXControl> _twoLineEnhancedMenuItem(const pf::Value& dictionary);
    static pf::Ref<GXControl> _posterMenuItem(KRXFeedElement& element);
    static pf::Ref<GXControl> _posterMenuItem(const pf::Value& dictionary);
    static pf::Ref<GXControl> _imageTextImageMenuItem(KRXFeedElement& element);
    static pf::Ref<GXControl> _imageTextImageMenuItem(const pf::Value& dictionary);
    static pf::Ref<GXControl> _signInSignOutMenuItem(KRXFeedElement& element);
    static pf::Ref<GXControl> _signInSignOutMenuItem(const pf::Value& dictionary);
    static pf::Ref<GXControl> _addToFavoritesMenuItem(KRXFeedElement& element);
    static pf::Ref<GXControl> _addToFavoritesMenuItem(const pf::Value& dictionary);
    static pf::Ref<GXControl> _comboMenuItem(KRXFeedElement& element);
    static pf::Ref<GXControl> _comboMenuItem(const pf::Value& dictionary);
    static pf::Ref<GXControl> _mediaParade(KRXFeedElement& element);
    static pf::Ref<GXControl> _mediaParade(const pf::Value& dictionary);
    static pf::Ref<GXControl> _crossFadePreview(KRXFeedElement& element);
    static pf::Ref<GXControl> _crossFadePreview(const pf::Value& dictionary);
    static pf::Ref<GXControl> _keyedPreview(KRXFeedElement& element);
    static pf::Ref<GXControl> _keyedPreview(const pf::Value& dictionary);
    static pf::Ref<GXControl> _longDescriptionPreview(KRXFeedElement& element);
    static pf::Ref<GXControl> _longDescriptionPreview(const pf::Value& dictionary);
    static pf::Ref<GXControl> _basketballScoreboardCourtPreview(KRXFeedElement& element);
    static pf::Ref<GXControl> _basketballScoreboardCourtPreview(const pf::Value& dictionary);
    static pf::Ref<GXControl> _headToHeadBanner(KRXFeedElement& element);
    static pf::Ref<GXControl> _headToHeadBanner(const pf::Value& dictionary);
    static pf::Ref<GXControl> _imagePreview(KRXFeedElement& element);
    static pf::Ref<GXControl> _imagePreview(const pf::Value& dictionary);
    static pf::Ref<GXControl> _mediaPreview(KRXFeedElement& element);
    static pf::Ref<GXControl> _mediaPreview(const pf::Value& dictionary);
    static pf::Ref<GXControl> _moviePoster(KRXFeedElement& element);
    static pf::Ref<GXControl> _moviePoster(const pf::Value& dictionary);
    static pf::Ref<GXControl> _squarePoster(KRXFeedElement& element);
    static pf::Ref<GXControl> _squarePoster(const pf::Value& dictionary);
    // The leading underscore is what makes this a legal name, since a C++ identifier can't begin
    // with a digit.
    static pf::Ref<GXControl> _16By9Poster(KRXFeedElement& element);
    static pf::Ref<GXControl> _16By9Poster(const pf::Value& dictionary);
    static pf::Ref<GXControl> _4By3Poster(KRXFeedElement& element);
    static pf::Ref<GXControl> _4By3Poster(const pf::Value& dictionary);
    static pf::Ref<GXControl> _goldenRatioPoster(KRXFeedElement& element);
    static pf::Ref<GXControl> _goldenRatioPoster(const pf::Value& dictionary);
    static pf::Ref<GXControl> _ParvelUserPoster(KRXFeedElement& element);
    static pf::Ref<GXControl> _ParvelUserPoster(const pf::Value& dictionary);
    static pf::Ref<GXControl> _showcasePoster(KRXFeedElement& element);
    static pf::Ref<GXControl> _showcasePoster(const pf::Value& dictionary);
    static pf::Ref<GXControl> _superShowcasePoster(KRXFeedElement& element);
    static pf::Ref<GXControl> _superShowcasePoster(const pf::Value& dictionary);
    static pf::Ref<GXControl> _textDivider(KRXFeedElement& element);
    static pf::Ref<GXControl> _textDivider(const pf::Value& dictionary);
    static pf::Ref<GXControl> _horizontalDivider(KRXFeedElement& element);
    static pf::Ref<GXControl> _horizontalDivider(const pf::Value& dictionary);
    static pf::Ref<GXControl> _collectionDivider(KRXFeedElement& element);
    static pf::Ref<GXControl> _collectionDivider(const pf::Value& dictionary);
    static pf::Ref<GXControl> _smallCollectionDivider(KRXFeedElement& element);
    static pf::Ref<GXControl> _smallCollectionDivider(const pf::Value& dictionary);
    static pf::Ref<GXControl> _imageWithLabels(KRXFeedElement& element);
    static pf::Ref<GXControl> _imageWithLabels(const pf::Value& dictionary);
    static pf::Ref<GXControl> _baseballLineScoreWithBanners(KRXFeedElement& element);
    static pf::Ref<GXControl> _baseballLineScoreWithBanners(const pf::Value& dictionary);
    static pf::Ref<GXControl> _hockeyLineScoreWithBanners(KRXFeedElement& element);
    static pf::Ref<GXControl> _hockeyLineScoreWithBanners(const pf::Value& dictionary);
    static pf::Ref<GXControl> _actionButton(KRXFeedElement& element);
    static pf::Ref<GXControl> _actionButton(const pf::Value& dictionary);
    static pf::Ref<GXControl> _dashedActionButton(KRXFeedElement& element);
    static pf::Ref<GXControl> _dashedActionButton(const pf::Value& dictionary);
    static pf::Ref<GXControl> _addToFavoritesActionButton(KRXFeedElement& element);
    static pf::Ref<GXControl> _addToFavoritesActionButton(const pf::Value& dictionary);
    static pf::Ref<GXControl> _mediaBadges(KRXFeedElement& element);
    static pf::Ref<GXControl> _mediaBadges(const pf::Value& dictionary);
    static pf::Ref<GXControl> _starRating(KRXFeedElement& element);
    static pf::Ref<GXControl> _starRating(const pf::Value& dictionary);
    static pf::Ref<GXControl> _rottenTomatoesRating(KRXFeedElement& element);
    static pf::Ref<GXControl> _rottenTomatoesRating(const pf::Value& dictionary);
    static pf::Ref<GXControl> _progressBar(KRXFeedElement& element);
    static pf::Ref<GXControl> _progressBar(const pf::Value& dictionary);
    static pf::Ref<GXControl> _subScroller(KRXFeedElement& element);
    static pf::Ref<GXControl> _subScroller(const pf::Value& dictionary);
    static pf::Ref<GXControl> _photoBatch(KRXFeedElement& element);
    static pf::Ref<GXControl> _photoBatch(const pf::Value& dictionary);
    static pf::Ref<GXControl> _photo(KRXFeedElement& element);
    static pf::Ref<GXControl> _video(KRXFeedElement& element);
    static pf::Ref<GXControl> _textDetail(KRXFeedElement& element);
    static pf::Ref<GXControl> _textDetail(const pf::Value& dictionary);
    // Update functions receive a plain GXControl reference, which says nothing about the real
    // class. Match the control against the record's controlClass before calling one, because
    // treating it as another class would be undefined behaviour.
    static pf::Ref<GXControl> _tabWithTitleUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _tabWithTitleUpdate(GXControl& control, const pf::Value& dictionary);
    static pf::Ref<GXControl> _tumblerListHeaderUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _tumblerListHeaderUpdate(GXControl& control, const pf::Value& dictionary);
    // No create function has the matching name, unlike for the other updates. One function can
    // serve several rows, while the class test still uses each record's own controlClass.
    static pf::Ref<GXControl> _menuItemUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _menuItemUpdate(GXControl& control, const pf::Value& dictionary);
    static pf::Ref<GXControl> _mediaParadeUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _mediaParadeUpdate(GXControl& control, const pf::Value& dictionary);
    static pf::Ref<GXControl> _crossFadePreviewUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _crossFadePreviewUpdate(GXControl& control, const pf::Value& dictionary);
    // An observer of the update notification can tell which poster changed by the object that
    // posted it. This works for a refresh in place, but a replacement is a new object, so anyone
    // who watches the old one has to move to the returned control.
    static pf::Ref<GXControl> _moviePosterUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _moviePosterUpdate(GXControl& control, const pf::Value& dictionary);
    static pf::Ref<GXControl> _squarePosterUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _squarePosterUpdate(GXControl& control, const pf::Value& dictionary);
    static pf::Ref<GXControl> _16By9PosterUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _16By9PosterUpdate(GXControl& control, const pf::Value& dictionary);
    static pf::Ref<GXControl> _4By3PosterUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _4By3PosterUpdate(GXControl& control, const pf::Value& dictionary);
    static pf::Ref<GXControl> _goldenRatioPosterUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _goldenRatioPosterUpdate(GXControl& control, const pf::Value& dictionary);
    static pf::Ref<GXControl> _ParvelUserPosterUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _ParvelUserPosterUpdate(GXControl& control, const pf::Value& dictionary);
    static pf::Ref<GXControl> _showcasePosterUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _showcasePosterUpdate(GXControl& control, const pf::Value& dictionary);
    static pf::Ref<GXControl> _superShowcasePosterUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _superShowcasePosterUpdate(GXControl& control, const pf::Value& dictionary);
    static pf::Ref<GXControl> _baseballLineScoreWithBannersUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _baseballLineScoreWithBannersUpdate(GXControl& control, const pf::Value& dictionary);
    static pf::Ref<GXControl> _hockeyLineScoreWithBannersUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _hockeyLineScoreWithBannersUpdate(GXControl& control, const pf::Value& dictionary);
    static pf::Ref<GXControl> _actionButtonUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _actionButtonUpdate(GXControl& control, const pf::Value& dictionary);
    static pf::Ref<GXControl> _dashedActionButtonUpdate(GXControl& control, KRXFeedElement& element);
    static pf::Ref<GXControl> _dashedActionButtonUpdate(GXControl& control, const pf::Value& dictionary);
    // Height functions get no control, so they have to work from the page data alone. The result
    // is read as an integer, which means that a fractional part can't reach the layout, and a
    // result that isn't a number counts as no height.
    static pf::Value _shelfHeight(KRXFeedElement& element);
    static pf::Value _shelfHeight(const pf::Value& dictionary);
    // Each poster shape with its own height function has both input forms, so the same item can be
    // measured whether it arrives as an element or as a dictionary. Change the two together, or
    // the layout will depend on the form in which the page came.
    static pf::Value _moviePosterHeight(KRXFeedElement& element);
    static pf::Value _moviePosterHeight(const pf::Value& dictionary);
    static pf::Value _squarePosterHeight(KRXFeedElement& element);
    static pf::Value _squarePosterHeight(const pf::Value& dictionary);
    static pf::Value _16By9PosterHeight(KRXFeedElement& element);
    static pf::Value _16By9PosterHeight(const pf::Value& dictionary);
    static pf::Value _4By3PosterHeight(KRXFeedElement& element);
    static pf::Value _4By3PosterHeight(const pf::Value& dictionary);
};
