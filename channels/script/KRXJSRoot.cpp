#include "channels/script/KRXJSRoot.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "channels/pages/KRXFeedDocument.h"
#include "merchants/KRXFeedEvaluator.h"
#include "channels/screens/KRXFeedItemDetailControllerTemplateInterface.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDataCollectionInterface.h"
#include "channels/script/KRXJSDocument.h"
#include "channels/script/KRXJSDocumentLoaderInterface.h"
#include "channels/script/KRXJSItemValidation.h"
#include "channels/script/KRXJSParvelAuthContext.h"
#include "channels/script/KRXJSRequestProperties.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXStreamingPhotoCollectionInterface.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/base/Format.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/services/Internationalization.h"
#include "platform/services/JSProtectedValue.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLSchema.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVURLRequestProperties.h"
#include "platform/store/UQPaymentQueueClient.h"
#include "platform/store/UQReceiptRefreshRequest.h"
#include "settings/setup/KRXTimeZoneUtilityInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/ObjectGXAdditions.h"


#include <atomic>
#include <vector>

// One timer's callback, this-object and arguments, protected while the timer lives.
struct KRXJSRoot::KRXJSTimerContext {
    pf::Ref<pf::Timer> timer;
    bool repeating = false;
    pf::Ref<pf::JSProtectedValue> callback;
    pf::Ref<pf::JSProtectedValue> thisObject;
    std::vector<pf::Ref<pf::JSProtectedValue>> args;
};

namespace {

constexpr const char* kRootClassName = "KRXJSRoot";

std::atomic<uint64_t> gNextTimerHandle{1};

KRXJSRoot* rootOf(JSContextRef js, JSObjectRef thisObject) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    return KRXJSObjectGetPrivate<KRXJSRoot>(js, thisObject, context->classForName(kRootClassName));
}

JSValueRef raise(JSValueRef* exception, JSValueRef error) {
    if (exception) *exception = error;
    return nullptr;
}

JSValueRef undefinedValue(JSContextRef js) { return JSValueMakeUndefined(js); }

// The type name of the native value a script value converts to, as messages name it.
std::string typeNameOf(JSContextRef js, JSValueRef value) {
    return KRXYXObjectFromJSValue(js, value, nullptr).typeName();
}

// MARK: timers

JSValueRef startTimer(JSContextRef js, JSObjectRef thisObject, size_t count, const JSValueRef arguments[],
                      JSValueRef* exception, bool repeating) {
    if (count < 2) return raise(exception, KRXJSExceptionFromString(js, "starting timer with incorrect number of arguments"));
    KRXJSRoot* root = rootOf(js, thisObject);
    if (!root) return undefinedValue(js);
    JSObjectRef callback = JSValueIsObject(js, arguments[0]) ? JSValueToObject(js, arguments[0], nullptr) : nullptr;
    if (!callback) return raise(exception, KRXJSExceptionFromString(js, "starting timer with empty handler"));
    if (!JSValueIsNumber(js, arguments[1])) return raise(exception, KRXJSExceptionFromString(js, "starting timer with invalid timeout"));
    double delay = JSValueToNumber(js, arguments[1], nullptr);
    std::string handle = root->_startTimerRepeatingContextCallbackThisObjectArgsArgCount(
        delay, repeating, js, callback, thisObject, arguments + 2, count - 2);
    return KRXJSValueMakeString(js, handle);
}

JSValueRef setTimeoutFunction(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t count,
                              const JSValueRef arguments[], JSValueRef* exception) {
    return startTimer(js, thisObject, count, arguments, exception, false);
}

JSValueRef setIntervalFunction(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t count,
                               const JSValueRef arguments[], JSValueRef* exception) {
    return startTimer(js, thisObject, count, arguments, exception, true);
}

JSValueRef clearTimerFunction(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t count,
                              const JSValueRef arguments[], JSValueRef* exception) {
    if (count != 1) return raise(exception, KRXJSExceptionFromString(js, "clearing timer with incorrect number of arguments"));
    if (KRXJSRoot* root = rootOf(js, thisObject)) root->_clearTimer(KRXYXStringFromJSValue(js, arguments[0]));
    return undefinedValue(js);
}

