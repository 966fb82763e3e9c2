/*
 * Runs one application's script and carries its effects between the script thread and the main
 * thread. start() collects the device's answers, queues the kit's installation and fetches the
 * script over https; runScript() then evaluates it and calls kit.onStart. Document changes and
 * navigation calls gather in two lists during an evaluation, and flushChanges() hands both over in
 * one block. Where the script needs an answer at once, evaluateDelegateBlockSync() holds its
 * thread while the main thread works. _running and _stopping decide which late blocks still act,
 * and stop() lets kit.onStop run before the context is destroyed.
 */
#include "platform/markupkit/LKAppContext.h"

#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/URLTask.h"
#include "platform/markupkit/LKAppDataStorage.h"
#include "platform/markupkit/LKAppDocument.h"
#include "platform/markupkit/LKDOMBinding.h"
#include "platform/markupkit/LKScriptContext.h"
#include "platform/services/KRXJavaScriptContext.h"
#include "platform/services/KRXJavaScriptValue.h"

#include <chrono>
#include <condition_variable>

namespace {

// Guards gExtraTrustAnchors, which is shared by all contexts of the process.
std::mutex gAnchorLock;
std::string gExtraTrustAnchors;

// Returns a copy made under the lock, so the caller can use the path while another thread sets a
// new one.
std::string trustAnchors() {
    std::lock_guard lock(gAnchorLock);
    return gExtraTrustAnchors;
}

// Collects a script's bytes, giving up past the size limit or on a response that is not 2xx or
// that ended up somewhere other than https.
class ScriptLoadClient final : public pf::URLTaskClient {
public:
    using Completion = std::function<void(std::optional<std::string> script, std::string reason)>;
    explicit ScriptLoadClient(Completion completion) : _completion(std::move(completion)) {}

    // A refusal is noted in _reason before the task is cancelled, so taskDidComplete reports that
    // reason and not the error the cancelling may bring. Status 200 to 299 passes; 304, for one,
    // is refused as "status 304".
    void taskDidReceiveResponse(pf::URLTask& task, const pf::Ref<pf::HTTPURLResponse>& response) override {
        if (response->statusCode() < 200 || response->statusCode() > 299) {
            _reason = pf::format("status %d", response->statusCode());
        } else if (!response->url().isHTTPSURL()) {
            // The URL tested is the response's, not the request's: loadScript has already checked
            // the latter, but redirects may have led elsewhere.
            _reason = "redirected away from https";
        }
        if (!_reason.empty()) task.cancel();
    }
    void taskDidReceiveData(pf::URLTask& task, const pf::Bytes& data) override {
        // Data may still arrive after a refusal; it is dropped.
        if (!_reason.empty()) return;
        // Tested before appending, so _script never grows past the limit of 16 << 20 = 16777216
        // bytes. A script of exactly that size is accepted; with 16777000 bytes held, a further
        // 300 make 16777300 and end the load.
        if (_script.size() + data.size() > kLKAppContextMaximumScriptSize) {
            _reason = "script too large";
            task.cancel();
            return;
        }
        _script.append(data.begin(), data.end());
    }
    void taskDidComplete(pf::URLTask&, const pf::Ref<pf::Error>& error) override {
        // The first reason wins: the task's own error counts only if nothing was refused earlier.
        if (_reason.empty() && error) _reason = error->description();
        auto completion = std::move(_completion);
        if (!completion) return;
        if (_reason.empty()) {
            completion(std::move(_script), {});
        } else {
            completion(std::nullopt, _reason);
        }
    }

private:
    Completion _completion;
    std::string _script;
    // Empty as long as the load is good; any text here means failure and makes later data ignored.
    std::string _reason;
};

pf::Ref<LKAppDocument> documentOf(JSContextRef js, JSValueRef value) { return LKDOMDocumentOfValue(js, value); }

}  // namespace

// Affects loads started afterwards; a request already made keeps the path it was given.
void LKAppContext::setExtraTrustAnchorFile(std::string path) {
    std::lock_guard lock(gAnchorLock);
    gExtraTrustAnchors = std::move(path);
}

