#include "channels/script/KRXJSLumoraStore.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSWatchListSettingsInterface.h"
#include "channels/script/KRXJSXMLHttpRequest.h"
#include "media/model/GXMediaType.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXStoreFrontStoreAdditions.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/accounts/SystemAccountStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/services/KRXStoreURLBag.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVDevice.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/store/KRXSettingsFacade.h"

namespace {

// The signed-in account's identifier; none without one (or before its first sign-in).
std::optional<int64_t> activeAccountID() {
    pf::Ref<QVAccount> account = QVAccountStore::defaultStore()->activeAccount();
    if (!account || account->uniqueIdentifier() == 0) return std::nullopt;
    return account->uniqueIdentifier();
}

JSValueRef optionalString(JSContextRef js, const std::optional<std::string>& text) {
    return text ? KRXJSValueMakeString(js, *text) : JSValueMakeNull(js);
}

JSValueRef makeStoreXMLHttpRequest(JSContextRef js, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    pf::Ref<KRXJSXMLHttpRequest> request = KRXJSXMLHttpRequest::initWithContextIsStoreRequest(js, true);
    return request ? static_cast<JSValueRef>(request->jsObjectRef()) : JSValueMakeNull(js);
}

JSValueRef getDSID(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    std::optional<int64_t> identifier = activeAccountID();
    return optionalString(js, identifier ? std::optional(std::to_string(*identifier)) : std::nullopt);
}

JSValueRef getAccountInfo(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef* exception) {
    pf::Value info = pf::Value::dictionary();
    pf::Ref<QVAccount> account = QVAccountStore::defaultStore()->activeAccount();
    if (account) {
        if (account->uniqueIdentifier() != 0) info.setObjectForKey(std::to_string(account->uniqueIdentifier()), "DSID");
        if (!account->accountName().empty()) info.setObjectForKey(account->accountName(), "zeltoId");
        if (auto storeFront = account->storeFrontIdentifier()) info.setObjectForKey(*storeFront, "storefront");
        const QVAccount::Profile profile = account->profile();
        if (profile.creditsString) info.setObjectForKey(*profile.creditsString, "creditsString");
        if (profile.scope == 0) info.setObjectForKey("production", "scope");
        if (profile.scope == 1) info.setObjectForKey("sandbox", "scope");
        if (profile.firstName) info.setObjectForKey(*profile.firstName, "firstName");
        if (profile.lastName) info.setObjectForKey(*profile.lastName, "lastName");
        if (pf::Ref<pf::SystemAccount> cloud = pf::SystemAccountStore::sharedInstance()->primaryAccount())
            if (!cloud->personID().empty()) info.setObjectForKey(cloud->personID(), "PVID");
    }
    return KRXJSValueFromYXObject(js, info, exception);
}

JSValueRef getUserAgent(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    return KRXJSValueMakeString(js, QVDevice::currentDevice()->userAgent());
}

JSValueRef getStorefront(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    // The signed-in account's store front: with nobody signed in there is none to tell.
    std::optional<std::string> storeFront;
    if (pf::Ref<QVAccount> account = QVAccountStore::defaultStore()->activeAccount()) storeFront = account->storeFrontIdentifier();
    return optionalString(js, storeFront);
}

JSValueRef getStoreHeaders(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef* exception) {
    return KRXJSValueFromYXObject(js, storeHeadersDictionary(*KRXStoreFront::sharedInstance()), exception);
}

JSValueRef getPrivateModeEnabled(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    KRXJSWatchListSettingsInterface* settings = KRXJSWatchListSettingsInterface::shared();
    return JSValueMakeBoolean(js, settings && settings->privateModeEnabled());
}

int64_t restrictionsRank(const pf::Ref<GXMediaType>& type) {
    pf::Ref<GXParentalControlManager> manager = GXParentalControlManager::sharedInstance();
    if (!manager->accessControlEnabled()) return 0;
    return manager->thresholdForMediaTypeWithRatingSystemID(*type, manager->defaultRatingSystemID());
}

JSValueRef getRestrictionsMoviesRank(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    return JSValueMakeNumber(js, double(restrictionsRank(GXMediaType::movie())));
}

JSValueRef getRestrictionsTVShowsRank(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    return JSValueMakeNumber(js, double(restrictionsRank(GXMediaType::TVShow())));
}

JSValueRef getHasSetLocationLookup(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    return JSValueMakeBoolean(js, KRXSettingsFacade::sharedInstance()->hasSetLocationLookup());
}

JSValueRef getAllowLocationLookup(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    return JSValueMakeBoolean(js, KRXSettingsFacade::sharedInstance()->allowLocationLookup());
}

bool setAllowLocationLookup(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef value, JSValueRef*) {
    const bool allow = JSValueToBoolean(js, value);
    pf::Ref<KRXSettingsFacade> settings = KRXSettingsFacade::sharedInstance();
    if (settings->allowLocationLookup() != allow) settings->setAllowLocationLookup(allow);
    return true;
}

JSClassRef storeClass() {
    static JSClassRef jsClass = [] {
        constexpr JSPropertyAttributes kReadOnly = kJSPropertyAttributeReadOnly;
        static const JSStaticValue values[] = {
            {"DSID", getDSID, nullptr, kReadOnly},
            {"accountInfo", getAccountInfo, nullptr, kReadOnly},
            {"userAgent", getUserAgent, nullptr, kReadOnly},
            {"storefront", getStorefront, nullptr, kReadOnly},
            {"storeHeaders", getStoreHeaders, nullptr, kReadOnly},
            {"privateModeEnabled", getPrivateModeEnabled, nullptr, kReadOnly},
            {"restrictionsMoviesRank", getRestrictionsMoviesRank, nullptr, kReadOnly},
            {"restrictionsTVShowsRank", getRestrictionsTVShowsRank, nullptr, kReadOnly},
            {"hasSetLocationLookup", getHasSetLocationLookup, nullptr, kReadOnly},
            {"allowLocationLookup", getAllowLocationLookup, setAllowLocationLookup, kJSPropertyAttributeNone},
            {nullptr, nullptr, nullptr, 0},
        };
        static const JSStaticFunction functions[] = {
            {"makeStoreXMLHttpRequest", makeStoreXMLHttpRequest, kJSPropertyAttributeDontDelete},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.staticValues = values;
        definition.staticFunctions = functions;
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

KRXJSLumoraStore::KRXJSLumoraStore(pf::Ref<KRXJSContext> context) : _context(std::move(context)) {}

KRXJSLumoraStore::~KRXJSLumoraStore() { finalize(); }

pf::Ref<KRXJSLumoraStore> KRXJSLumoraStore::initWithContextJsContext(KRXJSContext& context, JSContextRef js) {
    const pf::Ref<KRXMerchant>& merchant = context.merchant();
    pf::Ref<GXMerchantInfo> info = merchant ? merchant->info() : nullptr;
    if (!info || !info->isLumoraFeedMerchant()) {
        _KRXLog(3, kKRXJSLogComponent, "Unauthorized attempt to load lmrs object for merchant %@",
                merchant ? merchant->identifier().value_or("") : std::string());
        return nullptr;
    }
    JSClassRef jsClass = storeClass();
    if (!jsClass) {
        _KRXLog(3, kKRXJSLogComponent, "Failed to create lmrs class");
        return nullptr;
    }
    auto store = pf::make<KRXJSLumoraStore>(pf::Ref<KRXJSContext>(&context));
    store->_lastAccountID = activeAccountID();
    store->_jsObjectRef = KRXJSObjectMake(js, jsClass, store);
    if (!store->_jsObjectRef) return nullptr;
    pf::Ref<pf::NotificationCenter> center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(store.get(), &KRXJSLumoraStore::_accountStoreChanged,
                                          QVAccountStoreChangedNotification, QVAccountStore::defaultStore().get());
    center->addObserverSelectorNameObject(store.get(), &KRXJSLumoraStore::_URLBagDidLoad, KRXURLBagDidLoadNotification, nullptr);
    return store;
}

void KRXJSLumoraStore::finalize() {
    _jsObjectRef = nullptr;
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void KRXJSLumoraStore::_accountStoreChanged(pf::Notification*) {
    pf::Weak<KRXJSLumoraStore> weakThis(this);
    _context->evaluate([weakThis](JSContextRef js) {
        pf::Ref<KRXJSLumoraStore> self = weakThis.strongRef();
        if (!self || !self->_jsObjectRef) return;
        std::optional<int64_t> current = activeAccountID();
        if (current == self->_lastAccountID) return;
        self->_lastAccountID = current;
        JSValueRef exception = nullptr;
        if (!KRXJSCallFunctionAtPath(js, "lmrs.onAccountChange", pf::Value::array(), nullptr, &exception) && exception)
            self->_context->logException(js, exception);
    });
}

void KRXJSLumoraStore::_URLBagDidLoad(pf::Notification*) { _context->callFunctionWithArguments("lmrs.onURLBagDidLoad", pf::Value::array()); }