// MARK: parsing

JSValueRef parseXMLFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                            JSValueRef* exception) {
    if (count != 1)
        return raise(exception, KRXJSExceptionFromFormatString(js, "parseXML expected 1 string argument but got %zu arguments.", count));
    if (!JSValueIsString(js, arguments[0]))
        return raise(exception, KRXJSExceptionFromFormatString(js, "parseXML expected 1 string arugment but got 1 %@ argument",
                                                               typeNameOf(js, arguments[0])));
    std::string text = KRXYXStringFromJSValue(js, arguments[0]).value_or("");
    pf::Ref<pf::Error> error;
    pf::Ref<KRXXMLDocument> document = KRXXMLDocument::initWithDataError(text, &error);
    if (!document) return raise(exception, KRXJSExceptionFromFormatString(js, "parseXML got error. %@", error));
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return undefinedValue(js);
    pf::Ref<KRXJSDocument> scriptDocument = KRXJSDocument::documentInContextWithDocumentWithSchema(*context, document, nullptr);
    if (auto* copying = dynamic_cast<KRXJSValueCopying*>(scriptDocument.get()))
        return copying->jsCopyObjectWithContextWithException(js, exception);
    return KRXJSObjectMake(js, nullptr, scriptDocument);
}

// The dictionary a property-list argument describes, or null with the exception set. `name`
// leads every message.
std::optional<pf::Value> plistArgument(JSContextRef js, const std::string& name, size_t count,
                                       const JSValueRef arguments[], JSValueRef* exception, bool loading) {
    if (count != 1) {
        raise(exception, loading ? KRXJSExceptionFromFormatString(js, "%@ expected 1 plist string or dictionary argument but got %zu arguments.", name, count)
                                 : KRXJSExceptionFromFormatString(js, "%@ expected 1 string argument but got %zu arguments.", name, count));
        return std::nullopt;
    }
    pf::Value plist;
    if (JSValueIsString(js, arguments[0])) {
        std::string text = KRXYXStringFromJSValue(js, arguments[0]).value_or("");
        pf::Ref<pf::Error> error;
        plist = pf::propertyListWithData(text, &error);
        if (plist.isNull()) {
            raise(exception, KRXJSExceptionFromFormatString(js, "%@ couldn't de-serialize plist string. %@", name, error));
            return std::nullopt;
        }
    } else {
        JSValueRef conversion = nullptr;
        plist = JSValueIsObject(js, arguments[0]) ? KRXYXObjectFromJSValue(js, arguments[0], &conversion) : pf::Value();
        if (conversion) {
            raise(exception, conversion);
            return std::nullopt;
        }
        if (!plist.isDictionary()) {
            raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected a string or dictionary but got a %@", name,
                                                            typeNameOf(js, arguments[0])));
            return std::nullopt;
        }
    }
    if (!plist.isDictionary()) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected the plist to be a dictionary but got a %@", name,
                                                        plist.typeName()));
        return std::nullopt;
    }
    return plist;
}

JSValueRef parsePlistFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                              JSValueRef* exception) {
    std::optional<pf::Value> plist = plistArgument(js, "parsePlist", count, arguments, exception, false);
    if (!plist) return nullptr;
    return KRXJSValueFromYXObject(js, *plist, exception);
}

// MARK: screens

pf::Ref<GXController> pageController(const pf::Ref<KRXJSContext>& context) {
    pf::Ref<KRXFeedDocument> document = context ? context->feedDocument() : nullptr;
    pf::IRef<KRXUpdatable> controller = document ? document->feedController() : nullptr;
    return controller ? pf::dynamicCast<GXController>(controller.object()) : nullptr;
}