pf::Ref<LKAppContext> LKAppContext::initWithApplicationModeDelegate(pf::IRef<LKApplication> application, int64_t mode,
                                                                    const pf::IWeak<LKAppContextDelegate>& delegate) {
    // Mode 0 with an application is the one accepted combination; callers must check for null.
    if (mode != 0 || !application) return nullptr;
    return pf::make<LKAppContext>(std::move(application), delegate);
}

LKAppContext::LKAppContext(pf::IRef<LKApplication> application, const pf::IWeak<LKAppContextDelegate>& delegate)
    : _application(std::move(application)), _delegate(delegate) {}

LKAppContext::~LKAppContext() {
    // Covers a context that was started but not stopped: stop() clears _context, having arranged
    // for its destruction itself.
    if (_context) _context->destroy();
}

pf::Ref<KRXJavaScriptContext> LKAppContext::jsContext() const { return _context; }
pf::Ref<LKScriptContext> LKAppContext::scriptContext() const {
    std::lock_guard lock(_scriptContextLock);
    return _scriptContext;
}

// Callable from either thread, since the delegate is reached through a main-thread block. That
// block holds a strong reference, so the object outlives the wait.
void LKAppContext::fail(int64_t code, const std::string& reason) {
    pf::Ref<LKAppContext> self(this);
    auto error = pf::Error::withDescription(LKAppContextErrorDomain, code, reason);
    pf::RunLoop::performOnMainThread([self, error] {
        // Tested when the block runs, not when it is posted: a failure that was under way when
        // stop() was called is not reported.
        if (!self->_running.load() || self->_stopping.load()) return;
        if (auto delegate = self->_delegate.strongRef()) delegate->appContextDidFailWithError(self.get(), error);
    });
}

void LKAppContext::start() {
    // The exchange sets the flag and reads its old value in one step, so a second start() returns
    // here without building another context.
    if (_running.exchange(true)) return;
    pf::Ref<LKAppContext> self(this);
    auto delegate = _delegate.strongRef();
    if (!delegate) return;

    // The device's answers are read once here, on the main thread, for the script to read later.
    if (auto device = delegate->deviceConfigForContext(this)) {
        pf::Size screen = device->screenSize();
        _device = pf::Value::dictionary({
            {"preferredVideoFormat", device->preferredVideoFormat()},
            {"preferredVideoPreviewFormat", device->preferredVideoPreviewFormat()},
            {"screenSize", pf::Value::dictionary({{"width", screen.width}, {"height", screen.height}})},
            {"isTimeZoneSet", device->isTimeZoneSet()},
            {"timeZone", device->timeZone()},
            {"systemLanguage", device->systemLanguage()},
            {"storeFrontCountryCode", device->storeFrontCountryCode()},
        });
    }
    // Held weakly, so users of _navigation must take a strong reference and cope with null, as
    // flushChanges does.
    if (auto navigation = delegate->navigationControllerForContext(this)) _navigation = pf::IWeak<LKAppNavigationController>(navigation);

    _context = KRXJavaScriptContext::initWithDebugLabel("LKAppContext");
    if (!_context) {
        fail(kLKAppContextErrorScript, "The script engine made no context");
        return;
    }
    // Queued before the script context is handed out and before the load begins, so that `kit`
    // exists by the time the application's script runs. _device must be filled by now, because
    // installKit reads it.
    _context->evaluate([self](JSContextRef js) { self->installKit(js); });
    auto scriptContext = pf::make<LKScriptContext>(_context);
    {
        // Locked because parseDocument reads _scriptContext on the script thread while start() and
        // stop() write it on the main thread.
        std::lock_guard lock(_scriptContextLock);
        _scriptContext = scriptContext;
    }
    // Comes before loadScript(), so the delegate has the script context before the application's
    // script can run.
    delegate->appContextEvaluateAppJavaScriptInContext(this, scriptContext);
    loadScript();
}

