/*
 * Builds and runs the JavaScript context of one merchant: a table says which global objects each
 * configuration gets, a process-wide registry holds the functions that make them, and the factory
 * joins the two once the engine has started. Scripts arrive as text or from a URL, and the URL
 * path ends in the text path after its scheme checks and redirects. Work on the engine is handed
 * to the base class as blocks that receive the JSContextRef; the synchronous calls add a bounded
 * wait on top. Once a context is built, its changeable members are read and written under _lock,
 * which is free again before menu or script code runs. One-time initializers count only if
 * registered before the first context is made.
 */
#include "channels/script/KRXJSContext.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/script/KRXJSCrypto.h"
#include "channels/script/KRXJSPopUpMenuControlInterface.h"
#include "channels/script/KRXJSRoot.h"
#include "channels/script/KRXJSStorage.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/base/UUID.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <vector>

namespace {

// Where a row of the global table puts its object.
enum class Holder { Global, Krx, Lmrs, None };
// Which merchants a row is for.
enum class Condition { Always, LumoraFeed, Carrow, Flickr };

// Each mask has bit n set for configuration n, so k012 (0b0111) covers configurations 0, 1 and 2
// and leaves out 3, while k1 (0b0010) covers configuration 1 alone.
constexpr unsigned kAll = 0b1111;
constexpr unsigned k012 = 0b0111;
constexpr unsigned k01 = 0b0011;
constexpr unsigned k0 = 0b0001;
constexpr unsigned k1 = 0b0010;

// One row of the table that _setupGlobalObjects walks. The row alone installs nothing: its name
// must also have an installer in the registry, and its condition must hold for the merchant.
struct GlobalRow {
    // Serves twice: as the key of the installer in the registry and as the name of the property
    // set on the holder. Renaming a row therefore means renaming its registration too.
    const char* name;
    // A row with Holder::None still has its installer called, for what the call does to the
    // context; the value it answers is dropped.
    Holder holder;
    JSPropertyAttributes attributes;
    unsigned configurations;  // bit n: configuration n
    Condition condition;
};

// DontDelete stops a script's delete but not an assignment, since ReadOnly is not set: a script
// can still replace one of these objects.
constexpr JSPropertyAttributes kFixed = kJSPropertyAttributeDontDelete;
constexpr JSPropertyAttributes kPlain = kJSPropertyAttributeNone;

// The objects every context may get, in the order they are installed. Each owner registers its
// row's maker; rows nobody has registered are left out.
const GlobalRow kGlobalRows[] = {
    {"krx", Holder::Global, kFixed, kAll, Condition::Always},
    {"lmrs", Holder::Global, kFixed, kAll, Condition::LumoraFeed},
    {"URLBag", Holder::Lmrs, kFixed, kAll, Condition::LumoraFeed},
    {"SignIn", Holder::Lmrs, kFixed, kAll, Condition::LumoraFeed},
    {"MediaToken", Holder::Lmrs, kFixed, kAll, Condition::LumoraFeed},
    {"MediaTokenService", Holder::Lmrs, kFixed, kAll, Condition::LumoraFeed},
    {"QVURLRequestProperties", Holder::Lmrs, kFixed, kAll, Condition::LumoraFeed},
    {"QVURLConnectionRequest", Holder::Lmrs, kFixed, kAll, Condition::LumoraFeed},
    {"uuid", Holder::Krx, kPlain, kAll, Condition::Always},
    {"localStorage", Holder::Krx, kFixed, kAll, Condition::Always},
    {"crypto", Holder::Krx, kFixed, kAll, Condition::Always},
    {"device", Holder::Krx, kFixed, kAll, Condition::Always},
    {"sessionStorage", Holder::Krx, kFixed, k012, Condition::Always},
    {"player", Holder::Krx, kFixed, k0, Condition::Always},
    {"nowPlaying", Holder::Krx, kFixed, k1, Condition::Always},
    {"slideShow", Holder::Krx, kFixed, k1, Condition::Always},
    {"View", Holder::Krx, kFixed, k01, Condition::Always},
    {"ImageView", Holder::Krx, kFixed, k01, Condition::Always},
    {"TextView", Holder::Krx, kFixed, k01, Condition::Always},
    {"Node", Holder::Krx, kFixed, kAll, Condition::Always},
    {"Document", Holder::Krx, kFixed, kAll, Condition::Always},
    {"Element", Holder::Krx, kFixed, kAll, Condition::Always},
    // The purchase rows may set their constants themselves and answer no object.
    {"UQProductsRequest", Holder::Krx, kFixed, k01, Condition::Always},
    {"UQReceiptRefreshRequest", Holder::Krx, kFixed, k01, Condition::Always},
    {"UQDefaultPaymentQueue", Holder::Krx, kFixed, k01, Condition::Always},
    {"UQProduct", Holder::Krx, kFixed, k01, Condition::Always},
    {"UQPaymentTransaction", Holder::Krx, kFixed, k01, Condition::Always},
    {"UQPaymentTransactionStatePurchasing", Holder::Krx, kFixed, k01, Condition::Always},
    {"YXLocale", Holder::None, kFixed, kAll, Condition::Always},
    {"YXLocaleIdentifier", Holder::Krx, kFixed, kAll, Condition::Always},
    {"XMLHttpRequest", Holder::Global, kPlain, kAll, Condition::Always},
    {"ProxyDocument", Holder::Krx, kFixed, k012, Condition::Always},
    {"RatingControl", Holder::Krx, kFixed, k012, Condition::Always},
    {"TextEntry", Holder::Krx, kFixed, k012, Condition::Always},
    {"PINEntry", Holder::Krx, kFixed, k012, Condition::Always},
    {"FullScreenMediaBrowser", Holder::Krx, kFixed, k012, Condition::Always},
    {"DOMView", Holder::Krx, kFixed, k012, Condition::Always},
    {"PopupMenu", Holder::Krx, kFixed, k012, Condition::Always},
    {"duzuraz", Holder::Krx, kFixed, kAll, Condition::Carrow},
    {"flickr", Holder::Krx, kFixed, kAll, Condition::Flickr},
    {"config", Holder::Krx, kPlain, kAll, Condition::Always},
};

// Process-wide state shared by all contexts. The lock guards the other three fields and is not
// recursive, so nothing that might call back into the static setters may run while it is held.
struct Registry {
    std::mutex lock;
    std::map<std::string, KRXJSContext::GlobalObjectInstaller> installers;
    std::vector<std::function<void()>> initializers;
    // Path of a certificate file that fetchAndEvaluate adds to its requests; empty means that none
    // is added.
    std::string trustAnchors;
};

// The function-local static is built on first use, which lets static initializers register rows
// whatever order they run in. It is never deleted, so code still running at exit finds it intact.
Registry& registry() {
    static auto* shared = new Registry();
    return *shared;
}

// Answers a copy taken under the lock, so that the installer runs with the lock free and may use
// the registry itself. An unregistered name gives an empty function, which the caller tests for.
KRXJSContext::GlobalObjectInstaller installerFor(const std::string& name) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto found = r.installers.find(name);
    return found == r.installers.end() ? nullptr : found->second;
}

