/*
 * Runs a list screen whose contents the user switches with a tumbler or tabs in the list's header.
 * A move first drops the work in progress for the old list and tells the last script event; the
 * chosen item then either runs the page's navigation script or has its URL loaded. A loaded page
 * is read off the main thread and handed back to it, where it fills the list only if it is still
 * the awaited one. Pages come as feed elements or as property lists, so the code that reads items,
 * titles and the current index handles both forms.
 */
#include "channels/screens/KRXListByNavigationController.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedListByNavigationElement.h"
#include "channels/pages/KRXFeedNavigationItemElement.h"
#include "channels/screens/KRXLoadedPage.h"
#include "channels/screens/KRXTabWithTitleListHeaderControl.h"
#include "channels/screens/KRXTumblerWithTextListHeaderControl.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "channels/script/KRXJSContext.h"
#include "merchants/KRXURLDocument.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/foundation/ObjectGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"

#include <algorithm>
#include <cmath>

namespace {

// Names the index for the tumbler's binding. valueForKey, setValueForKey and changeValueForKey
// have to use this same key, or the tumbler and the controller lose touch.
constexpr const char* kIndexKey = "currentTumblerItemIndex";
// Centred, truncated at the tail.
constexpr int kCentered = 2;
constexpr int kTruncateTail = 3;


pf::Value tabSubtitleAttributes() { return GXTextAttributesForFontStyle(23, 0, GXColorGray50(), kCentered, kTruncateTail); }

// A missing value and one of another kind, such as a number, both count as no string.
std::optional<std::string> stringOf(const pf::Value& value) {
    if (value.isString()) return value.stringValue();
    return std::nullopt;
}

}  // namespace

// What the script's thread keeps of the last navigation: the event object, protected from the
// collector while it is held.
struct KRXListByNavigationController::ScriptEvent {
    // Null while no event is held. It is read and written only in blocks given to the script
    // context, so it needs no lock.
    JSObjectRef event = nullptr;
};

// Creation

KRXListByNavigationController::KRXListByNavigationController(const pf::Ref<KRXFeedRootElement>& element)
    : KRXListPreviewController(element), _lastEvent(std::make_shared<ScriptEvent>()) {}

// The event state is shared because blocks waiting for the script's thread hold it too and can
// outlive the controller.
KRXListByNavigationController::KRXListByNavigationController(const pf::Value& dictionary)
    : KRXListPreviewController(dictionary), _lastEvent(std::make_shared<ScriptEvent>()) {}

pf::Ref<KRXListByNavigationController> KRXListByNavigationController::initWithFeedElement(
    const pf::Ref<KRXFeedRootElement>& element) {
    return made<KRXListByNavigationController>(element);
}

pf::Ref<KRXListByNavigationController> KRXListByNavigationController::initWithDictionary(const pf::Value& dictionary) {
    return made<KRXListByNavigationController>(dictionary);
}

void KRXListByNavigationController::_setUp() {
    KRXListPreviewController::_setUp();
    // Only a feed element can bring a navigation script; for a property list _onNavigate stays
    // unset and items are followed by URL. A feed element of another type gets neither a starting
    // index nor an update here.
    if (auto* element = dynamic_cast<KRXFeedListByNavigationElement*>(feedElement().get())) {
        _onNavigate = element->onNavigate();
        // A negative index is raised to 0 before the cast; -1 would otherwise turn into
        // 4294967295.
        _initWithStartingIndex(uint32_t(std::max(element->currentIndex(), 0)));
        _updateWithFeedElementLoadType(*element, kKRXFeedLoadTypeInitial);
    } else if (!feedElement()) {
        const pf::Value page = data();
        const int64_t index = page["navigation"]["current-item-index"].intValue(0);
        // An index that does not fit 32 unsigned bits starts at the first item: -1 and 4294967296
        // both give 0.
        _initWithStartingIndex(index < 0 || index > int64_t(UINT32_MAX) ? 0 : uint32_t(index));
        _updateWithPropertyListLoadType(page, kKRXFeedLoadTypeInitial);
    }
}