// Ends in one of three ways: a missing or refused URL fails at once, a load that goes wrong fails
// from the client's completion, and a good one goes on to runScript().
void LKAppContext::loadScript() {
    pf::URL url = _application->appJSURL();
    if (!url) {
        fail(kLKAppContextErrorNoScriptURL, "The application has no script URL");
        return;
    }
    // Application code runs with the kit's powers, so it comes only over verified https.
    if (!url.isHTTPSURL()) {
        fail(kLKAppContextErrorURLRefused, pf::format("Script URL refused: %s", url.absoluteString().c_str()));
        return;
    }
    pf::URLRequest request(url);
    request.setExtraTrustAnchorFile(trustAnchors());
    // Weak, so that a slow load does not keep the context alive.
    pf::Weak<LKAppContext> weakSelf(this);
    auto client = std::make_shared<ScriptLoadClient>([weakSelf](std::optional<std::string> script, std::string reason) {
        // Moves to the main thread before touching _loadTask or _context, which belong to it.
        pf::RunLoop::performOnMainThread([weakSelf, script = std::move(script), reason] {
            auto self = weakSelf.strongRef();
            // A load that ends after stop() is dropped without a report.
            if (!self || !self->_running.load() || self->_stopping.load()) return;
            self->_loadTask = nullptr;
            if (!script) {
                self->fail(kLKAppContextErrorFetchFailed, "Script load failed: " + reason);
                return;
            }
            self->runScript(*script);
        });
    });
    _loadTask = pf::URLLoader::sharedLoader()->startTask(request, client);
}

// Evaluates the script, calls kit.onStart and reports the start, in that order; an exception in
// either of the first two steps ends the sequence with a failure report instead.
void LKAppContext::runScript(std::string script) {
    pf::Ref<LKAppContext> self(this);
    // Passed to the engine as the script's source URL. It is read here so that the block carries
    // its own copy.
    std::string sourceURL = _application->appJSURL().absoluteString();
    // The block runs on the script thread, where a stop on the main thread may already have let
    // go of the context: it keeps its own reference.
    auto context = _context;
    context->evaluate([self, context, script = std::move(script), sourceURL](JSContextRef js) {
        JSValueRef exception = nullptr;
        KRXJSEvaluateScript(js, script, sourceURL, &exception);
        if (exception) {
            // What the script changed or queued before it threw is still handed over; without this
            // it would wait in the lists for the next evaluation.
            self->flushChanges(js);
            self->fail(kLKAppContextErrorScript, KRXYXStringFromException(js, exception));
            return;
        }
        pf::Value launchOptions = self->_application->appLaunchParams();
        KRXJSCallFunctionAtPath(js, "kit.onStart", pf::Value::array({launchOptions}), nullptr, &exception);
        // Runs before the exception test so that both outcomes of onStart deliver its changes.
        self->flushChanges(js);
        if (exception) {
            self->fail(kLKAppContextErrorScript, KRXYXStringFromException(js, exception));
            return;
        }
        // Reached only without an exception, so this run reports either a start or a failure, not
        // both. The flags are tested again because stop() may come before the block runs.
        context->addPostEvaluateBlock([self, launchOptions] {
            if (!self->_running.load() || self->_stopping.load()) return;
            if (auto delegate = self->_delegate.strongRef()) delegate->appContextDidStartWithOptions(self.get(), launchOptions);
        });
    });
}

void LKAppContext::stop() {
    // With no context there is no script to tell and nothing to destroy, so the flag is cleared
    // and the delegate is not called.
    if (!_running.load() || !_context) {
        _running = false;
        return;
    }
    // Set before the load is cancelled: the cancelled task's completion then finds the flag and is
    // dropped, where it would otherwise be reported as a failed fetch.
    _stopping = true;
    if (_loadTask) _loadTask->cancel();
    pf::Ref<LKAppContext> self(this);
    auto context = _context;
    // destroy() drops blocks not yet started, so the context goes only once onStop has run.
    context->evaluateCompletionHandler(
        [self](JSContextRef js) {
            // An exception thrown by onStop is not collected, and stopping goes on regardless.
            KRXJSCallFunctionAtPath(js, "kit.onStop", pf::Value::array(), nullptr, nullptr);
            // These last changes still arrive, because the posted block tests _running alone, and
            // that stays true until destroy() has finished.
            self->flushChanges(js);
        },
        [self, context](bool) {
            context->destroy([self] {
                // Cleared before the delegate is called, so isRunning() already answers false
                // inside its callback.
                self->_running = false;
                if (auto delegate = self->_delegate.strongRef()) {
                    delegate->appContextDidStopWithOptions(self.get(), pf::Value());
                }
            });
        });
    // From here on evaluateInContext() answers false; the queued blocks work through their own
    // reference.
    _context = nullptr;
    std::lock_guard lock(_scriptContextLock);
    _scriptContext = nullptr;
}

