/*
 * Declares four abstract classes whose pure methods must be supplied, while the others have
 * defaults, so an implementer overrides only what it has an answer for. The context delegate ties
 * them to a running context: it hands out the device config and the navigation controller, and has
 * callbacks for start, failure and stop. The application stands apart and supplies the script's
 * URL, launch parameters and storages.
 */
#pragma once

// What the shell implements for the kit: the application it runs, the device it runs on, where
// documents go, and the delegate of the app context.

#include "platform/base/Error.h"
#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"
#include "platform/markupkit/LKAppDataStorage.h"

#include <string>
#include <vector>

class LKAppContext;
class LKAppDataStorage;
class LKAppDocument;
class LKScriptContext;

class LKApplication {
public:
    virtual ~LKApplication() = default;
    // The application's script; none stops the start with error 1.
    virtual pf::URL appJSURL() const = 0;
    virtual pf::Value appLaunchParams() const { return {}; }
    virtual std::string appIdentifier() const { return {}; }
    // Null unless overridden, so a caller has to check before using either storage.
    virtual pf::Ref<LKAppDataStorage> localStorage() const { return nullptr; }
    virtual pf::Ref<LKAppDataStorage> vendorStorage() const { return nullptr; }
    virtual bool shouldIgnoreJSValidation() const { return false; }
};

class LKAppDeviceConfig {
public:
    virtual ~LKAppDeviceConfig() = default;
    virtual int64_t preferredVideoFormat() const { return 1; }
    virtual int64_t preferredVideoPreviewFormat() const { return 1; }
    virtual pf::Size screenSize() const { return {}; }
    // Asked separately from timeZone, whose default is an empty string; an override of one
    // normally needs the other to agree with it.
    virtual bool isTimeZoneSet() const { return false; }
    virtual std::string timeZone() const { return {}; }
    virtual std::string systemLanguage() const { return {}; }
    virtual std::string storeFrontCountryCode() const { return {}; }
};

class LKAppNavigationController {
public:
    virtual ~LKAppNavigationController() = default;
    virtual void pushDocumentOptions(const pf::Ref<LKAppDocument>& document, const pf::Value& options) = 0;
    // The first document is the one to insert, the second the one it goes in front of.
    virtual void insertDocumentBeforeDocumentOptions(const pf::Ref<LKAppDocument>& document,
                                                     const pf::Ref<LKAppDocument>& before, const pf::Value& options) = 0;
    // Here the first document leaves and the second takes its place. Both have the same type, so
    // the compiler does not notice swapped arguments.
    virtual void replaceDocumentWithDocumentOptions(const pf::Ref<LKAppDocument>& document,
                                                    const pf::Ref<LKAppDocument>& with, const pf::Value& options) = 0;
    virtual void popDocument() = 0;
    virtual void popToDocument(const pf::Ref<LKAppDocument>& document) = 0;
    virtual void popToRootDocument() = 0;
    virtual void removeDocument(const pf::Ref<LKAppDocument>& document) = 0;
    virtual void clear() = 0;
    // Returned by value, so a caller can walk the list while it pushes or pops documents.
    virtual std::vector<pf::Ref<LKAppDocument>> documents() const = 0;
};

// Called on the main thread, except appContextDidFailWithError, which may come from the
// context's thread.
class LKAppContextDelegate {
public:
    virtual ~LKAppContextDelegate() = default;
    virtual pf::IRef<LKAppDeviceConfig> deviceConfigForContext(LKAppContext* context) = 0;
    virtual pf::IRef<LKAppNavigationController> navigationControllerForContext(LKAppContext* context) = 0;
    virtual void appContextDidStartWithOptions(LKAppContext* context, const pf::Value& options) {}
    // Because of the thread, an override that touches main thread state has to move there first.
    virtual void appContextDidFailWithError(LKAppContext* context, const pf::Ref<pf::Error>& error) {}
    virtual void appContextDidStopWithOptions(LKAppContext* context, const pf::Value& options) {}
    virtual void appContextEvaluateAppJavaScriptInContext(LKAppContext* context,
                                                          const pf::Ref<LKScriptContext>& scriptContext) {}
    // NO with an error refuses the document.
    virtual bool appContextValidateDOMDocumentInContextError(LKAppContext* context,
                                                             const pf::Ref<LKAppDocument>& document,
                                                             const pf::Ref<LKScriptContext>& scriptContext,
                                                             pf::Ref<pf::Error>* error) {
        // Accepts the document and leaves error untouched, so error means something only after
        // false.
        return true;
    }
};