// Decides whether a row applies to this merchant. A merchant without info fails the LumoraFeed
// test. Carrow is matched by object identity, so an equal but separate merchant object would not
// pass, while Flickr is matched by its identifier string.
bool conditionHolds(Condition condition, const KRXMerchant& merchant) {
    switch (condition) {
    case Condition::Always: return true;
    case Condition::LumoraFeed: {
        pf::Ref<GXMerchantInfo> info = merchant.info();
        return info && info->isLumoraFeedMerchant();
    }
    case Condition::Carrow: return GXMerchant::carrow().get() == &merchant;
    case Condition::Flickr: return merchant.identifier() == std::optional<std::string>("flickr");
    }
    return false;
}

// Scheme, host, port and path: never the query, which may carry tokens.
std::string loggableURL(const pf::URL& url) {
    // Put together from chosen parts instead of trimming the full string, so anything not named
    // here, such as a query, stays out of the log. Port 8080 appears as ":8080"; a port of zero or
    // less adds nothing.
    std::string text = url.scheme() + "://" + url.host();
    if (url.port() > 0) text += ":" + std::to_string(url.port());
    return text + url.path();
}

// Queued even when the caller is already on the main thread, so a completion does not run inside
// the call that was given it. An empty completion is dropped.
void completeOnMain(const KRXJavaScriptContext::CompletionHandler& completion, bool success) {
    if (!completion) return;
    pf::DispatchQueue::main()->async([completion, success] { completion(success); });
}

// The state one synchronous call shares with its block, which may outlive the wait.
struct SynchronousCall {
    std::mutex lock;
    std::condition_variable changed;
    // Set once, by whichever comes first: the block's end or the evaluation's completion. It is
    // the condition the waiter sleeps on, and succeeded has a meaning only after it is true.
    bool finished = false;
    bool succeeded = false;
    // Set by the waiter when it gives up. It stops a block that has not started yet; one that is
    // already past its check runs to its end.
    bool abandoned = false;
};

}  // namespace

