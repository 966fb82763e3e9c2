#include "merchants/KRXMerchant_LMRS.h"

#include "accounts/GXAccountType.h"
#include "merchants/KRXInstallableResourcesInterface.h"
#include "merchants/KRXScriptContextInterface.h"
#include "platform/base/Patterns.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "platform/store/QVURLRequestProperties.h"
#include "settings/store/KRXSettingsFacade.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXStoreFrontStoreAdditions.h"
#include "ui/core/foundation/BundleGXAdditions.h"


namespace {

constexpr const char* kBootstrapResourceName = "com.zelto.lmrs-bootstrap";
constexpr const char* kStoreMerchantIdentifier = "lmrs";

bool isHTTPSURL(const std::optional<std::string>& text) {
    if (!text) return false;
    pf::URL url = pf::URL::URLWithString(*text);
    return !url.isNull() && url.scheme() == "https" && !url.host().empty();
}

}  // namespace

KRXMerchant_LMRS::~KRXMerchant_LMRS() {
    if (_javaScriptContext) _javaScriptContext->destroy();
}

std::optional<std::string> KRXMerchant_LMRS::identifier() const {
    std::optional<std::string> id = KRXMerchant::identifier();
    if (!id || id->empty()) return std::string(kStoreMerchantIdentifier);
    return id;
}

GXAccountType* KRXMerchant_LMRS::accountType() const { return GXAccountType::lumora().get(); }

bool KRXMerchant_LMRS::updateWithVendorBag(const pf::Ref<KRXVendorBag>& bag) {
    if (!KRXMerchant::updateWithVendorBag(bag)) return false;
    _installBootstrapResources();
    return true;
}

void KRXMerchant_LMRS::decorateRequestProperties(QVMutableURLRequestProperties& properties) {
    KRXMerchant::decorateRequestProperties(properties);
    properties.setValueForRequestParameter(KRXSettingsFacade::sharedInstance()->preferHDVideo() ? "true" : "false",
                                           "showHD");
    properties.setValueForHTTPHeaderField("KRX", QVHTTPHeaderXZeltoClientIdentifier);
}

std::string KRXMerchant_LMRS::urlStringWithHDPreference(const std::string& url, bool preferHD) {
    const bool hasTrue = url.find("showHD=true") != std::string::npos;
    const bool hasFalse = url.find("showHD=false") != std::string::npos;
    std::string result = url;
    if (!hasTrue && !hasFalse) {
        result += url.find('?') == std::string::npos ? "?showHD=" : "&showHD=";
        result += preferHD ? "true" : "false";
    } else if (!preferHD && hasTrue && !hasFalse) {
        result.replace(result.find("showHD=true"), 11, "showHD=false");
    } else if (preferHD && hasFalse && !hasTrue) {
        result.replace(result.find("showHD=false"), 12, "showHD=true");
    }
    return result;
}

pf::URLRequest KRXMerchant_LMRS::generateRequestForURLHeadersMethodBodyTimeout(const std::string& url,
                                                                              const pf::Value& headers,
                                                                              const std::optional<std::string>& method,
                                                                              const std::optional<pf::Bytes>& body,
                                                                              double timeout) {
    const std::string adjusted = urlStringWithHDPreference(url, KRXSettingsFacade::sharedInstance()->preferHDVideo());
    pf::URL target = pf::URL::URLWithString(adjusted);
    pf::URLRequest request(target, pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, timeout);
    request.setHTTPMethod(method.value_or("GET"));
    request.setAllHTTPHeaderFields(storeHeaderFieldsForURL(target, headers));
    if (body) request.setHTTPBody(*body);
    return request;
}

pf::HTTPHeaderFields KRXMerchant_LMRS::storeHeaderFieldsForURL(const pf::URL& target, const pf::Value& headers) {
    // The store's identity (its store front, the account) goes only to the store's own hosts.
    auto storeFront = KRXStoreFront::sharedInstance();
    const bool storeHost = !target.isNull() && QVURLBag::URLBagForContext()->isTrustedStoreURL(target);
    pf::HTTPHeaderFields fields =
        pf::HTTPHeaderFields::fromDictionary(storeHost ? storeHeadersDictionary(*storeFront) : commonHeaders(*storeFront));
    const pf::HTTPHeaderFields given = pf::HTTPHeaderFields::fromDictionary(headers);
    for (const auto& field : given.fields()) fields.set(field.first, field.second);
    if (storeHost) {
        pf::Ref<QVAccount> account = QVAccountStore::defaultStore()->activeAccount();
        if (account && account->uniqueIdentifier() != 0) fields.set("X-Dsid", std::to_string(account->uniqueIdentifier()));
    }
    return fields;
}

bool KRXMerchant_LMRS::hasAffinityToURL(const std::string& text) {
    pf::URL url = pf::URL::URLWithString(text);
    if (url.isNull() || url.scheme() != "https" || url.host().empty()) return false;
    const pf::Value patterns = QVURLBag::URLBagForContext()->dictionary()["krx-launch-lumora-store-host-patterns"];
    const std::string host = url.host();
    // The whole host: a pattern for one host never claims a look-alike that contains it. The
    // patterns are the service's: one that does not compile, or would run without end, claims nothing.
    for (const auto& pattern : patterns.arrayValue())
        if (pattern.isString() && pf::outsidePatternMatches(pattern.stringValue(), host, pf::PatternExtent::wholeText))
            return true;
    return false;
}

