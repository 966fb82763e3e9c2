/*
 * Turns an action name from a feed into an object and runs it. The name is looked up in the
 * "Actions" property list, which gives a class name, and the class name leads to a maker function.
 * The caller then sets parameters, merchant and control before calling invoke, as KRXToggleAction
 * does for its nested action. From there the work goes to the controller stack, the catalog agent,
 * the channel's script or the store screens. Unusable input is usually logged and ends the action
 * without an exception.
 */
#include "channels/pages/KRXAction.h"

#include "channels/pages/KRXCatalogAgent.h"
#include "channels/pages/KRXCatalogApplianceController.h"
#include "channels/pages/KRXCatalogSeams.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "merchants/GXMerchant.h"
#include "merchants/KRXMerchant.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/URLLoader.h"
#include "platform/services/KRXLog.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/foundation/GXSoundHandler.h"

#include <stdexcept>

namespace {

constexpr const char* kFeedParser = "FEED_PARSER";

// The program's action classes by class name, as the "Actions" table names them.
std::map<std::string, KRXNameToClassMapper::Maker>& registeredClasses() {
    // Built on first use and never freed, so it stays valid while the process shuts down. The map
    // can change later through registerClass, so callers hold registryLock while they use the
    // result.
    static auto* classes = [] {
        auto* table = new std::map<std::string, KRXNameToClassMapper::Maker>();
        auto add = [table]<typename T>(const char* name) {
            (*table)[name] = [] { return pf::Ref<pf::Object>(pf::make<T>()); };
        };
        // The class appears in no argument, so it cannot be deduced and has to be named through
        // operator().
        add.operator()<KRXLoadURLAction>("KRXLoadURLAction");
        add.operator()<KRXPingAction>("KRXPingAction");
        add.operator()<KRXToggleAction>("KRXToggleAction");
        add.operator()<KRXMoreInfoAction>("KRXMoreInfoAction");
        add.operator()<KRXPlayItemAction>("KRXPlayItemAction");
        add.operator()<KRXSetPreferenceAction>("KRXSetPreferenceAction");
        add.operator()<KRXJSInvokeAction>("KRXJSInvokeAction");
        add.operator()<KRXHandleStoreOfferAction>("KRXHandleStoreOfferAction");
        return table;
    }();
    return *classes;
}

// Guards the map from registeredClasses, both when a class is added and when a mapper reads it.
// Finished mappers need no lock, since their own table is filled only in the constructor.
std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
}

KRXNameToClassMapper* actionTable() {
    // Created once, at the first lookup, and kept for the life of the process. A null result is
    // kept too, so if the property list cannot be read then, no action can be created afterwards.
    // Classes registered after this point are not seen, because the mapper copies its makers when
    // it is built.
    static pf::Ref<KRXNameToClassMapper>& table = pf::neverDestroyed(KRXNameToClassMapper::initWithPlist("Actions"));
    return table.get();
}

// The offer types the store sells by kind: 3 buy, 2 rent, 4 rent and download.
std::optional<int64_t> storeActionTypeForOffer(const std::string& type) {
    static const std::map<std::string, int64_t, std::less<>> kinds = {
        {"STDQ", 3}, {"HCSD", 3}, {"HDBUY", 3}, {"HDVOD", 2}, {"SDVOD", 2}, {"STQRDL", 4}, {"HCSDRDL", 4}, {"HDRDL", 4},
    };
    auto found = kinds.find(type);
    // No value tells _convertedParams to leave the action type out of the item.
    if (found == kinds.end()) return std::nullopt;
    return found->second;
}

// Gives a null value when there is no control, so the caller can look up keys in the result
// without a check of its own.
pf::Value controlItem(const pf::Ref<GXControl>& control) { return control ? control->object() : pf::Value(); }

}  // namespace

// MARK: KRXAction