// A later registration for the same name replaces the earlier one, and an empty installer removes
// it. Contexts that have already set up their globals are not changed.
void KRXJSContext::setGlobalObjectInstaller(const std::string& name, GlobalObjectInstaller installer) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (installer) {
        r.installers[name] = std::move(installer);
    } else {
        r.installers.erase(name);
    }
}

// The list is read once, when the first context is made. An initializer added after that point is
// stored but not run.
void KRXJSContext::addOneTimeInitializer(std::function<void()> initializer) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.initializers.push_back(std::move(initializer));
}

void KRXJSContext::setExtraTrustAnchorFile(std::string path) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.trustAnchors = std::move(path);
}

std::string KRXJSContext::extraTrustAnchorFile() {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return r.trustAnchors;
}

// Runs the initializers exactly once per process; threads making contexts at the same time wait
// until the first has finished. An initializer must not make a context itself, because that would
// enter call_once again on the same flag.
void KRXJSContext::initializeOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::vector<std::function<void()>> initializers;
        {
            Registry& r = registry();
            std::lock_guard guard(r.lock);
            // Copied so that the initializers run without the registry lock. One that registers an
            // installer takes that same lock and would otherwise block on itself.
            initializers = r.initializers;
        }
        for (const auto& initializer : initializers) initializer();
    });
}

KRXJSContext::KRXJSContext(std::string label, int configuration, pf::Ref<KRXMerchant> merchant)
    : KRXJavaScriptContext(std::move(label)), _merchant(std::move(merchant)), _configuration(configuration) {}

KRXJSContext::~KRXJSContext() = default;

pf::Ref<KRXJSContext> KRXJSContext::contextWithConfigurationMerchant(int configuration,
                                                                     const pf::Ref<KRXMerchant>& merchant) {
    return contextWithConfigurationMerchantFeedDocument(configuration, merchant, nullptr);
}

pf::Ref<KRXJSContext> KRXJSContext::contextWithConfigurationMerchantFeedDocument(
    int configuration, const pf::Ref<KRXMerchant>& merchant, const pf::Ref<KRXFeedDocument>& feedDocument) {
    // Answers null for a missing merchant, before the one-time initializers have been used up; the
    // rest of the class dereferences _merchant without a check.
    if (!merchant) return nullptr;
    initializeOnce();
    auto context = pf::make<KRXJSContext>("com.zelto.jscontext-" + merchant->identifier().value_or(""),
                                          configuration, merchant);
    // The engine has to be running before the context is named and its globals are set up; when it
    // cannot start, the half-made context is dropped and the caller gets null.
    if (!context->startEngine()) return nullptr;
    if (feedDocument) {
        pf::Ref<KRXFeedRootElement> root = feedDocument->rootElement();
        context->setJSContextName(pf::format("Page: %@", root ? root->identifier().value_or("") : std::string()));
    } else {
        context->setJSContextName(pf::format("Application: %@", merchant->identifier().value_or("")));
    }
    pf::Ref<GXMerchantInfo> info = merchant->info();
    // Inspection is off unless the merchant has info and that info allows it.
    context->setRemoteInspectionEnabled(info && info->shouldAllowRemoteInspectionOfJSContext());
    context->_feedDocument = feedDocument;
    // Read, never made here: a context may be made on a building thread, and tools and data
    // clients run without a window.
    if (GXApplicationStackManager* manager = GXApplicationStackManager::existingInstance())
        context->_applicationStack = manager->stack();
    // The block holds a strong reference, so the context stays alive until its globals are
    // installed even if the caller lets go of it at once.
    pf::Ref<KRXJSContext> self = context;
    context->evaluate([self](JSContextRef js) { self->_setupGlobalObjects(js); });
    return context;
}

pf::Ref<KRXJSContext> KRXJSContext::jsContextFromJSContext(JSContextRef context) {
    return pf::dynamicCast<KRXJSContext>(contextFromJSContext(context));
}