// Where a script's new screen goes: a swap replaces the calling page where it stands.
pf::Ref<GXControllerStack> targetStack(const pf::Ref<KRXJSContext>& context, bool swapping) {
    if (!context || context->isDestroyed()) return nullptr;
    if (swapping) {
        pf::Ref<GXController> page = pageController(context);
        if (page && page->stack()) return pf::Ref<GXControllerStack>(page->stack());
    }
    return context->applicationStack();
}

// Whether the controller went onto a stack.
bool putOnStack(const pf::Ref<KRXJSContext>& context, bool swapping, const pf::Ref<GXController>& controller) {
    pf::Ref<GXControllerStack> stack = targetStack(context, swapping);
    if (!stack || !controller) return false;
    if (swapping) {
        stack->swapController(controller);
    } else {
        stack->pushController(controller);
    }
    return true;
}

JSValueRef showMoreInfoFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef[],
                                JSValueRef* exception) {
    if (count != 0)
        return raise(exception, KRXJSExceptionFromFormatString(js, "showMoreInfo expected 1 string argument but got %zu arguments.", count));
    if (!KRXJSHasProperty(js, JSContextGetGlobalObject(js), "document"))
        return raise(exception, KRXJSExceptionFromString(js, "showMoreInfo must be called from a page-level javascript context."));
    pf::Ref<GXController> page = pageController(KRXJSContext::jsContextFromJSContext(js));
    auto* detail = dynamic_cast<KRXFeedItemDetailControllerTemplateInterface*>(page.get());
    if (!detail)
        return raise(exception, KRXJSExceptionFromString(js, "showMoreInfo must be called from an itemDetail page-level javascript context"));
    pf::RunLoop::performOnMainThread([page, detail] { detail->transitionToMoreInfo(); });
    return undefinedValue(js);
}

JSValueRef dumpControllerStackFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return undefinedValue(js);
    context->addPostEvaluateBlock([context] {
        pf::Ref<GXControllerStack> stack = context->applicationStack();
        std::vector<pf::Ref<GXController>> controllers = stack ? stack->controllers() : std::vector<pf::Ref<GXController>>();
        std::string lines;
        for (size_t i = 0; i < controllers.size(); ++i) lines += pf::format("\n%d: %@", int(i + 1), GXClassName(*controllers[i]));
        _KRXLog(4, kKRXJSLogComponent, "Dumping %lu controllers:%@", static_cast<unsigned long>(controllers.size()), lines);
    });
    return undefinedValue(js);
}

JSValueRef isLumoraAuthenticatedFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    return JSValueMakeBoolean(js, KRXStoreAccountManager::sharedInstance()->activeAccount() != nullptr);
}

JSValueRef localtimeFunction(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t count,
                             const JSValueRef arguments[], JSValueRef*) {
    KRXJSRoot* root = rootOf(js, thisObject);
    if (!root) return JSValueMakeNull(js);
    pf::Value list = KRXYXArrayFromJSValues(js, std::min<size_t>(count, 2), arguments, nullptr);
    pf::Value result = root->_localtimeContextException(list);
    return KRXJSValueFromYXObject(js, result, nullptr);
}

JSValueRef appStoreReceiptFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef[],
                                   JSValueRef* exception) {
    if (count != 0) return raise(exception, KRXJSExceptionFromString(js, "appStoreReceipt must have no arguments"));
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    pf::Ref<KRXMerchant> merchant = context ? context->merchant() : nullptr;
    if (!merchant) {
        _KRXLog(3, kKRXJSLogComponent, "appStoreReceipt unavailable: Cannot find merchant");
        return undefinedValue(js);
    }
    const std::string container = merchant->containerDirectoryPath();
    if (!UQCreateReceiptFolder(container)) {
        _KRXLog(3, kKRXJSLogComponent, "Could not create receipt URL: %@", UQReceiptFolderPath(container));
        return undefinedValue(js);
    }
    pf::Ref<UQPaymentQueueClient> client = merchant->paymentQueueClient();
    const std::string path = UQReceiptFilePath(container, client && client->storeItemIdentifier != 0);
    std::optional<pf::Bytes> bytes = pf::fileExists(path) ? pf::readFile(path) : std::nullopt;
    if (!bytes) return undefinedValue(js);
    return KRXJSValueFromYXObject(js, pf::Value(*bytes), exception);
}

