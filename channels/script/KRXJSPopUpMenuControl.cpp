/*
 * Shows a channel document of type popUpMenu as a context menu, for the script's `PopupMenu`
 * object or for native code. A loaded document's sections are flattened into one list of elements,
 * and this object serves the menu control as provider, control factory and delegate. While a menu
 * is up, its script object is protected from garbage collection. The delegate call and
 * `destroyJSObject` both end in `endShownMenu`, where a flag lets one through per menu shown; it
 * calls the script's `onCancel` and then schedules the native dismiss handler on the main thread.
 */
#include "channels/script/KRXJSPopUpMenuControl.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedMenuSectionElement.h"
#include "channels/pages/KRXFeedPopUpMenuElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDocumentLoader.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"

namespace {

constexpr const char* kClassName = "PopupMenu";

void raise(JSValueRef* exception, JSValueRef value) {
    if (exception) *exception = value;
}

JSClassRef popUpMenuClass();

pf::Ref<KRXJSPopUpMenuControl> menuOf(JSContextRef js, JSObjectRef object) {
    return pf::Ref<KRXJSPopUpMenuControl>(KRXJSObjectGetPrivate<KRXJSPopUpMenuControl>(js, object, popUpMenuClass()));
}

JSValueRef load(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                JSValueRef* exception) {
    pf::Ref<KRXJSDocumentLoader> loader =
        KRXJSDocumentLoader::documentLoaderForContextFunctionNameArgumentCountArgumentsException(js, "load", count, arguments,
                                                                                                 exception);
    if (!loader) return nullptr;
    pf::Ref<KRXJSPopUpMenuControl> menu = menuOf(js, self);
    if (!menu) return JSValueMakeUndefined(js);
    // The block holds the menu strongly, so it survives until the document arrives even if the
    // script has let its object go. A load that brings no document leaves everything as it was.
    loader->loadDocumentByReusingJSContextCompletionHandler(true, [menu](const pf::Ref<KRXFeedDocument>& document, bool*) {
        if (document) menu->load(document);
    });
    return JSValueMakeUndefined(js);
}

JSValueRef cancel(JSContextRef js, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*) {
    pf::Ref<KRXJSPopUpMenuControl> menu = menuOf(js, self);
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    // Hiding the menu is queued as a post-evaluate block and not done in the middle of the
    // script's call.
    if (menu && context) context->addPostEvaluateBlock([menu] { menu->dismiss(); });
    return JSValueMakeUndefined(js);
}

JSClassRef popUpMenuClass() {
    // Made once, on first use. Constructor and native creation have to share this one class, since
    // `menuOf` looks the native object up by it.
    static JSClassRef jsClass = [] {
        static const JSStaticFunction functions[] = {
            {"load", load, kJSPropertyAttributeDontDelete},
            {"cancel", cancel, kJSPropertyAttributeDontDelete},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = kClassName;
        definition.staticFunctions = functions;
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

JSObjectRef construct(JSContextRef js, JSObjectRef, size_t count, const JSValueRef[], JSValueRef* exception) {
    // `new PopupMenu(1)` raises "PopupMenu constructor expected 0 arguments but got 1." and makes
    // no object.
    if (count != 0) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@ constructor expected 0 arguments but got %zu.", kClassName, count));
        return nullptr;
    }
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    auto menu = pf::make<KRXJSPopUpMenuControl>(context);
    JSObjectRef object = KRXJSObjectMake(js, popUpMenuClass(), menu);
    menu->setJSObjectRef(object);
    return object;
}

}  // namespace

KRXJSPopUpMenuControl::KRXJSPopUpMenuControl(const pf::Ref<KRXJSContext>& context) : _context(context) {}

KRXJSPopUpMenuControl::~KRXJSPopUpMenuControl() = default;

JSObjectRef KRXJSPopUpMenuControl::makeConstructor(JSContextRef js) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    context->setClassForName(popUpMenuClass(), kClassName);
    return JSObjectMakeConstructor(js, popUpMenuClass(), construct);
}

// The native menu is returned directly, but its script object is made inside the context's
// evaluation. A caller that needs the script object takes it from the completion.
pf::IRef<KRXJSPopUpMenuControlInterface> KRXJSPopUpMenuControl::initWithContextCompletionHandler(
    KRXJSContext& context, std::function<void(JSContextRef, JSObjectRef)> completion) {
    auto menu = pf::make<KRXJSPopUpMenuControl>(pf::Ref<KRXJSContext>(&context));
    context.evaluate([menu, completion = std::move(completion)](JSContextRef js) {
        JSObjectRef object = KRXJSObjectMake(js, popUpMenuClass(), menu);
        menu->setJSObjectRef(object);
        if (completion) completion(js, object);
    });
    return menu;
}

void KRXJSPopUpMenuControl::installMaker() {
    KRXJSPopUpMenuControlInterface::setMaker(
        [](KRXJSContext& context, std::function<void(JSContextRef, JSObjectRef)> completion) {
            return initWithContextCompletionHandler(context, std::move(completion));
        });
}

void KRXJSPopUpMenuControl::load(const pf::Ref<KRXFeedDocument>& document) {
    // A menu that is already up stays; the newly loaded document is dropped.
    if (isVisible() || !document) return;
    // The page is built off the main thread and may come after the channel's script has gone:
    // its menu would stay up with nobody to hear it close.
    pf::Ref<KRXJSContext> context = _context.strongRef();
    if (!context || context->isDestroyed()) return;
    pf::Ref<KRXFeedRootElement> root = document->rootElement();
    auto popUp = pf::dynamicCast<KRXFeedPopUpMenuElement>(root);
    if (!popUp) {
        _KRXLog(3, kKRXJSLogComponent, "Expecting document of type popUpMenu to load context menu, got %@ instead",
                root ? root->type() : std::string("(null)"));
        return;
    }
    if (GXMediaPlayerManager* players = GXMediaPlayerManager::existingInstance()) {
        // While a player is being presented but its content is not showing, the menu is not put up
        // at all.
        if (players->playerBeingPresented() && !players->showingPlayerContent()) return;
    }
    // Set only after every early return, so that `endShownMenu` reports an end just for a menu
    // that really came up.
    _didLoadPopUpMenu = true;
    document->setFeedController(pf::IRef<KRXUpdatable>(this));
    _feedDocument = document;
    auto menu = pf::make<GXContextMenuControl>();
    menu->setDelegate(pf::IWeak<GXContextMenuControlDelegate>(this));
    // Filled before this object becomes the provider, because the menu may ask for its rows from
    // then on.
    _flattenedMenuElements = flattenedElementsOf(*popUp);
    menu->setProvider(pf::IRef<GXProvider>(this));
    _popUpMenu = menu;
    menu->setIsVisible(true);
    pf::Ref<KRXJSPopUpMenuControl> self(this);
    context->evaluate([self](JSContextRef js) {
        // Keeps the script object alive while the menu is up, even if the script holds no variable
        // for it; otherwise `onCancel` could be gone by the time it is due. `endShownMenu` undoes
        // this.
        if (self->_popUpMenuRef) JSValueProtect(js, self->_popUpMenuRef);
    });
}

// Headers become rows of their own, ahead of their items. A section with a header and 2 items
// followed by one with 3 items and no header gives 6 rows: the header is 0, its items 1 and 2, the
// others 3 to 5.
std::vector<pf::Ref<KRXFeedElement>> KRXJSPopUpMenuControl::flattenedElementsOf(KRXFeedRootElement& root) {
    std::vector<pf::Ref<KRXFeedElement>> elements;
    auto* popUp = dynamic_cast<KRXFeedPopUpMenuElement*>(&root);
    if (!popUp) return elements;
    for (const auto& section : popUp->sections()) {
        auto* menuSection = dynamic_cast<KRXFeedMenuSectionElement*>(section.get());
        if (!menuSection) continue;
        if (menuSection->header()) elements.emplace_back(menuSection->header());
        for (const auto& item : menuSection->menuItems()) elements.push_back(item);
    }
    return elements;
}

bool KRXJSPopUpMenuControl::isVisible() const {
    pf::Ref<GXContextMenuControl> menu = _popUpMenu.strongRef();
    return menu && menu->isVisible();
}

// Only hides the control; `onCancel` and the dismiss handler are left to `endShownMenu`.
void KRXJSPopUpMenuControl::dismiss() {
    if (pf::Ref<GXContextMenuControl> menu = _popUpMenu.strongRef()) {
        if (menu->isVisible()) menu->setIsVisible(false);
    }
}

void KRXJSPopUpMenuControl::setDismissHandler(std::function<void()> handler) { _onDismiss = std::move(handler); }

void KRXJSPopUpMenuControl::endShownMenu() {
    // Tests and clears in one step, so when a dismissal and `destroyJSObject` meet, one of them
    // goes on. Otherwise `onCancel` would run twice and the protection would be taken off twice.
    if (!_didLoadPopUpMenu.exchange(false)) return;
    pf::Ref<KRXJSPopUpMenuControl> self(this);
    if (pf::Ref<KRXJSContext> context = _context.strongRef()) {
        context->evaluate([self](JSContextRef js) {
            JSObjectRef object = self->_popUpMenuRef;
            if (!object) return;
            JSValueRef exception = nullptr;
            // A failed call without an exception is passed over silently, so a script need not
            // define `onCancel`.
            if (!KRXInvokeFunctionOnJSObject(js, object, "onCancel", 0, nullptr, &exception) && exception)
                _KRXLog(3, kKRXJSLogComponent, "Exception calling PopupMenu onCancel. %@", KRXYXStringFromException(js, exception));
            // Comes after the call, as the object may be collected from here on.
            JSValueUnprotect(js, object);
        });
    }
    // Runs even when the context is gone, so native code still learns that the menu has closed.
    if (std::function<void()> onDismiss = _onDismiss) pf::RunLoop::performOnMainThread(std::move(onDismiss));
}

void KRXJSPopUpMenuControl::contextMenuDidDismiss(GXContextMenuControl&) { endShownMenu(); }

void KRXJSPopUpMenuControl::destroyJSObject() {
    endShownMenu();
    pf::Ref<KRXJSPopUpMenuControl> self(this);
    pf::RunLoop::performOnMainThread([self] {
        pf::Ref<GXContextMenuControl> menu = self->_popUpMenu.strongRef();
        if (!menu) return;
        // Cleared before hiding, so that this last dismissal does not come back through the
        // delegate; `endShownMenu` has already run above.
        menu->setDelegate(nullptr);
        if (menu->isVisible()) menu->setIsVisible(false);
    });
}

// Replaces the rows of the menu in place. An element of another type is logged and the old rows
// stay.
void KRXJSPopUpMenuControl::updateWithFeedElement(KRXFeedRootElement& element) {
    if (!dynamic_cast<KRXFeedPopUpMenuElement*>(&element)) {
        _KRXLog(3, kKRXJSLogComponent, "Expecting document of type popUpMenu to load context menu, got %@ instead", element.type());
        return;
    }
    _flattenedMenuElements = flattenedElementsOf(element);
    // Posted after the new rows are in place, since a listener may read them right away.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
}

int32_t KRXJSPopUpMenuControl::dataCount() const { return int32_t(_flattenedMenuElements.size()); }

pf::Value KRXJSPopUpMenuControl::dataAtIndex(int32_t index) const {
    // An index from before an update can lie past a list that has become shorter; it gets an empty
    // value.
    if (index < 0 || size_t(index) >= _flattenedMenuElements.size()) return {};
    return pf::Value(_flattenedMenuElements[size_t(index)]);
}

std::optional<std::string> KRXJSPopUpMenuControl::hashForDataAtIndex(int32_t index) const {
    if (index < 0 || size_t(index) >= _flattenedMenuElements.size()) return std::nullopt;
    // The hash is the element's own identifier and not its position, so an item that an update
    // moves to another row keeps it.
    return _flattenedMenuElements[size_t(index)]->identifier();
}

pf::IRef<GXControlFactory> KRXJSPopUpMenuControl::controlFactory() const {
    // This object is its own factory, and the reference returned is non-const although the method
    // is const.
    return pf::IRef<GXControlFactory>(const_cast<KRXJSPopUpMenuControl*>(this));
}

pf::Ref<GXControl> KRXJSPopUpMenuControl::controlForData(const pf::Value& datum, GXControl*, GXControl*) {
    auto element = pf::dynamicCast<KRXFeedElement>(datum.objectValue());
    if (!element) return nullptr;
    pf::Ref<KRXFeedRootElement> root = _feedDocument ? _feedDocument->rootElement() : nullptr;
    // The root's type serves as the template name, so a row's control can depend on the kind of
    // document it stands in; without a document no name is given.
    return KRXFeedControlFactory::controlForFeedElementTemplateName(*element, root ? std::optional<std::string>(root->type())
                                                                                    : std::nullopt);
}

float KRXJSPopUpMenuControl::heightForControlForDataRequestedBy(const pf::Value& datum, GXControl*) const {
    auto element = pf::dynamicCast<KRXFeedElement>(datum.objectValue());
    // Height 0 goes with the null control that `controlForData` answers for a value that is no
    // feed element.
    return element ? KRXFeedControlFactory::preferredHeightForElement(*element) : 0;
}