// Installs the table's rows in order. The order matters: "krx" and "lmrs" must come before the
// rows they hold, because their objects are remembered here as the holders of later rows.
void KRXJSContext::_setupGlobalObjects(JSContextRef js) {
    JSObjectRef global = JSContextGetGlobalObject(js);
    JSObjectRef krx = nullptr;
    JSObjectRef lmrs = nullptr;
    // A configuration outside the four known ones gets only the rows meant for every one.
    const unsigned configurationBit = _configuration >= 0 && _configuration < 4 ? 1u << unsigned(_configuration) : kAll;
    for (const GlobalRow& row : kGlobalRows) {
        // For configuration 1 the bit is 0b0010, so a k012 row (0b0111) passes and a k0 row
        // (0b0001) is skipped. For an unknown configuration the value is 0b1111, and only a row
        // with all four bits set passes.
        if ((row.configurations & configurationBit) != configurationBit) continue;
        JSObjectRef holder = row.holder == Holder::Global ? global : row.holder == Holder::Krx ? krx : row.holder == Holder::Lmrs ? lmrs : nullptr;
        // If the "krx" row gave no object, krx is still null and every row held by it is skipped
        // here without its installer being called; the same goes for "lmrs". Holder::None rows
        // have no holder by design and go on.
        if (row.holder != Holder::None && !holder) continue;
        // The installer first: a condition may ask the merchant coordinator.
        GlobalObjectInstaller installer = installerFor(row.name);
        if (!installer || !conditionHolds(row.condition, *_merchant)) continue;
        JSValueRef exception = nullptr;
        JSValueRef value = installer(*this, js, &exception);
        // A failing installer costs its own row only: the exception is logged and the loop goes on
        // to the next one.
        if (exception) {
            logException(js, exception);
            continue;
        }
        // No value without an exception is a normal answer, used by installers that set their
        // properties themselves.
        if (!value || !holder) continue;
        KRXJSSetProperty(js, holder, row.name, value, row.attributes, nullptr);
        const std::string name = row.name;
        if (name == "krx" && JSValueIsObject(js, value)) krx = JSValueToObject(js, value, nullptr);
        if (name == "lmrs" && JSValueIsObject(js, value)) lmrs = JSValueToObject(js, value, nullptr);
    }
}

// The rows this part of the runtime owns.
namespace {
// Exists for the side effect of its initializer, which registers the installers while the
// program's static objects are being set up. The value itself is not read.
[[maybe_unused]] const bool kOwnRowsRegistered = [] {
    KRXJSContext::setGlobalObjectInstaller("krx", [](KRXJSContext& context, JSContextRef js, JSValueRef*) -> JSValueRef {
        pf::Ref<KRXJSRoot> root = KRXJSRoot::initWithContextJsContext(context, js);
        return root ? root->jsObjectRef() : nullptr;
    });
    KRXJSContext::setGlobalObjectInstaller("uuid", [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
        // Installs a function and not a string, so each call from a script answers a new random
        // UUID.
        return KRXJSMakeYXBlockFunction(js, "uuid", [](JSContextRef js, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
            return KRXJSValueMakeString(js, pf::UUID::random().UUIDString());
        });
    });
    KRXJSContext::setGlobalObjectInstaller("localStorage", [](KRXJSContext& context, JSContextRef js, JSValueRef*) -> JSValueRef {
        auto storage = KRXJSStorage::initWithContextJsContextResource(context, js, KRXJSStorage::localResourceOf(context.merchant()));
        // The context keeps the storage as well as the script object, so native code can reach it
        // through krxLocalStorage() until destroy() clears it.
        context.setKrxLocalStorage(storage);
        return storage ? storage->jsObjectRef() : nullptr;
    });
    KRXJSContext::setGlobalObjectInstaller("crypto", [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
        return KRXJSMakeCryptoObject(js);
    });
    KRXJSContext::setGlobalObjectInstaller("sessionStorage", [](KRXJSContext& context, JSContextRef js, JSValueRef*) -> JSValueRef {
        auto storage = KRXJSStorage::initWithContextJsContextResource(context, js, KRXJSStorage::sessionResourceOf(context.merchant()));
        context.setKrxSessionStorage(storage);
        return storage ? storage->jsObjectRef() : nullptr;
    });
    KRXJSContext::setGlobalObjectInstaller("config", [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
        // A bare object with no class and no properties of its own. Its row is kPlain, so scripts
        // may fill it, replace it or delete it.
        return JSObjectMake(js, nullptr, nullptr);
    });
    return true;
}();
}  // namespace

// The context holds the document weakly and answers a strong reference, which is null once the
// document has gone. Callers should keep the answer in a local and test it, not call twice.
pf::Ref<KRXFeedDocument> KRXJSContext::feedDocument() const {
    std::lock_guard guard(_lock);
    return _feedDocument.strongRef();
}

void KRXJSContext::setFeedDocument(const pf::Ref<KRXFeedDocument>& document) {
    std::lock_guard guard(_lock);
    _feedDocument = document;
}

pf::Ref<KRXJSStorage> KRXJSContext::krxLocalStorage() const {
    std::lock_guard guard(_lock);
    return _krxLocalStorage;
}

void KRXJSContext::setKrxLocalStorage(pf::Ref<KRXJSStorage> storage) {
    std::lock_guard guard(_lock);
    _krxLocalStorage = std::move(storage);
}

pf::Ref<KRXJSStorage> KRXJSContext::krxSessionStorage() const {
    std::lock_guard guard(_lock);
    return _krxSessionStorage;
}