void KRXListByNavigationController::_initWithStartingIndex(uint32_t index) {
    // The kind of header decides which control is wired up. With any other header both references
    // stay null, and the later code tests them before use.
    GXControl* header = mediaMenuView()->listHeader();
    if (auto* tabs = dynamic_cast<KRXTabWithTitleListHeaderControl*>(header)) {
        _tabListHeader = pf::Ref<KRXTabWithTitleListHeaderControl>(tabs);
        // The control gets a weak reference, so the header and the controller do not keep each
        // other alive.
        tabs->tab()->setTabControlDelegate(pf::IWeak<GXTabControlDelegate>(pf::Ref<KRXListByNavigationController>(this)));
    } else if (auto* tumbler = dynamic_cast<KRXTumblerWithTextListHeaderControl*>(header)) {
        _tumblerListHeader = pf::Ref<KRXTumblerWithTextListHeaderControl>(tumbler);
        pf::Ref<KRXListByNavigationController> self(this);
        tumbler->tumbler()->setDataSource(pf::IWeak<GXTumblerDataSource>(self));
        tumbler->tumbler()->setDelegate(pf::IWeak<GXTumblerDelegate>(self));
        // Written straight to the field, because the setter would start a navigation. It precedes
        // the binding so that the tumbler finds the starting index there.
        _currentTumblerItemIndex = index;
        tumbler->tumbler()->bindCurrentItemIndexBindingToObjectWithKeyPathOptions(*this, kIndexKey);
    }
}

KRXListByNavigationController::~KRXListByNavigationController() {
    if (_documentForTumblerChange) _documentForTumblerChange->cancel();
    if (_tumblerListHeader) {
        _tumblerListHeader->tumbler()->setDataSource(nullptr);
        _tumblerListHeader->tumbler()->setDelegate(nullptr);
    }
    if (_tabListHeader) _tabListHeader->tab()->setTabControlDelegate(nullptr);
    // The event object is released on the script's thread, where it was protected.
    pf::Ref<KRXFeedDocument> document = feedDocument();
    // The block captures the shared state and not the controller, which is already gone when the
    // block runs later on the script's thread.
    if (pf::Ref<KRXJSContext> context = document ? document->javaScriptContext() : nullptr)
        context->evaluate([state = _lastEvent](JSContextRef js) {
            if (state->event) JSValueUnprotect(js, state->event);
            state->event = nullptr;
        });
}

// The page's navigation items

size_t KRXListByNavigationController::navigationCount() const {
    if (auto* element = dynamic_cast<KRXFeedListByNavigationElement*>(feedElement().get()))
        return element->navigationItems().size();
    // Anything but an array counts as no items, so a navigation to whatever index then ends in the
    // log message of _didNavigateToIndex.
    const pf::Value& items = data()["navigation"]["items"];
    return items.isArray() ? items.count() : 0;
}

// Each item's title, or null where an item has none (or is of the wrong kind).
std::vector<pf::Value> KRXListByNavigationController::navigationTitles() const {
    std::vector<pf::Value> titles;
    if (auto* element = dynamic_cast<KRXFeedListByNavigationElement*>(feedElement().get())) {
        for (const pf::Ref<KRXFeedElement>& item : element->navigationItems()) {
            auto* navigation = dynamic_cast<KRXFeedNavigationItemElement*>(item.get());
            // The null keeps the item's place, so that titles[i] belongs to item i. Items titled
            // A, untitled and C give A, null, C.
            titles.push_back(navigation && navigation->title() ? pf::Value(*navigation->title()) : pf::Value());
        }
        return titles;
    }
    const pf::Value& items = data()["navigation"]["items"];
    if (!items.isArray()) return titles;
    for (const pf::Value& item : items.arrayValue()) titles.push_back(item.isDictionary() ? item["title"] : pf::Value());
    return titles;
}

// Screen life

void KRXListByNavigationController::wasPushed() {
    KRXListPreviewController::wasPushed();
    GXControllerStack* controllers = stack();
    const std::optional<std::string> path = controllers ? controllers->stackPathForController(*this) : std::nullopt;
    const std::string page = pageID();
    // A stack path "root" and a page ID "films" give the identifier "root.films". If either is
    // missing or empty, the list keeps the identifier it had.
    if (path && !path->empty() && !page.empty()) mediaMenuView()->list()->setIdentifier(pf::format("%@.%@", *path, page));
    if (std::optional<pf::Ref<pf::IndexPath>> row = _initialSelection())
        mediaMenuView()->list()->selectRowAtIndexPath(**row);
}