// MARK: loading

JSValueRef loadURL(JSContextRef js, size_t count, const JSValueRef arguments[], JSValueRef* exception, bool swapping) {
    const char* name = swapping ? "loadAndSwapURL" : "loadURL";
    pf::Ref<QVURLRequestProperties> request = KRXJSParseKRXRequestPropertiesFromArguments(name, js, count, arguments, exception);
    if (!request) return nullptr;
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return undefinedValue(js);
    context->addPostEvaluateBlock([context, request, swapping] {
        KRXCatalogApplianceControllerInterface::Maker maker = KRXCatalogApplianceControllerInterface::maker();
        pf::Ref<GXController> controller = maker ? maker() : nullptr;
        auto* catalog = dynamic_cast<KRXCatalogApplianceControllerInterface*>(controller.get());
        if (!catalog) return;
        catalog->setStoreObjectFromMerchant(request, context->merchant());
        putOnStack(context, swapping, controller);
    });
    return undefinedValue(js);
}

JSValueRef loadURLFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    return loadURL(js, count, arguments, exception, false);
}
JSValueRef loadAndSwapURLFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    return loadURL(js, count, arguments, exception, true);
}

JSValueRef loadPlist(JSContextRef js, size_t count, const JSValueRef arguments[], JSValueRef* exception, bool swapping) {
    const std::string name = swapping ? "loadAndSwapPlist" : "loadPlist";
    std::optional<pf::Value> plist = plistArgument(js, name, count, arguments, exception, true);
    if (!plist) return nullptr;
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return undefinedValue(js);
    pf::Value element = KRXFeedEvaluator::evaluatePlistWithFeedResource(*plist, context->merchant().get());
    if (!element.isDictionary()) element = *plist;
    (void)context->merchant()->assignToDictionary(element);  // a merchant without identifier marks nothing
    pf::RunLoop::performOnMainThread([context, element, swapping, name] {
        KRXFeedCatalogAgentInterface* agent = KRXFeedCatalogAgentInterface::shared();
        if (!agent) return;
        if (element["type"].stringValue() == "video-asset") {
            agent->playItem(element);
            pf::Ref<GXControllerStack> stack = context->applicationStack();
            if (swapping && stack) stack->popController();
            return;
        }
        pf::Ref<pf::Object> made = agent->controlForItem(element);
        pf::Ref<GXControl> control = pf::dynamicCast<GXControl>(made);
        if (!control) {
            _KRXLog(3, kKRXJSLogComponent, "%@ could not push control because %@ isn't a GXControl sub-class.", name,
                    made ? GXClassName(*made) : std::string("(null)"));
            return;
        }
        pf::Ref<GXController> controller = pf::dynamicCast<GXController>(control);
        if (!controller) {
            auto wrapper = pf::make<GXViewController>();
            wrapper->setView(control);
            controller = wrapper;
        }
        putOnStack(context, swapping, controller);
    });
    return undefinedValue(js);
}

JSValueRef loadPlistFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    return loadPlist(js, count, arguments, exception, false);
}
JSValueRef loadAndSwapPlistFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    return loadPlist(js, count, arguments, exception, true);
}

JSValueRef loadXML(JSContextRef js, size_t count, const JSValueRef arguments[], JSValueRef* exception, bool swapping) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return undefinedValue(js);
    return KRXJSLoadDocumentFromArguments(swapping ? "loadAndSwapXML" : "loadXML", js, count, arguments, exception, false,
                                          [context, swapping](const pf::Ref<GXController>& controller, bool success) {
                                              return success && putOnStack(context, swapping, controller);
                                          });
}

JSValueRef loadXMLFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    return loadXML(js, count, arguments, exception, false);
}
JSValueRef loadAndSwapXMLFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    return loadXML(js, count, arguments, exception, true);
}

