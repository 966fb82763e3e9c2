#pragma once

#include "platform/base/Object.h"

#include <JavaScriptCore/JSBase.h>

#include <atomic>
#include <functional>
#include <string>

class GXController;
class KRXFeedDocument;
class KRXJSContext;

// A page load that a script started (krx.loadXML and its kin), as the document loader runs it.
// The loader installs its maker; without one no script can load a page.
class KRXJSDocumentLoaderInterface {
public:
    // Runs exactly once on the main thread: with the page's screen and true, or with null and
    // false on any failure. It answers whether the screen was shown; false reports the load as
    // failed to the script.
    using Completion = std::function<bool(const pf::Ref<GXController>& controller, bool success)>;
    virtual void loadDocumentViewByReusingJSContextCompletionHandler(bool reuse, Completion completion) = 0;

    // Runs exactly once on the main thread: with the page model (clearing `ok` reports the load
    // as failed to the script), or with null and a null `ok` on any failure.
    using DocumentCompletion = std::function<void(const pf::Ref<KRXFeedDocument>& document, bool* ok)>;
    virtual void loadDocumentByReusingJSContextCompletionHandler(bool reuse, DocumentCompletion completion) = 0;

    // Inside the context: the loader for the script's arguments, or null with `exception` set.
    using Maker = pf::IRef<KRXJSDocumentLoaderInterface> (*)(KRXJSContext& context, JSContextRef js,
                                                              const std::string& functionName, size_t count,
                                                              const JSValueRef arguments[], JSValueRef* exception);
    static Maker maker() { return makerSlot().load(std::memory_order_acquire); }
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

protected:
    ~KRXJSDocumentLoaderInterface() = default;

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};

// Starts the load that the script's arguments describe and answers undefined; null (with the
// loader's exception) when they describe none.
JSValueRef KRXJSLoadDocumentFromArguments(const std::string& functionName, JSContextRef js, size_t count,
                                          const JSValueRef arguments[], JSValueRef* exception, bool reuse,
                                          KRXJSDocumentLoaderInterface::Completion completion);