pf::Ref<KRXAction> KRXAction::actionWithName(const std::optional<std::string>& name) {
    // No name gives null without a log line, whereas a name that leads to no action is logged
    // below.
    if (!name) return nullptr;
    KRXNameToClassMapper* table = actionTable();
    KRXNameToClassMapper::Maker maker = table ? table->classForName(*name) : nullptr;
    // A maker returns a plain object, and registerClass accepts any maker, so only this cast
    // proves that the result is an action. A new action is made on each call, so parameters and
    // control are not shared between uses.
    pf::Ref<KRXAction> action = maker ? pf::dynamicCast<KRXAction>(maker()) : nullptr;
    if (!action) _KRXLog(3, kFeedParser, "Tried to create an action out of a class that is not the right type. %@", *name);
    return action;
}

// The reference is copied under the lock, so the caller's control stays alive even if another
// thread replaces it right afterwards. The merchant accessors work the same way.
pf::Ref<GXControl> KRXAction::control() const {
    std::lock_guard guard(_lock);
    return _control;
}
void KRXAction::setControl(pf::Ref<GXControl> control) {
    std::lock_guard guard(_lock);
    _control = std::move(control);
}
pf::Ref<GXMerchant> KRXAction::merchant() const {
    std::lock_guard guard(_lock);
    return _merchant;
}
void KRXAction::setMerchant(pf::Ref<GXMerchant> merchant) {
    std::lock_guard guard(_lock);
    _merchant = std::move(merchant);
}

// Subclasses must override this. Reaching it is a programming error, hence an exception where bad
// feed data only gets a log line.
void KRXAction::invoke() { throw std::logic_error("not implemented: invoke must be overriden by the sub-class"); }

// MARK: KRXNameToClassMapper

void KRXNameToClassMapper::registerClass(const std::string& className, Maker maker) {
    std::lock_guard guard(registryLock());
    // A second registration under the same name replaces the first. Mappers that already exist
    // keep the makers they copied.
    registeredClasses()[className] = std::move(maker);
}

// Returns null when the name is missing, the file is not in the bundle or its top level is not a
// dictionary.
pf::Ref<KRXNameToClassMapper> KRXNameToClassMapper::initWithPlist(const std::optional<std::string>& name) {
    if (!name) return nullptr;
    const std::string path = pf::Bundle::mainBundle()->pathForResourceOfType(*name, "plist");
    if (path.empty()) return nullptr;
    pf::Value table = pf::propertyListWithContentsOfFile(path);
    if (!table.isDictionary()) return nullptr;
    return pf::make<KRXNameToClassMapper>(table);
}

KRXNameToClassMapper::KRXNameToClassMapper(const pf::Value& table) {
    std::lock_guard guard(registryLock());
    const auto& classes = registeredClasses();
    for (const auto& [name, className] : table.dictionaryValue()) {
        auto found = classes.find(className.stringValue());
        // Entries whose class is not registered are left out, so classForName later treats them
        // just like names that are not in the table.
        if (found != classes.end()) _nameToClass[name] = found->second;
    }
}

KRXNameToClassMapper::Maker KRXNameToClassMapper::classForName(const std::string& name) const {
    auto found = _nameToClass.find(name);
    return found == _nameToClass.end() ? Maker() : found->second;
}

// MARK: The actions

void KRXLoadURLAction::invoke() {
    const pf::Value& url = parameters()["url"];
    if (!url.isString()) {
        _KRXLog(3, kFeedParser, "Missing url parameter for URL load action");
        return;
    }
    // Radio addresses are tried first and go to their own handler, with no screen pushed. Without
    // a handler every address takes the ordinary path below.
    KRXRadioURLHandlerInterface* radio = KRXRadioURLHandlerInterface::shared();
    if (radio && radio->isRadioURL(url.stringValue())) {
        radio->handleOpenRadioURL(url.stringValue());
        return;
    }
    GXControllerStack* controllers = GXApplicationStackManager::sharedInstance()->stack();
    if (!controllers) return;
    auto screen = KRXCatalogApplianceController::control();
    // The screen gets its address and merchant before it is pushed, so it has both by the time the
    // stack shows it.
    screen->setStoreObjectFromMerchant(url, merchant());
    controllers->pushController(screen);
}