bool LKAppContext::evaluateDelegateBlockSync(const std::function<void(LKAppContext* context)>& block) {
    // On the main thread the block is called directly: waiting there for a main-thread block would
    // never end.
    if (pf::Thread::isMainThread()) {
        block(this);
        return true;
    }
    struct State {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    };
    // Shared with the posted block, which may run after the wait has timed out and this frame is
    // gone. For the same reason the block passed in must not capture the caller's locals by
    // reference.
    auto state = std::make_shared<State>();
    pf::Ref<LKAppContext> self(this);
    pf::RunLoop::performOnMainThread([self, state, block] {
        block(self.get());
        // The flag is set under the lock the waiter holds while testing it, so the wake-up cannot
        // be lost between test and wait.
        std::lock_guard lock(state->lock);
        state->finished = true;
        state->done.notify_all();
    });
    double limit = KRXJavaScriptContext::kDefaultExecutionTimeLimit;
    if (auto context = _context) limit = context->executionTimeLimit();
    std::unique_lock lock(state->lock);
    // A limit of zero or less means waiting without end.
    if (limit <= 0) {
        state->done.wait(lock, [&] { return state->finished; });
        return true;
    }
    // Answers the flag's value, so a spurious wake-up does not count. With a limit of 2 seconds, a
    // block finished after 1.2 gives true; one finished after 2.5 gives false although it still
    // ran.
    return state->done.wait_for(lock, std::chrono::duration<double>(limit), [&] { return state->finished; });
}

// The call is only stored; flushChanges() passes it to the controller after the evaluation, so the
// script gets no result from it.
void LKAppContext::queueNavigation(std::function<void(LKAppNavigationController&)> call) {
    _pendingNavigation.push_back(std::move(call));
}

void LKAppContext::documentChanged(const pf::Ref<LKAppDocument>& document) {
    // Keeps one entry per document, in order of first change: changes to A, B and A again leave A,
    // B.
    for (const auto& changed : _changedDocuments) {
        if (changed == document) return;
    }
    _changedDocuments.push_back(document);
}

void LKAppContext::flushChanges(JSContextRef js) {
    pf::Weak<LKAppContext> weakSelf(this);
    // Both lists are emptied here, so changes made by a later evaluation go into a later block.
    auto documents = std::move(_changedDocuments);
    _changedDocuments.clear();
    std::vector<std::pair<pf::Ref<LKAppDocument>, std::shared_ptr<LKAppDocument::Update>>> updates;
    for (const auto& document : documents) {
        // takeUpdate() is called here on the script thread, so the main thread applies the update
        // taken now and need not ask the document for its changes.
        if (document->hasChanges()) updates.emplace_back(document, document->takeUpdate());
    }
    auto navigation = std::move(_pendingNavigation);
    _pendingNavigation.clear();
    if (updates.empty() && navigation.empty()) return;
    // One block, so that a document's update always comes before the navigation of the same
    // evaluation.
    auto post = [weakSelf, updates = std::move(updates), navigation = std::move(navigation)] {
        auto self = weakSelf.strongRef();
        if (!self || !self->_running.load()) return;
        // Updates are applied even if the controller is gone; only navigation needs it. If a
        // script changes A, pushes A, then changes B, the order here is update A, update B, push
        // A.
        for (const auto& [document, update] : updates) document->applyUpdate(*update);
        auto controller = self->_navigation.strongRef();
        if (!controller) return;
        for (const auto& call : navigation) call(*controller);
    };
    if (auto context = KRXJavaScriptContext::contextFromJSContext(js)) {
        context->addPostEvaluateBlock(std::move(post));
    } else {
        pf::RunLoop::performOnMainThread(std::move(post));
    }
}