std::string KRXListByNavigationController::accessibilityLabel() const {
    if (_tumblerListHeader) return _tumblerListHeader->accessibilityLabel();
    if (_tabListHeader) return _tabListHeader->accessibilityLabel();
    return KRXListPreviewController::accessibilityLabel();
}

pf::Value KRXListByNavigationController::valueForKey(const std::string& key) const {
    if (key == kIndexKey) return pf::Value(int64_t(_currentTumblerItemIndex));
    return KRXListPreviewController::valueForKey(key);
}

void KRXListByNavigationController::setValueForKey(const pf::Value& value, const std::string& key) {
    // Only the index is handled here; other keys belong to the base class.
    if (key != kIndexKey) return KRXListPreviewController::setValueForKey(value, key);
    const int64_t index = value.intValue(0);
    // Goes through the setter, so a write by key, as from the tumbler's binding, also navigates.
    // Values out of range become 0, as in _setUp.
    setCurrentTumblerItemIndex(index < 0 || index > int64_t(UINT32_MAX) ? 0 : uint32_t(index));
}

// Moving between lists

void KRXListByNavigationController::setCurrentTumblerItemIndex(uint32_t index) {
    // Observers of the key are called below and may let go of the controller; this reference keeps
    // it alive until the method ends.
    pf::Ref<KRXListByNavigationController> keep(this);
    changeValueForKey(kIndexKey, [&] { _currentTumblerItemIndex = index; });
    if (_tumblerListHeader) GXAXPostFocusContextChange(_tumblerListHeader->tumbler());
    // The remembered preview row belongs to the list that is being left.
    _setLastPreviewIndexPath(nullptr);
    // Has to come before the navigation: it cancels whatever load is current, and in the other
    // order that would be the one just started.
    _didMove();
    _didNavigateToIndex(index);
}

uint32_t KRXListByNavigationController::itemCountForTumbler(GXTumblerControl&) { return uint32_t(navigationCount()); }

pf::Ref<GXControl> KRXListByNavigationController::tumblerControlItemAtIndex(GXTumblerControl&, uint32_t index) {
    const std::vector<pf::Value> titles = navigationTitles();
    auto text = pf::make<GXTextControl>();
    // The items take the style that the custom text does not use, the same choice as in
    // _updateListHeader, which measures the items with it. The two must agree or the measured
    // width is wrong.
    const pf::Value attributes = _tumblerListHeader && _tumblerListHeader->customTextOnTop()
                                     ? _tumblerCustomTextAttributes()
                                     : _tumblerTextAttributes();
    // An index past the end gives an empty text, as does a missing title, so the tumbler gets a
    // control in either case.
    const std::string title = index < titles.size() ? titles[index].stringValue() : std::string();
    text->setTextWithAttributes(title, attributes);
    if (feedElement() && index < titles.size()) text->setAccessibilityLabel(title);
    return text;
}

// Only drops the old list's work. The navigation itself follows when the bound index is set.
void KRXListByNavigationController::tumblerControlDidTumble(GXTumblerControl&) { _didMove(); }

// With tabs the two steps come from two callbacks: the old work is dropped before the selection,
// and the new list is fetched after it.
void KRXListByNavigationController::tabControlWillSelectTabItem(GXTabControl&, GXTabControlItem&) { _didMove(); }

void KRXListByNavigationController::tabControlDidSelectTabItem(GXTabControl& tabControl, GXTabControlItem&) {
    _didNavigateToIndex(tabControl.selectedTabItemIndex());
}

// Drops what is under way for the old list: document loads, the update task, a delayed preview and
// the script's event. It may run twice for one move, once for the tumble and once for the new
// index; the second time the event is already null and onCancel is not called again.
void KRXListByNavigationController::_didMove() {
    _cancelAllDocumentRequests();
    _cancelUpdateTask();
    _cancelPreviousLoadPreviewPerformSelector();
    _callJavaScriptEventOnCancel();
}