void KRXJSContext::setKrxSessionStorage(pf::Ref<KRXJSStorage> storage) {
    std::lock_guard guard(_lock);
    _krxSessionStorage = std::move(storage);
}

pf::Ref<GXControllerStack> KRXJSContext::applicationStack() const {
    std::lock_guard guard(_lock);
    return _applicationStack.strongRef();
}

void KRXJSContext::forgetApplicationStackForTesting() {
    std::lock_guard guard(_lock);
    _applicationStack = nullptr;
}

// The root is held weakly, so the context does not keep it alive; null means that it was never set
// or has gone.
pf::Ref<KRXJSRoot> KRXJSContext::root() const {
    std::lock_guard guard(_lock);
    return _root.strongRef();
}

void KRXJSContext::setRoot(KRXJSRoot* root) {
    std::lock_guard guard(_lock);
    _root = pf::Weak<KRXJSRoot>(root);
}

// Evaluates script text and reports success on the given queue, or on the global queue when none
// is given. A missing script is logged and reported as false, also through the queue, so the
// completion does not run inside this call.
void KRXJSContext::evaluateScriptSourceURLCompletionQueueCompletionHandler(const std::optional<std::string>& script,
                                                                           const std::string& sourceURL,
                                                                           pf::Ref<pf::DispatchQueue> queue,
                                                                           CompletionHandler completion) {
    if (!queue) queue = pf::DispatchQueue::global();
    if (!script) {
        _KRXLog(3, kKRXJSLogComponent, "Javascript to evaluate is nil");
        if (completion) queue->async([completion] { completion(false); });
        return;
    }
    // Shared between the block, which writes it, and the completion, which reads it later. Success
    // needs both that the block ran and that the evaluation gave a value; a script whose result is
    // undefined still gives one, as undefined is a non-null JSValueRef.
    auto evaluated = std::make_shared<bool>(false);
    pf::Ref<KRXJSContext> self(this);
    evaluateCompletionQueueCompletionHandler(
        [self, text = *script, sourceURL, evaluated](JSContextRef js) {
            JSValueRef exception = nullptr;
            JSValueRef value = KRXJSEvaluateScript(js, text, sourceURL, &exception);
            if (exception) self->logException(js, exception);
            *evaluated = value != nullptr;
        },
        queue, [completion, evaluated](bool ran) {
            if (completion) completion(ran && *evaluated);
        });
}

// Checks the scheme before anything is fetched. An https URL passes at once; http passes on an
// internal build, or for an application-type configuration whose merchant was added by the user
// while that setting is on. Any other scheme is refused, and a missing or empty URL is reported as
// false without a log line.
void KRXJSContext::evaluateScriptAtURLCompletionHandler(const std::optional<pf::URL>& url,
                                                        CompletionHandler completion) {
    if (!url || !*url) {
        completeOnMain(completion, false);
        return;
    }
    const std::string scheme = pf::lowercase(url->scheme());
    bool insecureAllowed = false;
    if (scheme != "https") {
        auto facade = KRXSettingsFacade::sharedInstance();
        pf::Ref<GXMerchantInfo> info = _merchant->info();
        // These configurations run the merchant's application-level script. In other
        // configurations, a user-added site gets no exception for http.
        const bool applicationScript = _configuration == kKRXJSContextConfigurationApplication ||
                                       _configuration == kKRXJSContextConfigurationScreensaverPhotosSelection ||
                                       _configuration == kKRXJSContextConfigurationDataClient;
        if (scheme == "http" && facade->runningAnInternalBuild()) {
            _KRXLog(3, kKRXJSLogComponent, "Loading an unsecure JavaScript URL on an internal build: %@", loggableURL(*url));
            insecureAllowed = true;
        } else if (scheme == "http" && applicationScript && info && info->isLoadedByAddSite() &&
                   facade->addSiteIsEnabled()) {
            // A developer's own server, which the user turned on by adding the site.
            _KRXLog(3, kKRXJSLogComponent, "Loading an unsecure JavaScript URL for a user-added site: %@", loggableURL(*url));
            insecureAllowed = true;
        } else {
            _KRXLog(3, kKRXJSLogComponent, "Can't load an unsecure JavaScript URL: %@", loggableURL(*url));
            completeOnMain(completion, false);
            return;
        }
    }
    pf::Ref<KRXJSContext> self(this);
    // The fetch blocks its thread for as long as the network takes, so it is moved off the
    // caller's. The captured reference keeps the context alive meanwhile.
    pf::DispatchQueue::global()->async([self, url = *url, insecureAllowed, completion] {
        self->fetchAndEvaluate(url, insecureAllowed, completion);
    });
}