void KRXPingAction::invoke() {
    const pf::Value& pings = parameters()["pings"];
    if (!pings.isArray()) {
        _KRXLog(3, kFeedParser, "Missing pings array parameter for ping action");
        return;
    }
    pf::Ref<GXMerchant> channel = merchant();
    // Null when the merchant is of another kind or missing, which selects the direct branch in the
    // loop.
    pf::Ref<KRXMerchant> scripted = pf::dynamicCast<KRXMerchant>(channel);
    // The answer is of no interest; the connection lives until it is done.
    auto send = [](pf::URLRequest request) {
        pf::make<pf::URLConnection>(std::move(request), pf::IWeak<pf::URLConnectionDelegate>());
    };
    for (const pf::Value& ping : pings.arrayValue()) {
        // One unusable entry does not stop the remaining pings.
        if (!ping.isString()) continue;
        // The merchant gives trusted store hosts their headers and everyone else the neutral ones.
        // A channel's script decorates the request too: asked without waiting, since this runs
        // on the main thread, where no script may be waited for.
        if (scripted) {
            // The request may be ready only after invoke has returned. That works because send
            // captures nothing from this call.
            scripted->generateRequestForURLHeadersMethodBodyCompletion(ping.stringValue(), pf::Value(), std::string("GET"),
                                                                       std::nullopt, send);
        } else {
            // With no merchant at all, a bare request for the address is sent.
            send(channel ? channel->generateRequestForURLHeadersMethodBodyTimeout(ping.stringValue(), pf::Value(), "GET")
                         : pf::URLRequest(pf::URL::URLWithString(ping.stringValue())));
        }
    }
}

// Advances the control to the next state in the list: runs that state's action, applies its item,
// then stores the new index in the control's object, where the next toggle finds it.
void KRXToggleAction::invoke() {
    pf::Ref<GXControl> target = control();
    if (!target) {
        _KRXLog(3, kFeedParser, "Toggle action has no control to toggle.");
        return;
    }
    const pf::Value& states = parameters()["states"];
    // An empty list has to stop here, because the count is the divisor below.
    if (!states.isArray() || states.count() == 0) return;
    pf::Value item = target->object();
    const pf::Value& stored = item[kStateKey];
    // The stored index wins, and start-state counts only until the first toggle has stored one.
    // With two states and start-state 0, the first call moves to state 1 and the second back to 0.
    const int64_t current = stored.isNumber() ? stored.intValue() : parameters()["start-state"].intValue();
    // Wraps at the end of the list: from index 2 of three states, 3 % 3 gives 0. The arithmetic is
    // unsigned, so a stored -1 also leads to 0 and the result is always a valid index.
    const uint32_t next = (static_cast<uint32_t>(current) + 1u) % static_cast<uint32_t>(states.count());
    const pf::Value& state = states[next];

    // The nested action runs before the new item is applied, so it still finds the old one on the
    // control. If it cannot be created, the toggle goes on without it.
    if (state["action"].isString()) {
        if (pf::Ref<KRXAction> action = actionWithName(state["action"].stringValue())) {
            action->setParameters(state["parameters"]);
            action->setMerchant(merchant());
            action->setControl(target);
            action->invoke();
        }
    }
    pf::Ref<GXControl> shown = target;
    // A state without an item leaves the display alone, and only the index moves on.
    if (state["item"].isDictionary()) {
        shown = KRXFeedControlFactory::updateControlWithDictionaryMerchant(*target, state["item"], merchant());
        if (shown.get() != target.get())
            _KRXLog(3, kFeedParser, "Toggle action failed because we received a new control instance from the factory.");
        GXAXPostFocusContextChange(shown.get());
    }
    // The factory may have given the control a new item: the index goes into the one it shows now.
    pf::Value updated = target->object();
    // If the control now holds no dictionary, the item from before the toggle is used, and failing
    // that an empty one, so the index always has somewhere to go.
    if (!updated.isDictionary()) updated = item.isDictionary() ? item : pf::Value::dictionary();
    updated.setObjectForKey(pf::Value(static_cast<int64_t>(next)), kStateKey);
    target->setObject(std::move(updated));
}

