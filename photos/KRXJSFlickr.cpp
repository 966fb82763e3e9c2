/*
 * Gives scripts a `flickr` object with three read-only properties, each backed by a native getter
 * that gathers its answer afresh from the shared account, monitor or settings instance when it is
 * read. A getter builds a plain pf::Value and converts it for the script context that asks. A
 * single JavaScript class carries the getters for all contexts. The installer registers a maker
 * that announces this class to a context and creates an instance in it.
 */
#include "photos/KRXJSFlickr.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "channels/script/KRXJSContext.h"
#include "photos/KRXFlickrMonitor.h"
#include "platform/base/Value.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXSettingsFacade.h"

namespace {

constexpr const char* kClassName = "Flickr";

JSValueRef savedContacts(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef* exception) {
    pf::Value names = pf::Value::array();
    pf::Ref<GXAccountType> type = GXAccountType::flickr();
    for (const auto& account : GXAccountManager::sharedInstance()->accountsOfType(type.get())) {
        // A null account yields an empty name and is skipped just like an unnamed one, so the
        // script receives non-empty strings only.
        std::string name = account ? account->accountName() : std::string();
        if (!name.empty()) names.append(name);
    }
    return KRXJSValueFromYXObject(js, names, exception);
}

JSValueRef savedSearches(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef* exception) {
    pf::Value terms = pf::Value::array();
    // Without a monitor the script gets an empty array rather than null.
    if (KRXFlickrMonitor* monitor = KRXFlickrMonitor::sharedInstance())
        for (const std::string& term : monitor->savedSearchTerms()) terms.append(term);
    return KRXJSValueFromYXObject(js, terms, exception);
}

// Read on the script's thread: the preferences are safe from any thread, and a script waiting on
// the main thread could wait on a main thread that waits on it.
JSValueRef savedScreensaver(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef* exception) {
    pf::Value archive = KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive();
    KRXScreenSaverArchiverInterface* archiver = KRXScreenSaverArchiverInterface::shared();
    // Null answers both a missing archiver and a screen saver of another type, so a script has to
    // test the value before it reads `type`.
    if (!archiver || archiver->screenSaverTypeFromArchive(archive) != KRXScreenSaverArchiverTypeFlickr) return JSValueMakeNull(js);
    const pf::Value& collection = archive[KRXScreenSaverArchiverCollectionArchive];
    const std::string& title = collection["title"].stringValue();
    // The photo set ID tells the two kinds apart. With the search-results ID, the title "boats" is
    // the search term: {type: "search", searchTerm: "boats"}. With another ID it is an album's
    // title, and the owner's `nsid` goes along as `userId`.
    pf::Value result = collection["photosetID"].stringValue() == kKRXFlickrSearchResultsCollectionID
                           ? pf::Value::dictionary({{"type", "search"}, {"searchTerm", title}})
                           : pf::Value::dictionary({{"type", "album"}, {"userId", collection["nsid"].stringValue()}, {"title", title}});
    return KRXJSValueFromYXObject(js, result, exception);
}

JSClassRef flickrClass() {
    // A function-local static is initialized once even if several script threads arrive together.
    // The row of nulls ends the property table, so new properties go before it.
    static JSClassRef jsClass = [] {
        constexpr JSPropertyAttributes fixed = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;
        static const JSStaticValue values[] = {
            {"savedContacts", savedContacts, nullptr, fixed},
            {"savedSearches", savedSearches, nullptr, fixed},
            {"savedScreensaver", savedScreensaver, nullptr, fixed},
            {nullptr, nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = kClassName;
        definition.staticValues = values;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

JSValueRef KRXJSMakeFlickrObject(KRXJSContext& context, JSContextRef js) {
    context.setClassForName(flickrClass(), kClassName);
    return JSObjectMake(js, flickrClass(), nullptr);
}

void KRXJSInstallFlickrObject() {
    KRXJSContext::setGlobalObjectInstaller("flickr", [](KRXJSContext& context, JSContextRef js, JSValueRef*) -> JSValueRef {
        return KRXJSMakeFlickrObject(context, js);
    });
}