pf::Value KRXMerchant_LMRS::appDefinitions() {
    pf::Value definitions = pf::Value::array();
    const std::string folder = primaryResourceBundle()->bundlePath();
    std::optional<std::vector<std::string>> entries = pf::contentsOfDirectory(folder);
    if (!entries) return definitions;
    pf::Ref<GXMerchantInfo> current = info();
    const pf::Value extra = current ? current->metadata()["extra-appliance-info"] : pf::Value();
    for (const auto& entry : *entries) {
        if (!entry.ends_with(".appliance")) continue;
        pf::Value description = pf::propertyListWithContentsOfFile(folder + "/" + entry);
        if (!description.isDictionary()) continue;
        description.setObjectForKey(identifier().value_or(""), "DVMerchantIdentifier");
        const pf::Value& additions = extra[description["DVApplianceIdentifier"].stringValue()];
        for (const auto& [key, value] : additions.dictionaryValue()) description.setObjectForKey(value, key);
        definitions.append(std::move(description));
    }
    return definitions;
}

pf::Value KRXMerchant_LMRS::feedResourceNamed(const std::string& name) {
    if (installingResources()) return name;
    if (auto* installables = KRXInstallableResourcesInterface::shared()) {
        if (std::optional<pf::Value> value = installables->feedResourceNamedForMerchant(name, identifier().value_or("")))
            return *value;
    }
    return name;
}

std::shared_ptr<KRXScriptContextInterface> KRXMerchant_LMRS::javaScriptContext() const {
    std::lock_guard guard(_monitor);
    return _javaScriptContext;
}

bool KRXMerchant_LMRS::installingResources() const {
    std::lock_guard guard(_monitor);
    return _installingResources;
}

void KRXMerchant_LMRS::_installJavascriptWithConfigurationCompletionHandler(std::function<void(bool, bool)> completion) {
    pf::Ref<GXMerchantInfo> current = info();
    std::optional<std::string> scriptURL = current ? current->javascriptURL() : std::nullopt;
    std::optional<std::string> script = current ? current->javascript() : std::nullopt;
    // Downloaded code comes over TLS only.
    if (scriptURL && !isHTTPSURL(scriptURL)) scriptURL.reset();
    if (!scriptURL && !script) {
        if (completion) completion(true, false);
        return;
    }
    std::shared_ptr<KRXScriptContextInterface> context;
    {
        std::lock_guard guard(_monitor);
        if (!_javaScriptContext) {
            if (auto* factory = KRXScriptContextFactoryInterface::shared())
                _javaScriptContext = factory->contextForMerchant(identifier().value_or(""));
        }
        context = _javaScriptContext;
    }
    if (!context) {
        if (completion) completion(false, false);
        return;
    }
    // One answer for both forms, once both have run.
    struct Pending {
        int remaining;
        bool succeeded = true;
        std::function<void(bool, bool)> completion;
    };
    auto pending = std::make_shared<Pending>(Pending{(scriptURL ? 1 : 0) + (script ? 1 : 0), true, std::move(completion)});
    auto finished = [pending](bool ok) {
        pending->succeeded = pending->succeeded && ok;
        if (--pending->remaining == 0 && pending->completion) pending->completion(pending->succeeded, true);
    };
    if (scriptURL) context->evaluateScriptAtURLCompletionHandler(*scriptURL, finished);
    if (script) context->evaluateScriptCompletionHandler(*script, finished);
}

void KRXMerchant_LMRS::_installBootstrapResources() {
    pf::Ref<GXMerchantInfo> current = info();
    std::optional<std::string> url = current ? current->bootstrapResourceURL() : std::nullopt;
    std::optional<std::string> version = current ? current->bootstrapResourceVersion() : std::nullopt;
    auto* installables = KRXInstallableResourcesInterface::shared();
    if (!url || !version) {
        _installJavascriptWithConfigurationCompletionHandler(nullptr);
        return;
    }
    // Downloaded resources come over TLS only; without an installer nothing can be installed.
    if (!isHTTPSURL(url) || !installables) return;
    uint64_t installation;
    {
        std::lock_guard guard(_monitor);
        _installingResources = true;
        installation = ++_installation;
    }
    pf::Weak<KRXMerchant_LMRS> weak(this);
    installables->installResourceNamedVersionURLMerchantCompletionHandler(
        kBootstrapResourceName, *version, *url, identifier().value_or(""), [weak, installation](bool installed, bool) {
            auto merchant = weak.strongRef();
            if (!merchant) return;
            // The script needs the resources it was written against.
            if (installed) merchant->_installJavascriptWithConfigurationCompletionHandler(nullptr);
            {
                std::lock_guard guard(merchant->_monitor);
                if (merchant->_installation != installation) return;  // a later installation supersedes this one
                merchant->_installingResources = false;
            }
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(LMRSMerchantDidInstallResourcesNotification,
                                                                               merchant.get());
        });
}