void KRXMoreInfoAction::invoke() {
    pf::Ref<GXControl> target = control();
    if (!target) {
        _KRXForceLog(5, "GXLog", "More Info action has no control to use.");
        return;
    }
    const pf::Value item = target->object();
    if (!item.isDictionary()) {
        _KRXForceLog(5, "GXLog", "More Info action cannot run because control object is not an item dictionary.");
        return;
    }
    KRXMusicStoreMoreInfoControllerMaker* maker = KRXMusicStoreMoreInfoControllerMaker::shared();
    if (!maker) {
        _KRXLog(4, kFeedParser, "More Info action: no store screens");
        return;
    }
    // Played only after the control, its item and the maker have been checked, so those failures
    // stay silent for the user.
    GXSoundHandler::playSound(1);
    pf::Ref<GXController> screen = maker->initWithCatalogItem(item);
    GXControllerStack* controllers = GXApplicationStackManager::sharedInstance()->stack();
    if (screen && controllers) controllers->pushController(screen);
}

void KRXPlayItemAction::invoke() {
    // Held in a local, since the merchant is assigned to it before the agent receives it.
    pf::Value item = parameters()["item"];
    if (item.isNull()) {
        _KRXLog(3, kFeedParser, "Missing %@ parameter for play action", "item");
        return;
    }
    if (!item.isDictionary()) {
        _KRXLog(3, kFeedParser, "Expected %@ to be a dictionary but got a %@ for play-url action", "item", item.typeName());
        return;
    }
    pf::Ref<GXMerchant> channel = merchant();
    if (channel) channel->assignToDictionary(item);
    // When no agent is found for the merchant, nothing is played and nothing is logged.
    if (KRXCatalogAgent* agent = KRXCatalogAgent::agentForMerchant(channel)) agent->playItem(item);
}

void KRXSetPreferenceAction::invoke() {
    const pf::Value& name = parameters()["name"];
    const pf::Value& value = parameters()["value"];
    if (!name.isString() || value.isNull()) {
        // The pointers only show which value was null. A name that is present but not a string is
        // logged with a non-null pointer.
        _KRXLog(3, kFeedParser, "Missing %@ (%p) or %@ (%p) parameter for set preference action", "name",
                static_cast<const void*>(name.isNull() ? nullptr : &name), "value",
                static_cast<const void*>(value.isNull() ? nullptr : &value));
        return;
    }
    // The value may be of any type but null. Merchants that are not a KRXMerchant are passed over
    // without a log line.
    if (auto channel = pf::dynamicCast<KRXMerchant>(merchant())) channel->setFeedResourceNamed(value, name.stringValue());
}

void KRXJSInvokeAction::invoke() {
    const pf::Value& params = parameters();
    if (!params.isDictionary()) {
        _KRXLog(3, kFeedParser, "Missing parameters dictionary for js-invoke action");
        return;
    }
    pf::Ref<GXMerchant> channel = merchant();
    auto feed = pf::dynamicCast<KRXFeedMerchant>(channel);
    // Needed only for the log messages, and empty when there is no merchant.
    const std::string identifier = channel ? channel->identifier().value_or("") : std::string();
    if (!feed) {
        _KRXLog(3, kFeedParser, "Merchant %@ is not an KRXFeedMerchant", identifier);
        return;
    }
    pf::Ref<KRXJSContext> context = feed->javaScriptContext();
    if (!context) {
        _KRXLog(3, kFeedParser, "Merchant %@ does not have a javascript context", identifier);
        return;
    }
    const pf::Value& function = params["function"];
    if (!function.isString() || function.stringValue().empty()) {
        _KRXLog(3, kFeedParser, "Missing callback function for js-invoke action");
        return;
    }
    // The script function gets one argument, the whole parameters dictionary, including the
    // "function" entry that named it.
    context->callFunctionWithArguments(function.stringValue(), pf::Value::array({params}));
}