bool LKAppContext::evaluateInContext(std::function<void(JSContextRef js)> block, std::function<void(bool ran)> completion) {
    auto context = _context;
    // The completion is not called in this case; the false result is the only notice.
    if (!context || context->isDestroyed()) return false;
    pf::Ref<LKAppContext> self(this);
    context->evaluateCompletionHandler(
        [self, block = std::move(block)](JSContextRef js) {
            block(js);
            // Part of the same evaluation as the block, so its changes do not wait for the next
            // one.
            self->flushChanges(js);
        },
        [completion = std::move(completion)](bool ran) {
            if (completion) completion(ran);
        });
    return true;
}

// Turns document text into a wrapped node for the script, asking the delegate to validate it in
// between. Every failure goes through `raise`, which sets a script exception and returns
// undefined.
JSValueRef LKAppContext::parseDocument(JSContextRef js, size_t count, const JSValueRef arguments[],
                                       JSValueRef* exception) {
    auto raise = [&](const std::string& reason) {
        if (exception) *exception = KRXJSExceptionFromString(js, "kit.parse: " + reason);
        return JSValueMakeUndefined(js);
    };
    std::optional<std::string> text = count > 0 ? KRXYXStringFromJSValue(js, arguments[0]) : std::nullopt;
    if (!text) return raise("no document text");
    pf::Ref<pf::Error> error;
    auto document = LKAppDocument::documentWithDataURLError(*text, _application->appJSURL(), &error);
    if (!document) return raise(error ? error->localizedDescription() : "unreadable document");

    if (!_application->shouldIgnoreJSValidation()) {
        // Shared with the main thread's block, which may still run after a wait that timed out.
        struct Verdict {
            std::mutex lock;
            bool valid = false;
            pf::Ref<pf::Error> error;
        };
        auto verdict = std::make_shared<Verdict>();
        // Fetched before the hop to the main thread, so validation gets the script context as it
        // was when the script called parse.
        auto scriptContext = this->scriptContext();
        bool ran = evaluateDelegateBlockSync([verdict, document, scriptContext](LKAppContext* self) {
            auto delegate = self->_delegate.strongRef();
            pf::Ref<pf::Error> error;
            // If the delegate is gone, the document counts as valid.
            bool valid = !delegate || delegate->appContextValidateDOMDocumentInContextError(self, document,
                                                                                             scriptContext, &error);
            // Taken after the delegate has answered, so the lock covers only the copying of the
            // result and not the validation itself.
            std::lock_guard lock(verdict->lock);
            verdict->valid = valid;
            verdict->error = error;
        });
        // A verdict that comes too late is not used: the script gets an exception and no node.
        if (!ran) return raise("validation did not answer in time");
        std::lock_guard lock(verdict->lock);
        if (!verdict->valid) return raise(verdict->error ? verdict->error->localizedDescription() : "document refused");
    }
    // Set only once the document is accepted, so one refused by validation is not tied to this
    // context.
    document->setAppContext(pf::Ref<LKAppContext>(this));
    return LKDOMWrapNode(js, document, document->documentNode());
}