// Fetches the script and passes it on for evaluation. Each way out reports to the completion
// exactly once, on the main queue. It blocks, so it belongs on a background queue.
void KRXJSContext::fetchAndEvaluate(pf::URL url, bool insecureAllowed, CompletionHandler completion) {
    std::string anchors;
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        // Copied out so that the registry lock is not held during the network calls.
        anchors = r.trustAnchors;
    }
    // Taken before the loop changes url: after a redirect, the script is still evaluated under the
    // address first asked for, and the failure messages below name that one too.
    const std::string sourceURL = url.absoluteString();
    const std::string firstLogged = loggableURL(url);
    // Redirects are followed here, hop by hop, so that none leaves the schemes allowed.
    for (int hop = 0; hop <= pf::URLLoader::kMaximumRedirects; ++hop) {
        // The merchant builds a new request for each hop. The loop makes one request more than the
        // redirect limit: with a limit of 3, hop runs from 0 to 3, and a redirect answered to the
        // fourth request ends in the error after the loop.
        pf::URLRequest request = _merchant->generateRequestForURLHeadersMethodBodyTimeout(url.absoluteString(), pf::Value(), std::nullopt);
        // Without this the loader could follow a redirect by itself, and the scheme check below
        // would not see the new address.
        request.setHTTPShouldFollowRedirects(false);
        if (!anchors.empty()) request.setExtraTrustAnchorFile(anchors);
        pf::Ref<pf::HTTPURLResponse> response;
        pf::Ref<pf::Error> error;
        std::optional<pf::Bytes> body = pf::URLLoader::sharedLoader()->sendSynchronousRequest(request, &response, &error);
        if (!body || !response) {
            _KRXLog(3, kKRXJSLogComponent, "Failed to fetch script body from %@, error: %@", firstLogged, error);
            completeOnMain(completion, false);
            return;
        }
        const int status = response->statusCode();
        if (status >= 300 && status < 400) {
            std::optional<std::string> location = response->valueForHTTPHeaderField("Location");
            // A relative Location is resolved against the current hop, not the first URL. A 3xx
            // answer with no Location gives an empty URL, hence an empty scheme, and is refused by
            // the next test.
            pf::URL next = location ? pf::URL::URLWithStringRelativeToURL(*location, url) : pf::URL();
            const std::string scheme = next ? pf::lowercase(next.scheme()) : std::string();
            // The permission for http was settled from the first URL. A fetch that began with
            // https has insecureAllowed false, so a redirect cannot take it down to http.
            if (scheme != "https" && !(insecureAllowed && scheme == "http")) {
                _KRXLog(3, kKRXJSLogComponent, "Can't load an unsecure JavaScript URL: %@",
                        next ? loggableURL(next) : firstLogged);
                completeOnMain(completion, false);
                return;
            }
            url = next;
            continue;
        }
        if (status < 200 || status > 299) {
            _KRXLog(3, kKRXJSLogComponent, "Failed to fetch script body from %@, status: %ld", firstLogged, long(status));
            completeOnMain(completion, false);
            return;
        }
        std::string text(body->begin(), body->end());
        std::optional<std::string> script;
        // A body that is not valid UTF-8 leaves script unset, and the evaluation call then logs it
        // and reports false.
        if (pf::isValidUTF8(text)) script = std::move(text);
        evaluateScriptSourceURLCompletionQueueCompletionHandler(script, sourceURL, pf::DispatchQueue::main(), completion);
        return;
    }
    _KRXLog(3, kKRXJSLogComponent, "Failed to fetch script body from %@, error: %@", firstLogged, "too many redirects");
    completeOnMain(completion, false);
}