void KRXListByNavigationController::_didNavigateToIndex(int64_t index) {
    pf::Ref<KRXListByNavigationController> keep(this);
    // Done while the list still shows the old rows, before a load hides or replaces them.
    mediaMenuView()->list()->updatePersistentSavedSelection();
    const size_t count = navigationCount();
    // The sign is tested before the cast, since a negative index would become a huge unsigned
    // number. With 3 items the indexes 0 to 2 pass, and 3 ends in the log message.
    if (index >= 0 && size_t(index) < count) {
        if (auto* element = dynamic_cast<KRXFeedListByNavigationElement*>(feedElement().get())) {
            pf::Ref<KRXFeedElement> item = element->navigationItems()[size_t(index)];
            // The page's script takes precedence: when there is one, the item's own URL is not
            // loaded here.
            if (_onNavigate) {
                _callJavaScriptOnNavigateHandler(*item);
            } else {
                auto* navigation = dynamic_cast<KRXFeedNavigationItemElement*>(item.get());
                // An item of the wrong kind is treated like one without a URL, which
                // _loadListForURL logs and ignores.
                _loadListForURL(navigation ? navigation->url() : std::nullopt);
            }
            return;
        }
        _loadListForURL(stringOf(data()["navigation"]["items"][size_t(index)]["url"]));
        return;
    }
    _KRXLog(3, kKRXFeedParserLog, "Cannot navigate to item at index %ld because there are only %d entries.", index,
            int(count));
}

void KRXListByNavigationController::_loadListForURL(const std::optional<std::string>& url) {
    if (!url || url->empty()) {
        _KRXLog(3, kKRXFeedParserLog, "Expected URL but got none.");
        return;
    }
    _cancelUpdateTask();
    // Must precede the assignment of the new document below, because it cancels the one held in
    // _documentForTumblerChange.
    _cancelAllDocumentRequests();
    _cancelPreviousLoadPreviewPerformSelector();
    _showSpinner(true);
    pf::Ref<KRXURLDocument> document = KRXLoadedPage::startLoading(*url, merchant(), false);
    // Marks this load as the awaited one; _documentReady compares against it.
    _documentForTumblerChange = document;
    // Both references are weak: the block is handed to the document, which should not keep itself
    // alive through it, and a load should not hold on to a screen that has been closed.
    pf::Weak<KRXListByNavigationController> weak(this);
    pf::Weak<KRXURLDocument> loading(document.get());
    document->loadWithReponseBlock([weak, loading] {
        // The list document completes off the main thread, where its page is built; an answer for
        // a document that was replaced in the meantime (and so cancelled) is not read at all.
        pf::Ref<KRXURLDocument> done = loading.strongRef();
        if (!done || done->isCanceled() || !weak.strongRef()) return;
        const std::string url = pf::format("%@", done->metadataForKey("music.store.control.loaded.metadata"));
        KRXLoadedPage page = KRXLoadedPage::read(*done, url);
        // Only logs. The page is still passed on, since _documentReady also has to bring the old
        // list back after a failure.
        if (!page.isPropertyList && !page.failed && (!page.document || !page.document->rootElement()))
            _KRXLog(3, kKRXFeedParserLog, "Failed to create KRXFeedDocument from response data at %@", url);
        // The document is captured strongly here, so it still exists when _documentReady compares
        // it with the awaited one.
        KRXPerformBlockOnMainThread([weak, done, page, url] {
            if (pf::Ref<KRXListByNavigationController> screen = weak.strongRef()) screen->_documentReady(done, page, url);
        });
    });
}