JSValueRef unloadPageFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return undefinedValue(js);
    context->addPostEvaluateBlock([context] {
        pf::Ref<GXController> page = pageController(context);
        if (page && page->stack()) page->stack()->removeController(page);
    });
    return undefinedValue(js);
}

JSValueRef setScreensaverPhotosCollectionFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t count,
                                                  const JSValueRef arguments[], JSValueRef* exception) {
    const char* name = "setScreensaverPhotosCollection";
    if (count != 1)
        return raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected 1 collection argument but got %zu arguments.", name, count));
    JSValueRef conversion = nullptr;
    pf::Value collection = KRXYXObjectFromJSValue(js, arguments[0], &conversion);
    if (conversion) return raise(exception, KRXJSExceptionFromFormatString(js, "%@ cannot use passsed collection", name));
    if (!collection.isDictionary())
        return raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected the passed collection to be an object but got %@",
                                                               name, collection.typeName()));
    if (!KRXJSValidateCollection(collection, js, "Invalid collection: %@", exception)) return nullptr;
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return undefinedValue(js);
    context->addPostEvaluateBlock([context, collection] {
        pf::Ref<KRXDataServer> server =
            KRXDataServer::findServerWithServerIDComparator(pf::Value(context->merchant()->identifier().value_or("")));
        pf::Ref<KRXDataClient> client = server ? server->dataClientOfType(KRXJSDataCollectionInterface::kScriptDataClientType) : nullptr;
        KRXJSDataCollectionInterface::Maker makeCollection = KRXJSDataCollectionInterface::maker();
        GXStreamingPhotoCollectionInterface::Maker makePhotos = GXStreamingPhotoCollectionInterface::collectionWithKRXMediaCollectionMaker();
        if (!client || !makeCollection || !makePhotos) {
            _KRXLog(3, kKRXJSLogComponent, "No photo collection for the screen saver of %@", context->merchant()->identifier().value_or(""));
            return;
        }
        pf::Ref<pf::Object> photos = makePhotos(makeCollection(collection, client));
        const auto& block = KRXSettingsFacade::sharedInstance()->screenSaverSetCollectionBlock();
        if (photos && block) block(photos);
    });
    return undefinedValue(js);
}

JSValueRef logoutFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return undefinedValue(js);
    pf::Ref<KRXMerchant> merchant = context->merchant();
    pf::RunLoop::performOnMainThread([merchant] {
        GXAccountType* type = merchant->accountType();
        if (!type || !GXAccountManager::sharedInstance()->preferredAccountForType(type)) return;
        if (auto* manager = GXAuthenticationManagerInterface::managerForAccountType(type)) manager->removeCurrentAccount();
    });
    return undefinedValue(js);
}

JSValueRef exitAppFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return undefinedValue(js);
    context->addPostEvaluateBlock([context] {
        pf::Ref<KRXMerchant> merchant = context->merchant();
        auto feed = pf::dynamicCast<KRXFeedMerchant>(merchant);
        pf::Ref<GXControllerStack> stack = context->applicationStack();
        if (!(feed && feed->isBackgrounded()) && stack && stack->rootController())
            stack->popToController(pf::Ref<GXController>(stack->rootController()));
        pf::Ref<GXMediaPlayer> player = GXMediaPlayerManager::sharedInstance()->activePlayer();
        pf::IRef<GXMediaAsset> media = player ? player->media() : nullptr;
        pf::IRef<GXMerchantInterface> owner = media ? media->merchant() : nullptr;
        if (owner && owner.get() == static_cast<GXMerchantInterface*>(merchant.get())) (void)player->setStateWithError(0, nullptr);
    });
    return undefinedValue(js);
}

