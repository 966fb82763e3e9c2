#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/markupkit/LKAppInterfaces.h"

#include <JavaScriptCore/JSBase.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class KRXJavaScriptContext;
class LKScriptContext;
namespace pf {
class URLTask;
}

inline constexpr const char* LKAppContextErrorDomain = "LKAppContextErrorDomain";
inline constexpr int64_t kLKAppContextErrorNoScriptURL = 1;
inline constexpr int64_t kLKAppContextErrorURLRefused = 2;
inline constexpr int64_t kLKAppContextErrorFetchFailed = 3;
inline constexpr int64_t kLKAppContextErrorScript = 4;

// Scripts larger than this are not loaded.
inline constexpr size_t kLKAppContextMaximumScriptSize = size_t(16) << 20;

// Runs one application: its script in a JavaScript context of its own, with the kit's `kit`
// object, and carries what the script asks of the shell to the main thread.
class LKAppContext : public pf::Object {
public:
    // Null for any mode but 0. The delegate is held weakly.
    [[nodiscard]] static pf::Ref<LKAppContext> initWithApplicationModeDelegate(
        pf::IRef<LKApplication> application, int64_t mode, const pf::IWeak<LKAppContextDelegate>& delegate);

    // Main thread. Sets the context up and loads and runs the application's script.
    void start();
    // Main thread. Tells the script it stops, then lets the context go.
    void stop();
    bool isRunning() const { return _running.load(); }

    // Stored only: no inspector is served.
    void setRemoteInspectionEnabled(bool enabled) { _remoteInspectionEnabled = enabled; }
    bool remoteInspectionEnabled() const { return _remoteInspectionEnabled; }

    // Runs the block on the main thread, at once when called there. From the script thread the
    // caller waits at most the context's time limit; past it the block's result is not waited for.
    // Answers whether the block ran in time.
    bool evaluateDelegateBlockSync(const std::function<void(LKAppContext* context)>& block);

    // Queues the block on the script's thread; what it changed in documents and the navigation it
    // asked for then reach the main thread, in that order. The completion (main thread) tells
    // whether the block ran. NO when the context is gone.
    bool evaluateInContext(std::function<void(JSContextRef js)> block, std::function<void(bool ran)> completion = nullptr);
    // Script thread: a document's tree changed.
    void documentChanged(const pf::Ref<LKAppDocument>& document);

    const pf::IRef<LKApplication>& application() const { return _application; }
    pf::Ref<KRXJavaScriptContext> jsContext() const;
    pf::Ref<LKScriptContext> scriptContext() const;

    // A PEM file of certificates trusted beside the system's for script loads (test servers);
    // checks stay on.
    static void setExtraTrustAnchorFile(std::string path);

    LKAppContext(pf::IRef<LKApplication> application, const pf::IWeak<LKAppContextDelegate>& delegate);

private:
    ~LKAppContext() override;

    void fail(int64_t code, const std::string& reason);
    void loadScript();
    void runScript(std::string script);
    void installKit(JSContextRef js);
    void installStorage(JSContextRef js, JSObjectRef kit, const char* name, const pf::Ref<LKAppDataStorage>& storage);
    JSValueRef parseDocument(JSContextRef js, size_t count, const JSValueRef arguments[], JSValueRef* exception);
    void queueNavigation(std::function<void(LKAppNavigationController&)> call);
    // Script thread, at the end of every evaluation of the kit.
    void flushChanges(JSContextRef js);

    pf::IRef<LKApplication> _application;
    pf::IWeak<LKAppContextDelegate> _delegate;
    pf::IWeak<LKAppNavigationController> _navigation;
    pf::Value _device;
    bool _remoteInspectionEnabled = false;
    std::atomic<bool> _running{false};
    std::atomic<bool> _stopping{false};  // no start or failure is reported once stop was asked
    pf::Ref<KRXJavaScriptContext> _context;  // main thread
    mutable std::mutex _scriptContextLock;
    pf::Ref<LKScriptContext> _scriptContext;
    pf::Ref<pf::URLTask> _loadTask;

    // Script thread.
    std::vector<pf::Ref<LKAppDocument>> _changedDocuments;
    std::vector<std::function<void(LKAppNavigationController&)>> _pendingNavigation;
};