void KRXListByNavigationController::_documentReady(const pf::Ref<KRXURLDocument>& document, const KRXLoadedPage& page,
                                                   const std::string& url) {
    // The user may have moved on after the check on the loading thread but before this block ran.
    // The awaited document is then another one or null, and the late answer is dropped.
    if (document != _documentForTumblerChange) return;
    pf::Ref<KRXListByNavigationController> keep(this);
    _documentForTumblerChange->cancel();
    // Cleared before the update, so that nothing called from there takes the finished load for one
    // in progress.
    _documentForTumblerChange = nullptr;
    pf::Ref<KRXFeedRootElement> root = page.document ? page.document->rootElement() : nullptr;
    // A dictionary or a navigation list element replaces the contents. Everything else, including
    // a failed load and a feed element of another type, ends in the last branch.
    if (page.isPropertyList && page.propertyList.isDictionary()) {
        _showList();
        setCurrentURL(pf::URL::URLWithString(url));
        _updateWithPropertyListLoadType(page.propertyList, kKRXFeedLoadTypeNavigation);
    } else if (dynamic_cast<KRXFeedListByNavigationElement*>(root.get())) {
        _showList();
        setCurrentURL(pf::URL::URLWithString(url));
        _updateWithFeedElementLoadType(*root, kKRXFeedLoadTypeNavigation);
    } else {
        // The list the user had stays usable rather than hidden until the next navigation.
        _showList();
        const std::string kind = page.isPropertyList ? page.propertyList.typeName()
                                 : root                ? GXClassName(*root)
                                                       : std::string("(null)");
        _KRXLog(3, kKRXFeedParserLog,
                "Response was nil or not a dictionary or not the appropriate feed element type. %@, %@", kind, url);
    }
}

void KRXListByNavigationController::_cancelAllDocumentRequests() {
    // Adds the load of the next list to the requests that the base class cancels.
    _cancelDocumentRequest(_documentForTumblerChange);
    KRXListPreviewController::_cancelAllDocumentRequests();
}

void KRXListByNavigationController::_showSpinner(bool show) {
    GXMediaMenuView* view = mediaMenuView();
    view->setShowListSpinner(show);
    // Passing false only stops the spinner; making the list visible and focusable again is left to
    // _showList.
    if (!show) return;
    view->list()->setAcceptsFocus(false);
    view->list()->setHidden(true);
    // The preview shown belongs to a row of the list that has just been hidden.
    view->setPreview(nullptr);
}

void KRXListByNavigationController::_showList() {
    GXMediaMenuView* view = mediaMenuView();
    view->setShowListSpinner(false);
    view->list()->setAcceptsFocus(true);
    // Reverses the hiding done by _showSpinner. It does not touch the preview, which was removed
    // and not kept.
    view->list()->setHidden(false);
}

// The navigation script

void KRXListByNavigationController::_callJavaScriptOnNavigateHandler(KRXFeedElement& item) {
    pf::Ref<KRXFeedDocument> document = feedDocument();
    pf::Ref<KRXJSContext> context = document ? document->javaScriptContext() : nullptr;
    if (!context || !_onNavigate) return;
    // The block below runs on the script's thread, so what it needs from the item and the
    // controller is copied into values first.
    const pf::Value identifier = item.identifier() ? pf::Value(*item.identifier()) : pf::Value();
    const std::string script = *_onNavigate;
    const std::string sourceURL = _inlineJavaScriptSourceURL().value_or("");
    context->evaluate([state = _lastEvent, identifier, script, sourceURL](JSContextRef js) {
        JSValueRef exception = nullptr;
        JSValueRef value = KRXJSValueFromYXObject(js, identifier, &exception);
        if (exception) {
            _KRXLog(3, kKRXJSLogComponent, "Exception while converting nav item id %@ to JS value. %@", identifier,
                    KRXYXStringFromException(js, exception));
            return;
        }
        // Each protect needs its own unprotect, so the earlier event is released before its
        // pointer is lost. A failure further down then leaves no event held, whereas a failed
        // conversion above leaves the earlier one in place.
        if (state->event) JSValueUnprotect(js, state->event);
        state->event = nullptr;
        JSObjectRef event = JSObjectMake(js, nullptr, nullptr);
        if (!KRXJSSetProperty(js, event, "navigationItemId", value, kJSPropertyAttributeNone, &exception) || exception) {
            _KRXLog(3, kKRXJSLogComponent, "Exception while setting property %@ on event. %@", "navigationItemId",
                    KRXYXStringFromException(js, exception));
            return;
        }
        // The script finds the event as the global "event", which exists only while it runs. There
        // it can read navigationItemId and attach an onCancel function for later.
        JSObjectRef global = JSContextGetGlobalObject(js);
        if (!KRXJSSetProperty(js, global, "event", event, kJSPropertyAttributeNone, &exception) || exception) {
            _KRXLog(3, kKRXJSLogComponent, "Exception while setting event on the global object. %@",
                    KRXYXStringFromException(js, exception));
            return;
        }
        KRXJSEvaluateScript(js, script, sourceURL, &exception);
        if (exception)
            if (auto page = KRXJavaScriptContext::contextFromJSContext(js)) page->logException(js, exception);
        // An exception from the script has been logged by now; left in place, it would make the
        // deletion below look failed.
        exception = nullptr;
        // The collector does not see a pointer kept in ScriptEvent, so the object has to be
        // protected before it is stored there. This happens even if the script threw, as it may
        // have set onCancel before that.
        JSValueProtect(js, event);
        state->event = event;
        if (!KRXJSDeleteProperty(js, global, "event", &exception) || exception)
            _KRXLog(3, kKRXJSLogComponent, "Exception while deleting the event from the global object. %@",
                    KRXYXStringFromException(js, exception));
    });
}

