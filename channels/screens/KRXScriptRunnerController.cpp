#include "channels/screens/KRXScriptRunnerController.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedScriptArrayElement.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSView.h"
#include "merchants/KRXMerchant.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "ui/controls/GXProgressBarWidget.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/foundation/ObjectGXAdditions.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <JavaScriptCore/JavaScript.h>

namespace {

std::string lastPathComponent(const pf::URL& url) {
    const std::string path = url.path();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

pf::Ref<KRXMerchant> scriptMerchantOf(const pf::Ref<GXMerchant>& merchant) {
    return pf::Ref<KRXMerchant>(dynamic_cast<KRXMerchant*>(merchant.get()));
}

}  // namespace

std::optional<std::vector<std::string>> KRXScriptRunnerController::scriptListOf(const pf::Ref<KRXFeedRootElement>& element,
                                                                               const pf::Value& dictionary) {
    if (auto* page = dynamic_cast<KRXFeedScriptArrayElement*>(element.get())) return page->scriptURLs();
    std::vector<std::string> list;
    for (const pf::Value& entry : dictionary["scripts"].arrayValue()) {
        if (!entry.isDictionary()) {
            _KRXLog(3, kKRXFeedParserLog, "Expected item in scripts array to be dictionary but got %@", entry.typeName());
            return std::nullopt;
        }
        const pf::Value& url = entry["url"];
        if (!url.isString()) {
            _KRXLog(3, kKRXFeedParserLog, "Expected url to be a string but got %@", url.typeName());
            return std::nullopt;
        }
        list.push_back(url.stringValue());
    }
    return list;
}

// The runner

KRXScriptRunnerController::KRXScriptRunnerController(const pf::Ref<KRXFeedRootElement>& element)
    : KRXFeedController(element) {}

KRXScriptRunnerController::KRXScriptRunnerController(const pf::Value& dictionary) : KRXFeedController(dictionary) {}

KRXScriptRunnerController::~KRXScriptRunnerController() {
    if (_context) _context->destroy();
}

pf::Ref<KRXScriptRunnerController> KRXScriptRunnerController::initWithFeedElement(const pf::Ref<KRXFeedRootElement>& element) {
    if (!dynamic_cast<KRXFeedScriptArrayElement*>(element.get())) return nullptr;
    auto screen = pf::make<KRXScriptRunnerController>(element);
    screen->setUp();
    return screen;
}

pf::Ref<KRXScriptRunnerController> KRXScriptRunnerController::initWithDictionary(const pf::Value& dictionary) {
    auto screen = pf::make<KRXScriptRunnerController>(dictionary);
    screen->setUp();
    return screen;
}

void KRXScriptRunnerController::setUp() {
    _statusText = GXTextControl::textControl();
    _progressBar = pf::make<GXProgressBarWidget>();
    addSubview(_statusText);
    addSubview(_progressBar);
    _setStatusWithPercentComplete("Loading Scripts\u2026", 0);
}

void KRXScriptRunnerController::_setStatusWithPercentComplete(const std::string& text, float percent) {
    _progressBar->setPercentage(percent);
    _statusText->setTextWithAttributes(text, GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes());
    setNeedsLayout();
}

void KRXScriptRunnerController::layoutSubcontrols() {
    KRXFeedController::layoutSubcontrols();
    const pf::Rect bounds = this->bounds();
    const double cx = bounds.size.width / 2, cy = bounds.size.height / 2;
    _statusText->setFrame(pf::Rect(0, cy - 50, bounds.size.width, 80));
    // The bar lies under the status line.
    _progressBar->setFrame(pf::Rect(cx - 150, _statusText->frame().origin.y - 50, 300, 40));
}

void KRXScriptRunnerController::wasPushed() {
    KRXFeedController::wasPushed();
    std::optional<std::vector<std::string>> scripts = scriptListOf(feedElement(), data());
    if (!scripts) return;
    pf::Ref<KRXMerchant> owner = scriptMerchantOf(merchant());
    if (!owner) {
        _KRXLog(3, kKRXFeedParserLog, "Couldn't get merchant for script runner plist.");
        return;
    }
    _total = scripts->size();
    if (_context) _context->destroy();
    _context = KRXJSContext::contextWithConfigurationMerchant(KRXJSContext::kKRXJSContextConfigurationPage, owner);
    _evaluateScripts(std::move(*scripts));
}

void KRXScriptRunnerController::wasPopped() {
    KRXFeedController::wasPopped();
    if (_context) _context->destroy();
    _context = nullptr;
}

void KRXScriptRunnerController::_evaluateScripts(std::vector<std::string> scripts) {
    if (scripts.empty()) {
        _setStatusWithPercentComplete("Finished running scripts", 100);
        return;
    }
    const pf::URL url = pf::URL::URLWithString(scripts.front());
    if (!url) {
        _KRXLog(3, kKRXFeedParserLog, "Couldn't parse the following string as a URL: %@", scripts.front());
        return;
    }
    const std::string name = lastPathComponent(url);
    const float done = _total ? float(_total - scripts.size()) * 100.0f / float(_total) : 0.0f;
    _setStatusWithPercentComplete("Evaluating " + name, done);
    if (!_context) return;
    scripts.erase(scripts.begin());
    pf::Weak<KRXScriptRunnerController> weak(this);
    pf::Ref<KRXJSContext> running = _context;
    _context->evaluateScriptAtURLCompletionHandler(url, [weak, running, name, rest = std::move(scripts)](bool ok) {
        pf::Ref<KRXScriptRunnerController> self = weak.strongRef();
        // A runner popped meanwhile has a context no more, or another one: its list is over.
        if (!self || self->_context != running) return;
        if (!ok) {
            self->_setStatusWithPercentComplete("Error evaluating " + name, 100);
            return;
        }
        self->_evaluateScripts(rest);
    });
}

// The script view

namespace {

constexpr const char* kViewControllerClass = "ViewController";

// What the global `controller` holds: the screen, weakly, so that the page's context never keeps
// a screen that has gone.
struct ScriptViewHolder {
    pf::Weak<KRXScriptViewController> self;
};

bool setViewProperty(JSContextRef js, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef* exception) {
    auto* holder = static_cast<ScriptViewHolder*>(JSObjectGetPrivate(object));
    pf::Ref<KRXJSView> view;
    if (!JSValueIsNull(js, value)) view = KRXJSView::viewFromValueInContextException(value, js, exception);
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!holder || !context) return true;
    pf::Weak<KRXScriptViewController> weak = holder->self;
    context->addPostEvaluateBlock([weak, view] {
        pf::Ref<KRXScriptViewController> screen = weak.strongRef();
        if (!screen) return;
        GXControl* control = view ? view->control() : nullptr;
        screen->setView(pf::Ref<GXControl>(control));
        GXAXPostFocusContextChange(screen.get());
    });
    return true;
}

void finalizeHolder(JSObjectRef object) { delete static_cast<ScriptViewHolder*>(JSObjectGetPrivate(object)); }

JSClassRef viewControllerClass() {
    static JSClassRef jsClass = [] {
        static const JSStaticValue values[] = {
            {"view", nullptr, setViewProperty, kJSPropertyAttributeDontDelete},
            {nullptr, nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = kViewControllerClass;
        definition.staticValues = values;
        definition.finalize = finalizeHolder;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

KRXScriptViewController::KRXScriptViewController(const pf::Ref<KRXFeedRootElement>& element) : KRXFeedController(element) {}

KRXScriptViewController::KRXScriptViewController(const pf::Value& dictionary) : KRXFeedController(dictionary) {}

KRXScriptViewController::~KRXScriptViewController() = default;

pf::Ref<KRXScriptViewController> KRXScriptViewController::initWithFeedElement(const pf::Ref<KRXFeedRootElement>& element) {
    if (!dynamic_cast<KRXFeedScriptArrayElement*>(element.get())) return nullptr;
    auto screen = pf::make<KRXScriptViewController>(element);
    screen->setView(pf::make<GXControl>());
    return screen;
}

pf::Ref<KRXScriptViewController> KRXScriptViewController::initWithDictionary(const pf::Value& dictionary) {
    return pf::make<KRXScriptViewController>(dictionary);
}

pf::Ref<KRXJSContext> KRXScriptViewController::context() const {
    pf::Ref<KRXFeedDocument> document = feedDocument();
    return document ? document->javaScriptContext() : nullptr;
}

std::string KRXScriptViewController::accessibilityScreenContent() const {
    GXControl* shown = view();
    return shown ? shown->accessibilityLabel() : std::string();
}

void KRXScriptViewController::wasPushed() {
    KRXFeedController::wasPushed();
    std::optional<std::vector<std::string>> scripts = KRXScriptRunnerController::scriptListOf(feedElement(), data());
    if (!scripts) return;
    pf::Ref<KRXJSContext> page = context();
    if (!page) return;
    pf::Weak<KRXScriptViewController> weak(this);
    page->evaluate([weak](JSContextRef js) {
        pf::Ref<KRXJSContext> owner = KRXJSContext::jsContextFromJSContext(js);
        if (owner) owner->setClassForName(viewControllerClass(), kViewControllerClass);
        JSObjectRef controller = JSObjectMake(js, viewControllerClass(), new ScriptViewHolder{weak});
        JSValueRef exception = nullptr;
        KRXJSSetProperty(js, JSContextGetGlobalObject(js), "controller", controller, kJSPropertyAttributeDontDelete,
                         &exception);
        if (exception && owner) owner->logException(js, exception);
    });
    for (const std::string& text : *scripts) {
        const pf::URL url = pf::URL::URLWithString(text);
        if (!url) {
            _KRXLog(4, kKRXFeedParserLog, "Error parsing URL string %@", text);
            continue;
        }
        page->evaluateScriptAtURLCompletionHandler(url, nullptr);
    }
}
