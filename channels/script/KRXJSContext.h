#pragma once

#include "platform/base/Value.h"
#include "platform/services/KRXJavaScriptContext.h"

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class GXControllerStack;
class KRXFeedDocument;
class KRXJSPopUpMenuControlInterface;
class KRXJSRoot;
class KRXJSStorage;
class KRXMerchant;
namespace pf {
class URL;
}

// Attributes of a global property, as the script engine knows them.
inline constexpr unsigned kKRXJSPropertyAttributeNone = 0;
inline constexpr unsigned kKRXJSPropertyAttributeReadOnly = 1 << 1;
inline constexpr unsigned kKRXJSPropertyAttributeDontEnum = 1 << 2;
inline constexpr unsigned kKRXJSPropertyAttributeDontDelete = 1 << 3;

// The context a channel's scripts run in: its application, one of its pages, its screen-saver
// photo selection or its data client. The configuration decides which script objects exist; the
// context fetches and evaluates scripts and is the one door by which native code calls the
// scripts' callbacks.
class KRXJSContext : public KRXJavaScriptContext {
public:
    static constexpr int kKRXJSContextConfigurationApplication = 0;
    static constexpr int kKRXJSContextConfigurationPage = 1;
    static constexpr int kKRXJSContextConfigurationScreensaverPhotosSelection = 2;
    static constexpr int kKRXJSContextConfigurationDataClient = 3;

    // Null without a merchant or when the engine refuses.
    static pf::Ref<KRXJSContext> contextWithConfigurationMerchant(int configuration, const pf::Ref<KRXMerchant>& merchant);
    static pf::Ref<KRXJSContext> contextWithConfigurationMerchantFeedDocument(int configuration,
                                                                              const pf::Ref<KRXMerchant>& merchant,
                                                                              const pf::Ref<KRXFeedDocument>& feedDocument);
    // The live KRXJSContext of a raw engine context, as every binding finds its own.
    static pf::Ref<KRXJSContext> jsContextFromJSContext(JSContextRef context);

    // One row's object of the global table, made inside the context; null leaves the row out.
    using GlobalObjectInstaller =
        std::function<JSValueRef(KRXJSContext& context, JSContextRef js, JSValueRef* exception)>;
    // The owner of a row installs its maker once; a row without one is skipped.
    static void setGlobalObjectInstaller(const std::string& name, GlobalObjectInstaller installer);
    // Runs once, before the first context is made (the DOM and request classes hook in here).
    static void addOneTimeInitializer(std::function<void()> initializer);
    // A PEM file trusted beside the system's certificates when fetching scripts (test servers).
    static void setExtraTrustAnchorFile(std::string path);
    static std::string extraTrustAnchorFile();

    const pf::Ref<KRXMerchant>& merchant() const { return _merchant; }
    // Page contexts only; the page owns its context, so the context only watches it.
    pf::Ref<KRXFeedDocument> feedDocument() const;
    void setFeedDocument(const pf::Ref<KRXFeedDocument>& document);
    pf::Ref<KRXJSStorage> krxLocalStorage() const;
    void setKrxLocalStorage(pf::Ref<KRXJSStorage> storage);
    pf::Ref<KRXJSStorage> krxSessionStorage() const;
    void setKrxSessionStorage(pf::Ref<KRXJSStorage> storage);
    int configuration() const { return _configuration; }
    void setConfiguration(int configuration) { _configuration = configuration; }
    // The application's stack when the context was made; null after destroy.
    pf::Ref<GXControllerStack> applicationStack() const;
    // A context made before the application's screens, as a tool's is: it has no stack.
    void forgetApplicationStackForTesting();
    // The root behind `krx`, while its script object lives.
    pf::Ref<KRXJSRoot> root() const;

    // Evaluates the text (null: logged, NO); the completion runs on `queue` (null: the global queue).
    void evaluateScriptSourceURLCompletionQueueCompletionHandler(const std::optional<std::string>& script,
                                                                 const std::string& sourceURL,
                                                                 pf::Ref<pf::DispatchQueue> queue,
                                                                 CompletionHandler completion);
    // Fetches the script and evaluates a 2xx body; the completion runs on the main queue.
    void evaluateScriptAtURLCompletionHandler(const std::optional<pf::URL>& url, CompletionHandler completion);

    // Runs the block inside the context and waits until it has returned there. NO at once on the
    // context's own thread (that wait could never end), NO when the context goes first, and NO
    // after a bounded wait: 0.5 s on the main thread, the time limit plus 2 s elsewhere. A block
    // that starts after the wait gave up is skipped; one already running finishes on its own, so
    // what it writes must be held by shared ownership, not on the caller's stack.
    [[nodiscard]] bool evaluateSynchronously(Block block);
    // Calls the function at the dotted path and waits for its converted result.
    [[nodiscard]] bool callSynchronousFunctionWithArgumentsReturnValue(const std::string& path,
                                                                       const pf::Value& arguments,
                                                                       pf::Value* returnValue);
    // The paths among `paths` that name an object; the completion runs on the main queue.
    void pruneUndefinedFunctionsCompletionHandler(std::set<std::string> paths,
                                                  std::function<void(std::set<std::string>)> completion);

    // Page notifications: the page as the only argument, none when it is null.
    void pageLoad(const pf::Value& page);
    void pageUnload(const pf::Value& page);
    void pageBuried(const pf::Value& page);
    void pageExhumed(const pf::Value& page);
    void onNowPlayingStopped();

    // Context-menu session.
    void beginContextMenuSession();
    void endContextMenuSessionByDismissing(bool dismissing);
    bool _isContextMenuSessionValid() const;
    void _onContextMenuDismiss();
    pf::IRef<KRXJSPopUpMenuControlInterface> contextMenu() const;

    // Tears the context down: the stack and menu go, then the engine, then the storages.
    void destroy(std::function<void()> completion = nullptr);

    std::string description() const override;

    // Use contextWithConfiguration…, which starts the engine.
    KRXJSContext(std::string label, int configuration, pf::Ref<KRXMerchant> merchant);

protected:
    ~KRXJSContext() override;

private:
    friend class KRXJSRoot;
    static void initializeOnce();
    void _setupGlobalObjects(JSContextRef js);
    void setRoot(KRXJSRoot* root);
    void callPageFunction(const char* path, const pf::Value& page);
    void fetchAndEvaluate(pf::URL url, bool insecureAllowed, CompletionHandler completion);

    const pf::Ref<KRXMerchant> _merchant;
    int _configuration;
    mutable std::mutex _lock;
    pf::Weak<KRXFeedDocument> _feedDocument;
    pf::Ref<KRXJSStorage> _krxLocalStorage;
    pf::Ref<KRXJSStorage> _krxSessionStorage;
    pf::Weak<GXControllerStack> _applicationStack;
    pf::Weak<KRXJSRoot> _root;
    pf::IRef<KRXJSPopUpMenuControlInterface> _contextMenu;
};