JSValueRef parvelAuthTokenFunction(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                                   JSValueRef* exception) {
    if (count < 1) return raise(exception, KRXJSExceptionFromString(js, "starting Parvel auth token retrieval with empty handler"));
    if (!JSValueIsObject(js, arguments[0])) return raise(exception, KRXJSExceptionFromString(js, "starting Parvel auth with empty handler"));
    pf::Ref<KRXJSParvelAuthContext> request = KRXJSParvelAuthContext::initWithContextCallback(js, JSValueToObject(js, arguments[0], nullptr));
    if (request) request->retrieveParvelAuthToken();
    return undefinedValue(js);
}

JSValueRef savedCredentialsGetter(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef* exception) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    pf::Value credentials = pf::Value::dictionary();
    if (context) {
        pf::Ref<KRXMerchant> merchant = context->merchant();
        pf::Ref<GXAccountType> youTube;
        GXAccountType* type = merchant->accountType();
        if (merchant->identifier() == std::optional<std::string>("internet-youtube")) {
            youTube = GXAccountType::youTube();
            type = youTube.get();
        }
        pf::Ref<GXAccount> account = type ? GXAccountManager::sharedInstance()->preferredAccountForType(type) : nullptr;
        if (account) credentials.setObjectForKey(account->accountName(), "username");
    }
    return KRXJSValueFromYXObject(js, credentials, exception);
}

void finalizeRoot(JSObjectRef object) { KRXJSFinalizePrivateData(object); }

}  // namespace

KRXJSRoot::KRXJSRoot(pf::Ref<KRXJSContext> context, std::string locale)
    : _context(std::move(context)), _locale(std::move(locale)) {}

KRXJSRoot::~KRXJSRoot() = default;

pf::Ref<KRXJSRoot> KRXJSRoot::initWithContextJsContext(KRXJSContext& context, JSContextRef js) {
    const int configuration = context.configuration();
    std::vector<JSStaticFunction> functions = {
        {"setTimeout", setTimeoutFunction, kJSPropertyAttributeDontDelete},
        {"clearTimeout", clearTimerFunction, kJSPropertyAttributeDontDelete},
        {"setInterval", setIntervalFunction, kJSPropertyAttributeDontDelete},
        {"clearInterval", clearTimerFunction, kJSPropertyAttributeDontDelete},
        {"parseXML", parseXMLFunction, kJSPropertyAttributeDontDelete},
        {"parsePlist", parsePlistFunction, kJSPropertyAttributeDontDelete},
        {"showMoreInfo", showMoreInfoFunction, kJSPropertyAttributeDontDelete},
        {"_debugDumpControllerStack", dumpControllerStackFunction, kJSPropertyAttributeDontDelete},
        {"isLumoraAuthenticated", isLumoraAuthenticatedFunction, kJSPropertyAttributeDontDelete},
        {"localtime", localtimeFunction, kJSPropertyAttributeDontDelete},
        {"appStoreReceipt", appStoreReceiptFunction, kJSPropertyAttributeDontDelete},
    };
    if (configuration >= 0 && configuration <= 2) {
        functions.insert(functions.end(), {
            {"loadURL", loadURLFunction, kJSPropertyAttributeDontDelete},
            {"loadAndSwapURL", loadAndSwapURLFunction, kJSPropertyAttributeDontDelete},
            {"loadPlist", loadPlistFunction, kJSPropertyAttributeDontDelete},
            {"loadAndSwapPlist", loadAndSwapPlistFunction, kJSPropertyAttributeDontDelete},
            {"loadXML", loadXMLFunction, kJSPropertyAttributeDontDelete},
            {"loadAndSwapXML", loadAndSwapXMLFunction, kJSPropertyAttributeDontDelete},
            {"unloadPage", unloadPageFunction, kJSPropertyAttributeDontDelete},
            {"setScreensaverPhotosCollection", setScreensaverPhotosCollectionFunction, kJSPropertyAttributeDontDelete},
        });
    }
    if (configuration == 0 || configuration == 1) {
        functions.insert(functions.end(), {
            {"logout", logoutFunction, kJSPropertyAttributeDontDelete},
            {"exitApp", exitAppFunction, kJSPropertyAttributeDontDelete},
        });
    }
    pf::Ref<GXMerchantInfo> info = context.merchant()->info();
    if (info && info->valueForKey("parvel-auth-enabled").boolValue())
        functions.push_back({"parvelAuthToken", parvelAuthTokenFunction, kJSPropertyAttributeReadOnly});
    const JSStaticValue values[] = {{"savedCredentials", savedCredentialsGetter, nullptr, kJSPropertyAttributeNone},
                                    {nullptr, nullptr, nullptr, 0}};

    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.staticValues = values;
    definition.finalize = finalizeRoot;
    JSClassRef jsClass = JSClassCreate(&definition);
    if (!jsClass) return nullptr;
    context.setClassForName(jsClass, kRootClassName);
    JSClassRelease(jsClass);

    auto root = pf::make<KRXJSRoot>(pf::Ref<KRXJSContext>(&context), pf::systemLanguage());
    root->_jsObjectRef = KRXJSObjectMake(js, jsClass, root);
    if (!root->_jsObjectRef) return nullptr;
    // Own properties rather than class functions, so that delete and assignment follow each
    // function's attributes.
    JSObjectRef clearFunction = nullptr;
    for (const JSStaticFunction& function : functions) {
        JSStringRef name = JSStringCreateWithUTF8CString(function.name);
        JSObjectRef object = JSObjectMakeFunctionWithCallback(js, name, function.callAsFunction);
        // clearTimeout and clearInterval are one function.
        if (function.callAsFunction == clearTimerFunction) {
            if (!clearFunction) clearFunction = object;
            object = clearFunction;
        }
        JSObjectSetProperty(js, root->_jsObjectRef, name, object, function.attributes, nullptr);
        JSStringRelease(name);
    }
    context.setRoot(root.get());
    return root;
}