void LKAppContext::installKit(JSContextRef js) {
    // The functions installed below live in the script context, which this object owns through
    // _context. Strong references in them would form a cycle, so each takes a strong one only for
    // the length of a call.
    pf::Weak<LKAppContext> weakSelf(this);
    // The DOM classes are installed first, since parse and navigation.documents return wrapped
    // nodes.
    if (auto context = KRXJavaScriptContext::contextFromJSContext(js)) LKDOMInstallClasses(*context);
    JSObjectRef global = JSContextGetGlobalObject(js);
    JSObjectRef kit = JSObjectMake(js, nullptr, nullptr);
    // The script cannot delete `kit`, but may assign to it, as the property is not read-only.
    KRXJSSetProperty(js, global, "kit", kit, kJSPropertyAttributeDontDelete, nullptr);

    KRXJSSetYXBlockAsFunction(js, kit, "parse",
                              [weakSelf](JSContextRef js, JSObjectRef, size_t count, const JSValueRef arguments[],
                                         JSValueRef* exception) -> JSValueRef {
                                  auto self = weakSelf.strongRef();
                                  if (!self) return JSValueMakeUndefined(js);
                                  return self->parseDocument(js, count, arguments, exception);
                              });
    KRXJSSetYXProperty(js, kit, "device", _device, kJSPropertyAttributeReadOnly, nullptr);
    // Writable by the script, but without effect on onStart, whose argument runScript reads from
    // the application again.
    KRXJSSetYXProperty(js, kit, "launchOptions", _application->appLaunchParams(), kJSPropertyAttributeNone, nullptr);
    installStorage(js, kit, "localStorage", _application->localStorage());
    installStorage(js, kit, "vendorStorage", _application->vendorStorage());

    JSObjectRef navigation = JSObjectMake(js, nullptr, nullptr);
    KRXJSSetProperty(js, kit, "navigation", navigation, kJSPropertyAttributeReadOnly, nullptr);
    using Call = std::function<void(LKAppNavigationController&, const std::vector<pf::Ref<LKAppDocument>>&,
                                    const pf::Value&)>;
    // Each navigation call takes `documents` document arguments, then an options dictionary.
    auto addNavigation = [&](const char* name, size_t documents, Call call) {
        KRXJSSetYXBlockAsFunction(
            js, navigation, name,
            [weakSelf, documents, call](JSContextRef js, JSObjectRef, size_t count, const JSValueRef arguments[],
                                        JSValueRef* exception) -> JSValueRef {
                auto self = weakSelf.strongRef();
                if (!self) return JSValueMakeUndefined(js);
                std::vector<pf::Ref<LKAppDocument>> found;
                // Document arguments come first and the options follow: for insert, with
                // `documents` 2, arguments 0 and 1 must be documents and argument 2 is the
                // options.
                for (size_t i = 0; i < documents; ++i) {
                    auto document = i < count ? documentOf(js, arguments[i]) : nullptr;
                    // A missing argument is treated like one that is no document. As this returns
                    // before queueNavigation, a bad call leaves nothing queued.
                    if (!document) {
                        if (exception) *exception = KRXJSExceptionFromString(js, "kit.navigation: not a document");
                        return JSValueMakeUndefined(js);
                    }
                    found.push_back(document);
                }
                pf::Value options = count > documents ? KRXYXObjectFromJSValue(js, arguments[documents], nullptr)
                                                      : pf::Value();
                // The stored call holds strong references to its documents, so they last until the
                // navigation is carried out.
                self->queueNavigation([call, found, options](LKAppNavigationController& controller) {
                    call(controller, found, options);
                });
                return JSValueMakeUndefined(js);
            });
    };
    addNavigation("push", 1, [](auto& c, const auto& d, const auto& o) { c.pushDocumentOptions(d[0], o); });
    // The number must cover the indexes the lambda reads, here 2 for d[0] and d[1], since `found`
    // holds exactly that many.
    addNavigation("insert", 2,
                  [](auto& c, const auto& d, const auto& o) { c.insertDocumentBeforeDocumentOptions(d[0], d[1], o); });
    addNavigation("replace", 2,
                  [](auto& c, const auto& d, const auto& o) { c.replaceDocumentWithDocumentOptions(d[0], d[1], o); });
    addNavigation("pop", 0, [](auto& c, const auto&, const auto&) { c.popDocument(); });
    addNavigation("popTo", 1, [](auto& c, const auto& d, const auto&) { c.popToDocument(d[0]); });
    addNavigation("popToRoot", 0, [](auto& c, const auto&, const auto&) { c.popToRootDocument(); });
    addNavigation("remove", 1, [](auto& c, const auto& d, const auto&) { c.removeDocument(d[0]); });
    addNavigation("clear", 0, [](auto& c, const auto&, const auto&) { c.clear(); });
    // The controller's documents as it holds them now; calls of this evaluation are not in yet.
    KRXJSSetYXBlockAsFunction(
        js, navigation, "documents",
        [weakSelf](JSContextRef js, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) -> JSValueRef {
            auto self = weakSelf.strongRef();
            if (!self) return JSValueMakeUndefined(js);
            // Shared for the same reason as in parseDocument: the main-thread block may run after
            // the wait has ended.
            auto found = std::make_shared<std::vector<pf::Ref<LKAppDocument>>>();
            auto lock = std::make_shared<std::mutex>();
            self->evaluateDelegateBlockSync([found, lock](LKAppContext* context) {
                auto controller = context->_navigation.strongRef();
                if (!controller) return;
                auto documents = controller->documents();
                std::lock_guard guard(*lock);
                *found = std::move(documents);
            });
            std::vector<JSValueRef> values;
            std::lock_guard guard(*lock);
            // Without a controller, or if the main thread has not answered in time, the list is
            // still empty and the script gets an empty array.
            for (const auto& document : *found) values.push_back(LKDOMWrapNode(js, document, document->documentNode()));
            return JSObjectMakeArray(js, values.size(), values.data(), nullptr);
        });
}