void KRXListByNavigationController::_callJavaScriptEventOnCancel() {
    // Events are made only for pages with a navigation script.
    if (!_onNavigate) return;
    pf::Ref<KRXFeedDocument> document = feedDocument();
    pf::Ref<KRXJSContext> context = document ? document->javaScriptContext() : nullptr;
    if (!context) return;
    context->evaluate([state = _lastEvent](JSContextRef js) {
        JSObjectRef event = state->event;
        if (!event) return;
        // Cleared before the call, so that a further cancel finds nothing and onCancel runs at
        // most once for an event.
        state->event = nullptr;
        JSValueRef exception = nullptr;
        KRXInvokeFunctionOnJSObject(js, event, "onCancel", 0, nullptr, &exception);
        if (exception)
            if (auto page = KRXJavaScriptContext::contextFromJSContext(js)) page->logException(js, exception);
        // Released last, because the object has to survive its own function call.
        JSValueUnprotect(js, event);
    });
}

// Updates

bool KRXListByNavigationController::_canHandleUpdateWithPropertyListLoadType(const pf::Value& propertyList, int) {
    // The page must name this template to be accepted as an update. Otherwise its "dialog" entry
    // is logged, and the refusal leaves the list as it is.
    if (propertyList["page-type"]["template-name"].stringValue() == "list-by-navigation") return true;
    _KRXLog(3, kKRXFeedParserLog, "%@ periodic update encountered error %@", "list-by-navigation",
            propertyList["dialog"]);
    return false;
}

// The check rests on the element's type alone; the load type plays no part.
bool KRXListByNavigationController::_canHandleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int) {
    if (dynamic_cast<KRXFeedListByNavigationElement*>(&element)) return true;
    _KRXLog(3, kKRXFeedParserLog, "Expected %@ in update but got %@", "listByNavigation", GXClassName(element));
    return false;
}

// The large white style. It goes to the tumbler's items, or to the custom text when that stands on
// top.
pf::Value KRXListByNavigationController::_tumblerTextAttributes() {
    return GXTextAttributesForFontStyle(38, 0, GXColorWhite(), kCentered, kTruncateTail);
}

// The small gray style, for whichever of the two does not get the large one.
pf::Value KRXListByNavigationController::_tumblerCustomTextAttributes() {
    return GXTextAttributesForFontStyle(24, 1, GXColorGray68(), kCentered, kTruncateTail);
}