void KRXJSRoot::_jsFinalize() {
    std::map<std::string, std::shared_ptr<KRXJSTimerContext>> timers;
    {
        std::lock_guard guard(_timersLock);
        timers.swap(_timers);
    }
    // The callbacks' protections are let go with the entries; their context is going anyway.
    for (auto& [handle, entry] : timers) {
        pf::Ref<pf::Timer> timer = entry->timer;
        if (timer) pf::RunLoop::performOnMainThread([timer] { timer->invalidate(); });
    }
    _jsObjectRef = nullptr;
}

std::string KRXJSRoot::_startTimerRepeatingContextCallbackThisObjectArgsArgCount(double milliseconds, bool repeating,
                                                                                JSContextRef js, JSObjectRef callback,
                                                                                JSObjectRef thisObject,
                                                                                const JSValueRef args[], size_t argCount) {
    auto entry = std::make_shared<KRXJSTimerContext>();
    entry->repeating = repeating;
    entry->callback = pf::make<pf::JSProtectedValue>(js, callback);
    entry->thisObject = pf::make<pf::JSProtectedValue>(js, thisObject);
    for (size_t i = 0; i < argCount; ++i) entry->args.push_back(pf::make<pf::JSProtectedValue>(js, args[i]));
    const std::string handle = std::to_string(gNextTimerHandle.fetch_add(1));
    double interval = milliseconds > 0 ? milliseconds / 1000.0 : 0;
    pf::Weak<KRXJSRoot> weakSelf(this);
    entry->timer = pf::Timer::monotonicTimerWithTimeIntervalRepeatsBlock(interval, repeating, [weakSelf, handle](pf::Timer*) {
        if (auto self = weakSelf.strongRef()) self->_timerFired(handle);
    });
    {
        std::lock_guard guard(_timersLock);
        _timers[handle] = entry;
    }
    pf::Ref<pf::Timer> timer = entry->timer;
    // Script timers are main-loop timers, whichever thread the script runs on.
    pf::RunLoop::performOnMainThread([timer] {
        if (timer->isValid()) pf::RunLoop::main()->addTimer(timer.get(), pf::kRunLoopDefaultMode);
    });
    return handle;
}