void LKAppContext::installStorage(JSContextRef js, JSObjectRef kit, const char* name,
                                  const pf::Ref<LKAppDataStorage>& storage) {
    // An application without this storage gives the script null, which it can test for.
    if (!storage) {
        KRXJSSetProperty(js, kit, name, JSValueMakeNull(js), kJSPropertyAttributeReadOnly, nullptr);
        return;
    }
    // The object and its functions hold the storage itself and not the LKAppContext, so they need
    // no weak reference.
    JSObjectRef object = KRXJSObjectMake(js, nullptr, storage);
    auto keyOf = [](JSContextRef js, size_t count, const JSValueRef arguments[]) {
        return count > 0 ? KRXYXStringFromJSValue(js, arguments[0]) : std::nullopt;
    };
    KRXJSSetYXBlockAsFunction(js, object, "getItem",
                              [storage, keyOf](JSContextRef js, JSObjectRef, size_t count, const JSValueRef arguments[],
                                               JSValueRef*) -> JSValueRef {
                                  auto key = keyOf(js, count, arguments);
                                  // A missing key argument and an absent item both give null.
                                  auto value = key ? storage->getItem(*key) : std::nullopt;
                                  return value ? KRXJSValueMakeString(js, *value) : JSValueMakeNull(js);
                              });
    KRXJSSetYXBlockAsFunction(js, object, "setItem",
                              [storage, keyOf](JSContextRef js, JSObjectRef, size_t count, const JSValueRef arguments[],
                                               JSValueRef* exception) -> JSValueRef {
                                  auto key = keyOf(js, count, arguments);
                                  auto value = count > 1 ? KRXYXStringFromJSValue(js, arguments[1]) : std::nullopt;
                                  // The quota exception is raised only when a write was tried and
                                  // refused. Without a key or a value nothing is stored, and the
                                  // call returns undefined quietly.
                                  if (key && value && !storage->setItem(*key, *value) && exception) {
                                      *exception = KRXJSExceptionFromString(js, LKAppDataStorageQuotaExceeded);
                                  }
                                  return JSValueMakeUndefined(js);
                              });
    KRXJSSetYXBlockAsFunction(js, object, "removeItem",
                              [storage, keyOf](JSContextRef js, JSObjectRef, size_t count, const JSValueRef arguments[],
                                               JSValueRef*) -> JSValueRef {
                                  if (auto key = keyOf(js, count, arguments)) storage->removeItem(*key);
                                  return JSValueMakeUndefined(js);
                              });
    KRXJSSetYXBlockAsFunction(js, object, "clear",
                              [storage](JSContextRef js, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) -> JSValueRef {
                                  storage->clear();
                                  return JSValueMakeUndefined(js);
                              });
    // Read-only, so the script cannot put another object in place of the storage.
    KRXJSSetProperty(js, kit, name, object, kJSPropertyAttributeReadOnly, nullptr);
}