// Runs a block in the context and waits for it, within a limit. True means that the block ran to
// its end, not that the script inside it succeeded; callers that need the latter must carry it out
// themselves.
bool KRXJSContext::evaluateSynchronously(Block block) {
    // On the context's own thread the wait would hold up the very block it waits for, so the call
    // is refused at once.
    if (runsOnCurrentThread()) {
        _KRXLog(3, kKRXJSLogComponent, "Synchronous JavaScript call refused inside its own context");
        return false;
    }
    // Shared ownership, because after a timeout this function returns while the block or the
    // completion may still use the state.
    auto call = std::make_shared<SynchronousCall>();
    auto finish = [call](bool succeeded) {
        std::lock_guard guard(call->lock);
        // Both the block and the completion call this, and the first call wins. After a normal
        // run, the completion's finish(false) arrives second and changes nothing.
        if (call->finished) return;
        call->finished = true;
        call->succeeded = succeeded;
        call->changed.notify_all();
    };
    evaluateCompletionQueueCompletionHandler(
        [call, block = std::move(block), finish](JSContextRef js) {
            {
                // The lock covers the check alone. Holding it while the block runs would deadlock
                // in finish(), which takes the same mutex, and would keep the waiter from timing
                // out.
                std::lock_guard guard(call->lock);
                if (call->abandoned) return;
            }
            if (block) block(js);
            // Released here, not at the completion: the post-evaluate blocks that follow run on
            // the main thread, which may be the one waiting.
            finish(true);
        },
        pf::DispatchQueue::global(),
        // Only a block that never ran (the context went first) gets here unfinished.
        [finish](bool) { finish(false); });
    // The main thread waits half a second at most, to keep the interface responsive. Other threads
    // allow the script its full execution time and two seconds more: a limit of 10 gives 12.
    const double limit = pf::Thread::isMainThread() ? 0.5 : executionTimeLimit() + 2.0;
    std::unique_lock guard(call->lock);
    if (!call->changed.wait_for(guard, std::chrono::duration<double>(limit), [&] { return call->finished; })) {
        // wait_for returns with the lock held, so the flag is set before a block that has not
        // started can make its check: such a block sees it and leaves without running.
        call->abandoned = true;
        guard.unlock();
        _KRXLog(3, kKRXJSLogComponent, "Synchronous JavaScript call timed out after %.1f s", limit);
        return false;
    }
    return call->succeeded;
}

// Calls the function at a dotted path and waits for its result. False covers an empty path, a
// missing holder, an exception and a timeout alike. The return value is reset first, so a failed
// call leaves a null value and not the caller's old one.
bool KRXJSContext::callSynchronousFunctionWithArgumentsReturnValue(const std::string& path, const pf::Value& arguments,
                                                                   pf::Value* returnValue) {
    if (returnValue) *returnValue = pf::Value();
    if (path.empty()) return false;
    // The block writes here and not through returnValue, since after a timeout it may still be
    // running when the caller's variable no longer exists.
    struct Outcome {
        std::mutex lock;
        bool called = false;
        pf::Value result;
    };
    auto outcome = std::make_shared<Outcome>();
    pf::Ref<KRXJSContext> self(this);
    bool ran = evaluateSynchronously([self, path, arguments, outcome](JSContextRef js) {
        JSObjectRef holder = KRXObjectRefForFunctionPath(js, path);
        if (!holder) return;
        JSValueRef exception = nullptr;
        size_t count = 0;
        JSValueRef* jsArguments = KRXCreateJSArgumentsForArguments(js, arguments, &count, &exception);
        if (exception) {
            self->logException(js, exception);
            return;
        }
        JSValueRef result = nullptr;
        // The path is split in two: for "krx.onPageLoad", the function name passed here is
        // "onPageLoad", and it is invoked on the holder found above.
        bool called = KRXInvokeFunctionOnJSObjectWithReturnValue(js, holder, std::string(KRXJSLastPathComponent(path)),
                                                                 count, jsArguments, &result, &exception);
        pf::Value converted;
        if (exception) {
            self->logException(js, exception);
        } else if (called && result) {
            // Converted while still inside the block, because a JSValueRef must not be used
            // outside its context, where the collector may already have reclaimed it.
            converted = KRXYXObjectFromJSValue(js, result, nullptr);
        }
        KRXFreeJSArguments(js, jsArguments, count);
        std::lock_guard guard(outcome->lock);
        outcome->called = called && !exception;
        outcome->result = std::move(converted);
    });
    if (!ran) return false;
    std::lock_guard guard(outcome->lock);
    if (returnValue) *returnValue = outcome->result;
    return outcome->called;
}

// Answers the subset of paths that lead to an object in the context. The completion ignores
// whether the block ran, so an empty set can also mean that the context went away first.
void KRXJSContext::pruneUndefinedFunctionsCompletionHandler(std::set<std::string> paths,
                                                            std::function<void(std::set<std::string>)> completion) {
    auto defined = std::make_shared<std::set<std::string>>();
    evaluateCompletionHandler(
        [paths = std::move(paths), defined](JSContextRef js) {
            for (const std::string& path : paths)
                if (KRXObjectRefForPath(js, path)) defined->insert(path);
        },
        [defined, completion](bool) {
            if (completion) completion(*defined);
        });
}

void KRXJSContext::callPageFunction(const char* path, const pf::Value& page) {
    // A null page calls the function with no arguments. Any other page becomes the single
    // argument, so a page that is itself an array arrives as one array and is not spread out.
    callFunctionWithArguments(path, page.isNull() ? pf::Value::array() : pf::Value::array({page}));
}