void KRXListByNavigationController::_updateListHeader() {
    KRXListPreviewController::_updateListHeader();
    GXMediaMenuView* view = mediaMenuView();
    const int32_t rows = rowsInSection(0);
    std::optional<std::string> title, subtitle;
    if (auto* element = dynamic_cast<KRXFeedListByNavigationElement*>(feedElement().get())) {
        if (element->header()) {
            title = element->header()->title();
            subtitle = element->header()->subtitle();
        }
    } else {
        const pf::Value header = headerDictionary();
        title = stringOf(header["title"]);
        subtitle = stringOf(header["subtitle"]);
    }
    int64_t current = 0;
    if (auto* element = dynamic_cast<KRXFeedListByNavigationElement*>(feedElement().get())) current = element->currentIndex();
    else current = data()["navigation"]["current-item-index"].intValue(0);

    GXControl* header = view->listHeader();
    auto* tumblerHeader = dynamic_cast<KRXTumblerWithTextListHeaderControl*>(header);
    auto* tabHeader = dynamic_cast<KRXTabWithTitleListHeaderControl*>(header);
    const std::vector<pf::Value> titles = navigationTitles();
    if (tumblerHeader) {
        const bool onTop = tumblerHeader->customTextOnTop();
        // With the custom text on top it shows the title in the large style, and the items are
        // small. Otherwise it shows the subtitle in the small style, and the items are large. A
        // missing text becomes empty, which clears what an earlier page left.
        tumblerHeader->customText()->setTextWithAttributes((onTop ? title : subtitle).value_or(""),
                                                           onTop ? _tumblerTextAttributes() : _tumblerCustomTextAttributes());
        tumblerHeader->setNeedsLayout();
        const pf::Value itemAttributes = onTop ? _tumblerCustomTextAttributes() : _tumblerTextAttributes();
        double widest = 0;
        auto measure = pf::make<GXTextControl>();
        for (const pf::Value& item : titles) {
            // Items without a title add nothing to the width.
            if (!item.isString()) continue;
            measure->setTextWithAttributes(item.stringValue(), itemAttributes);
            // The widest title plus its padding sets the tumbler's width: titles of 120 and 200
            // with a padding of 20 give 220.
            widest = std::max(widest, measure->renderedSizeWithMaxSize({0, 0}).width +
                                          tumblerHeader->tumbler()->itemPadding());
        }
        // Compared as float because the header stores a float; a double would often differ from
        // its own rounded value and ask for a layout at each update.
        if (float(widest) != tumblerHeader->tumblerMaxWidth()) {
            tumblerHeader->setTumblerMaxWidth(float(widest));
            view->setNeedsLayout();
        }
    } else if (tabHeader) {
        tabHeader->title()->setTextWithAttributes(title.value_or(""), GXThemeInfo::sharedTheme()->menuTitleTextAttributes());
        tabHeader->subtitle()->setTextWithAttributes(subtitle.value_or(""), tabSubtitleAttributes());
        GXTabControl* tabs = tabHeader->tab();
        // Tabs are rebuilt only when their number differs from the page's items, so an update with
        // as many items leaves the user's selected tab alone.
        if (tabs->tabItemCount() != navigationCount()) {
            tabs->removeAllTabItems();
            const pf::Value items = data()["navigation"]["items"];
            for (size_t index = 0; index < titles.size(); ++index) {
                // The kind is tested on the item itself, since a null title can also come from a
                // proper item that has none.
                const bool wrongKind =
                    feedElement() ? !dynamic_cast<KRXFeedNavigationItemElement*>(
                                        static_cast<KRXFeedListByNavigationElement*>(feedElement().get())
                                            ->navigationItems()[index]
                                            .get())
                                  : !items[index].isDictionary();
                if (wrongKind) {
                    _KRXLog(3, kKRXFeedParserLog,
                            "Expected dictionary or navigation item element for navigation element at index %ld but got %@",
                            int64_t(index), feedElement() ? std::string("element") : std::string(items[index].typeName()));
                    continue;
                }
                auto item = pf::make<GXTabControlItem>();
                item->setLabel(titles[index].stringValue());
                tabs->addTabItem(item);
            }
            // Skipped items can leave fewer tabs than titles, so the index is checked against the
            // tabs really added.
            if (current >= 0 && size_t(current) < tabs->tabItemCount()) tabs->selectTabItemAtIndex(int32_t(current));
        }
        // Without items there is nothing to choose, so the header does not take focus.
        tabHeader->setAcceptsFocus(!titles.empty());
    }
    // An empty list has no row to preview, and the accessibility context is directed to the header
    // instead.
    if (rows == 0) {
        view->setPreview(nullptr);
        if (tumblerHeader) GXAXPostFocusContextChange(tumblerHeader);
        else if (tabHeader) GXAXPostFocusContextChange(tabHeader);
    }
    // Comes after the styles and the width are set, because the tumbler then asks for its item
    // count and item controls anew.
    if (tumblerHeader) tumblerHeader->tumbler()->reload();
}