void KRXJSRoot::_timerFired(const std::string& handle) {
    std::shared_ptr<KRXJSTimerContext> entry;
    {
        std::lock_guard guard(_timersLock);
        auto found = _timers.find(handle);
        if (found == _timers.end()) return;
        entry = found->second;
        if (!entry->repeating) _timers.erase(found);
    }
    pf::Ref<KRXJSContext> context = _context;
    context->evaluate([context, entry](JSContextRef js) {
        std::vector<JSValueRef> args;
        for (const auto& arg : entry->args) args.push_back(arg->value());
        JSValueRef exception = nullptr;
        JSObjectRef callback = JSValueToObject(js, entry->callback->value(), nullptr);
        JSObjectRef thisObject = JSValueToObject(js, entry->thisObject->value(), nullptr);
        if (!callback || !JSObjectIsFunction(js, callback)) return;
        JSObjectCallAsFunction(js, callback, thisObject, args.size(), args.data(), &exception);
        if (exception) _KRXLog(3, kKRXJSLogComponent, "Exception calling back timer %@", KRXYXStringFromException(js, exception));
    });
}

void KRXJSRoot::_clearTimer(const std::optional<std::string>& handle) {
    std::shared_ptr<KRXJSTimerContext> entry;
    if (handle) {
        std::lock_guard guard(_timersLock);
        auto found = _timers.find(*handle);
        if (found != _timers.end()) {
            entry = found->second;
            _timers.erase(found);
        }
    }
    if (!entry) {
        _KRXLog(3, kKRXJSLogComponent, "Unknown timer handle %@", handle ? *handle : std::string("(null)"));
        return;
    }
    pf::Ref<pf::Timer> timer = entry->timer;
    pf::RunLoop::performOnMainThread([timer] { timer->invalidate(); });
}

size_t KRXJSRoot::timerCountForTesting() const {
    std::lock_guard guard(_timersLock);
    return _timers.size();
}

pf::Value KRXJSRoot::_localtimeContextException(const pf::Value& arguments) {
    const size_t count = arguments.isArray() ? arguments.arrayValue().size() : 0;
    if (count != 2) {
        _KRXLog(3, kKRXJSLogComponent, "Expected 2 arguments to krx.localtime but got %lu", static_cast<unsigned long>(count));
        return pf::Value();
    }
    const pf::Value& date = arguments.arrayValue()[0];
    const pf::Value& skeleton = arguments.arrayValue()[1];
    if (!date.isDate()) {
        _KRXLog(3, kKRXJSLogComponent, "Expected argument 1 to krx.localtime to be a date but an %@", date.typeName());
        return pf::Value();
    }
    if (!skeleton.isString()) {
        _KRXLog(3, kKRXJSLogComponent, "Expected argument 2 to krx.localtime to be a string but an %@", skeleton.typeName());
        return pf::Value();
    }
    std::shared_ptr<GXDateSkeletonFormatter> formatter;
    {
        std::lock_guard guard(_formatterLock);
        for (auto it = _dateFormatterCache.begin(); it != _dateFormatterCache.end(); ++it) {
            if (it->first != skeleton.stringValue()) continue;
            formatter = it->second;
            _dateFormatterCache.splice(_dateFormatterCache.begin(), _dateFormatterCache, it);
            break;
        }
    }
    if (!formatter) {
        std::string zone;
        KRXTimeZoneUtilityInterface* utility = KRXTimeZoneUtilityInterface::shared();
        if (utility && !utility->isTimeZoneSet()) zone = utility->timeZone();
        formatter = std::make_shared<GXDateSkeletonFormatter>(skeleton.stringValue(), _locale, zone);
        std::lock_guard guard(_formatterLock);
        _dateFormatterCache.emplace_front(skeleton.stringValue(), formatter);
        if (_dateFormatterCache.size() > kDateFormatterCacheSize) _dateFormatterCache.pop_back();
    }
    return pf::Value(formatter->stringFromDate(date.dateValue()));
}

size_t KRXJSRoot::dateFormatterCountForTesting() const {
    std::lock_guard guard(_formatterLock);
    return _dateFormatterCache.size();
}