void KRXJSContext::pageLoad(const pf::Value& page) { callPageFunction("krx.onPageLoad", page); }
void KRXJSContext::pageUnload(const pf::Value& page) { callPageFunction("krx.onPageUnload", page); }
void KRXJSContext::pageBuried(const pf::Value& page) { callPageFunction("krx.onPageBuried", page); }
void KRXJSContext::pageExhumed(const pf::Value& page) { callPageFunction("krx.onPageExhumed", page); }
void KRXJSContext::onNowPlayingStopped() { callFunctionWithArguments("krx.nowPlaying.activePlayerStopped", pf::Value::array()); }

pf::IRef<KRXJSPopUpMenuControlInterface> KRXJSContext::contextMenu() const {
    std::lock_guard guard(_lock);
    return _contextMenu;
}

// A session lasts exactly as long as _contextMenu is set; no separate flag is kept.
bool KRXJSContext::_isContextMenuSessionValid() const { return bool(contextMenu()); }

// Opens a session by making a menu and publishing its script object as krx.contextMenu. Does
// nothing while a session is open, or when no maker is registered or the maker answers no menu.
void KRXJSContext::beginContextMenuSession() {
    if (_isContextMenuSessionValid()) return;
    KRXJSPopUpMenuControlInterface::Maker maker = KRXJSPopUpMenuControlInterface::maker();
    if (!maker) return;
    // The context owns the menu and the menu owns its dismiss handler, so a strong reference in
    // the handler would form a cycle and keep both alive.
    pf::Weak<KRXJSContext> weakSelf(this);
    pf::IRef<KRXJSPopUpMenuControlInterface> menu = maker(*this, [](JSContextRef js, JSObjectRef object) {
        JSObjectRef krx = KRXObjectRefForPath(js, "krx");
        if (krx && object) KRXJSSetProperty(js, krx, "contextMenu", object, kJSPropertyAttributeNone, nullptr);
    });
    if (!menu) return;
    menu->setDismissHandler([weakSelf] {
        if (auto self = weakSelf.strongRef()) self->_onContextMenuDismiss();
    });
    std::lock_guard guard(_lock);
    _contextMenu = menu;
}

// A visible menu is not torn down here: it is asked to dismiss, or left open when dismissing is
// false, and the session ends through the dismiss handler. A menu that is not visible has no
// dismissal to wait for, so its session is ended directly.
void KRXJSContext::endContextMenuSessionByDismissing(bool dismissing) {
    pf::IRef<KRXJSPopUpMenuControlInterface> menu = contextMenu();
    if (!menu) return;
    if (menu->isVisible()) {
        if (dismissing) menu->dismiss();
        return;
    }
    _onContextMenuDismiss();
}

void KRXJSContext::_onContextMenuDismiss() {
    pf::IRef<KRXJSPopUpMenuControlInterface> menu;
    {
        std::lock_guard guard(_lock);
        // Taken out under the lock, so the session is over at once and a new one can begin. The
        // menu itself lives on in the block below until its script object has been destroyed
        // inside the context.
        menu = std::move(_contextMenu);
        _contextMenu.reset();
    }
    evaluate([menu](JSContextRef js) {
        if (menu) menu->destroyJSObject();
        if (JSObjectRef krx = KRXObjectRefForPath(js, "krx")) KRXJSDeleteProperty(js, krx, "contextMenu", nullptr);
    });
}

// Ends the menu first, while blocks can still be given to the engine, then hands over to the base
// class. The storages are released in the base's completion, just before the caller's own
// completion runs.
void KRXJSContext::destroy(std::function<void()> completion) {
    pf::IRef<KRXJSPopUpMenuControlInterface> menu;
    {
        std::lock_guard guard(_lock);
        _applicationStack = nullptr;
        menu = std::move(_contextMenu);
        _contextMenu.reset();
    }
    if (menu) {
        // Cleared before dismiss(), so that the dismissal does not start the normal end of session
        // on a context that is being destroyed.
        menu->setDismissHandler(nullptr);
        evaluate([menu](JSContextRef) { menu->destroyJSObject(); });
        if (menu->isVisible()) menu->dismiss();
    }
    // Keeps the context alive until the base class has finished and the completion below has used
    // it.
    pf::Ref<KRXJSContext> self(this);
    KRXJavaScriptContext::destroy([self, completion = std::move(completion)] {
        self->setKrxLocalStorage(nullptr);
        self->setKrxSessionStorage(nullptr);
        if (completion) completion();
    });
}

std::string KRXJSContext::description() const {
    return pf::format("<KRXJSContext %@ configuration %d>", debugLabel(), _configuration);
}