// Builds the item that the store screens expect from the feed's offer, filling gaps from the
// control's parent metadata. A null result means that the offer lacked a required entry, which has
// already been logged.
pf::Value KRXHandleStoreOfferAction::_convertedParams() const {
    const pf::Value& params = parameters();
    const pf::Value& offer = params["offer"];
    if (!offer.isDictionary() || !offer["type"].isString() || offer["title"].isNull() || offer["item-id"].isNull()) {
        _KRXLog(3, kFeedParser, "Invalid store offer: Missing offer, type, title, or item-id");
        return pf::Value();
    }
    const std::string type = offer["type"].stringValue();
    const pf::Value parentMetadata = controlItem(control())["KRXExtraParentMetadata"];
    pf::Value item = pf::Value::dictionary();
    item.setObjectForKey(offer["title"], "title");
    if (!params["rating"].isNull()) item.setObjectForKey(params["rating"], "rating");
    if (!offer["media-type"].isNull()) item.setObjectForKey(offer["media-type"], "mediaType");
    if (!offer["action-params"].isNull()) item.setObjectForKey(offer["action-params"], "KRXMusicStoreItemActionParams");
    item.setObjectForKey(pf::Value(type), "KRXMusicStoreItemActionStoreOffer");

    pf::Value parent = pf::Value::dictionary();
    parent.setObjectForKey(offer["item-id"], "item-id");
    // The offer is filed under its own type, the same string the item carries as its chosen offer.
    // For "HDVOD" the item names "HDVOD", the parent holds the offer under that key, and the
    // action type below becomes 2.
    parent.setObjectForKey(pf::Value::dictionary({{type, offer}}), "store-offers");
    pf::Value description = params["description"];
    // The action's own description comes first, and the parent's summary is used only when there
    // is none.
    if (description.isNull() && parentMetadata["summary"].isString()) description = parentMetadata["summary"];
    if (!description.isNull()) parent.setObjectForKey(description, "description");
    item.setObjectForKey(parent, "KRXMusicStoreParentRef");

    pf::Value image = params["image"].isDictionary() ? params["image"] : parentMetadata["image"];
    if (image.isDictionary()) {
        pf::Value artwork = image;
        const pf::Value& sized = image[KRXSettingsFacade::sharedInstance()->resourceDisplayHeight()];
        // Entries for the current display height override the general ones. If that key is "720",
        // an image with url A and a "720" dictionary with url B yields artwork with url B, while
        // other general entries stay.
        for (const auto& [key, value] : sized.dictionaryValue()) artwork.setObjectForKey(value, key);
        item.setObjectForKey(pf::Value::array({artwork}), "artwork-urls");
    }
    // An unknown offer type still yields an item, only without an action type.
    if (std::optional<int64_t> kind = storeActionTypeForOffer(type))
        item.setObjectForKey(pf::Value(*kind), "KRXMusicStoreItemActionType");
    return item;
}

void KRXHandleStoreOfferAction::invoke() {
    const pf::Value& params = parameters();
    if (!params.isDictionary()) {
        _KRXLog(3, kFeedParser, "Missing parameters dictionary for handle-store-offer action");
        return;
    }
    if (!params["offer"].isDictionary()) {
        _KRXLog(3, kFeedParser, "Missing offer dictionary for handle-store-offer action");
        return;
    }
    pf::Ref<GXMerchant> channel = merchant();
    const std::string identifier = channel ? channel->identifier().value_or("") : std::string();
    // This also stops an action without a merchant, since its identifier is empty. The merchant
    // can therefore be used below without a null check.
    if (identifier != "lmrs") {
        _KRXLog(3, kFeedParser, "handle-store-offer is not meant for %@", identifier);
        return;
    }
    pf::Value item = _convertedParams();
    if (item.isNull()) return;
    // The merchant is assigned to the finished item before the store sees it. Without a store
    // interface the action ends here quietly.
    channel->assignToDictionary(item);
    if (KRXStoreOfferSelectionInterface* store = KRXStoreOfferSelectionInterface::shared())
        store->handleStoreOfferItemSelection(item);
}
