// lmmldump FILE|URL: builds a markup document with the shell's element registrations and prints
// one line per view element, "<name> (<type>) id=<id>", two spaces deeper per level; on failure
// the error and exit status 1.
// lmmldump --app URL: runs the application whose script is at URL and prints each navigation call
// it makes, with the tree of its documents, until the script has started (or failed).
// lmmldump --controls [--height 720|1080] FILE|URL: builds the document, asks the control factory
// for its template's control on a headless screen (for the controls of its parts, top to bottom,
// where the template makes none yet) and prints the screen's control tree, then one line per
// lockup with its layout, bounding box and reflection numbers.
//
// LMMLDUMP_CA_FILE names a PEM file trusted beside the system's certificates (test servers).

#include "app/vimmera/UIHarness.h"
#include "channels/markupapps/KRXAppControlConfigurationFactory.h"
#include "channels/markupapps/KRXAppControlFactory.h"
#include "channels/markupapps/KRXAppMarkupControlFactory.h"
#include "channels/markupapps/KRXLockupConfiguration.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/markupkit/LKAppContext.h"
#include "platform/markupkit/LKAppDocument.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/LKElementRegistrations.h"
#include "ui/controllers/GXViewController.h"
#include "VimmeraBuildPaths.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

void print(const LKViewElement& element, int depth) {
    std::cout << std::string(size_t(depth) * 2, ' ') << element.elementName() << " (" << element.elementType()
              << ") id=" << element.elementID() << "\n";
    for (const auto& child : element.children()) print(*child, depth + 1);
}

void printDocument(const pf::Ref<LKAppDocument>& document, int depth) {
    if (document && document->templateElement()) print(*document->templateElement(), depth);
}

int fail(const std::string& text) {
    std::cout << "error " << text << "\n";
    return 1;
}

std::string caFile() {
    const char* file = std::getenv("LMMLDUMP_CA_FILE");
    return file ? file : "";
}

// The document at a file path or an http(s) URL; on failure, the line that says why.
pf::Ref<LKAppDocument> loadDocument(const std::string& argument, std::string* failure) {
    auto failed = [&](std::string text) {
        *failure = std::move(text);
        return pf::Ref<LKAppDocument>();
    };
    std::string data;
    pf::URL url = pf::URL::URLWithString(argument);
    if (url && url.isHTTPFamilyURL()) {
        pf::URLRequest request(url);
        request.setExtraTrustAnchorFile(caFile());
        pf::Ref<pf::HTTPURLResponse> response;
        pf::Ref<pf::Error> error;
        auto body = pf::URLLoader::sharedLoader()->sendSynchronousRequest(request, &response, &error);
        if (!body) return failed(error ? error->description() : "load failed");
        if (!response || response->statusCode() < 200 || response->statusCode() > 299) {
            return failed("status " + std::to_string(response ? response->statusCode() : 0));
        }
        data.assign(body->begin(), body->end());
    } else {
        auto text = pf::readTextFile(argument);
        if (!text) return failed("cannot read " + argument);
        data = *text;
        url = pf::URL::fileURLWithPath(argument);
    }
    pf::Ref<pf::Error> error;
    auto document = LKAppDocument::documentWithDataURLError(data, url, &error);
    if (!document)
        return failed(error ? error->domain() + " " + std::to_string(error->code()) + " " + error->localizedDescription()
                            : "unreadable document");
    return document;
}

int dumpDocument(const std::string& argument) {
    std::string failure;
    auto document = loadDocument(argument, &failure);
    if (!document) return fail(failure);
    printDocument(document, 0);
    return 0;
}

// The element's control, or, when it makes none, those of its children in order.
void collectControls(const pf::Ref<LKViewElement>& element, std::vector<pf::Ref<GXControl>>& controls) {
    auto control = pf::dynamicCast<GXControl>(
        KRXAppControlFactory::sharedInstance()->controlForElementUsingControlForceRefresh(element, nullptr, false));
    if (control) {
        controls.push_back(control);
        return;
    }
    for (const auto& child : element->children()) collectControls(child, controls);
}

void printLockups(const pf::Ref<LKViewElement>& element) {
    if (element->isKindOfClass(LKLockupElement::elementClass())) {
        auto config = KRXAppControlConfigurationFactory::sharedInstance()->lockupConfigurationForViewElement(element);
        if (config) {
            std::printf("lockup id=%s layout=%s boundingBox=%g reflection=%g baseline=%g titleOffset=%g\n",
                        element->elementID().c_str(), config->layout().c_str(), config->boundingBoxHeight(),
                        config->reflectionAmount(), config->reflectionBaseline(), config->titleOffset());
        }
    }
    for (const auto& child : element->children()) printLockups(child);
}

int dumpControls(const std::string& argument, int height) {
    vimmera::UIHarness::Options options;
    options.height = height == 1080 ? 1080 : 720;
    options.width = height == 1080 ? 1920 : 1280;
    vimmera::UIHarness harness(options);
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    KRXInstallMarkupControlFactory();

    std::string failure;
    auto document = loadDocument(argument, &failure);
    if (!document) return fail(failure);
    if (!document->templateElement()) return fail("no template");
    std::vector<pf::Ref<GXControl>> controls;
    collectControls(document->templateElement(), controls);

    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    view->setFrame({0, 0, double(options.width), double(options.height)});
    double top = options.height;
    for (const auto& control : controls) {
        pf::Size size = control->frame().size;
        if (size.width <= 0 || size.height <= 0) size = control->sizeThatFits(pf::Size{double(options.width), 0});
        top -= size.height;
        control->setFrame({0, top, size.width, size.height});
        view->addSubview(control);
    }
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    harness.pushController(screen);
    harness.settle();
    std::printf("%s", harness.dump().c_str());
    printLockups(document->templateElement());
    return 0;
}

class Application : public pf::Object, public LKApplication {
public:
    explicit Application(pf::URL url) : _url(std::move(url)) {}
    pf::URL appJSURL() const override { return _url; }

private:
    pf::URL _url;
};

// Prints what the script asks of the shell.
class PrintingShell : public pf::Object, public LKAppContextDelegate, public LKAppNavigationController {
public:
    bool done = false;
    bool failed = false;

    // Left empty on the box: the dump runs the script with the engine's own device defaults.
    pf::IRef<LKAppDeviceConfig> deviceConfigForContext(LKAppContext*) override { return nullptr; }
    pf::IRef<LKAppNavigationController> navigationControllerForContext(LKAppContext*) override {
        return pf::IRef<LKAppNavigationController>(pf::Ref<PrintingShell>(this));
    }
    void appContextDidStartWithOptions(LKAppContext*, const pf::Value&) override { done = true; }
    void appContextDidFailWithError(LKAppContext*, const pf::Ref<pf::Error>& error) override {
        std::cout << "error " << error->domain() << " " << error->code() << " " << error->localizedDescription()
                  << "\n";
        failed = done = true;
    }
    void pushDocumentOptions(const pf::Ref<LKAppDocument>& document, const pf::Value&) override {
        std::cout << "push\n";
        printDocument(document, 1);
        _documents.push_back(document);
    }
    void insertDocumentBeforeDocumentOptions(const pf::Ref<LKAppDocument>& document, const pf::Ref<LKAppDocument>&,
                                             const pf::Value&) override {
        std::cout << "insert\n";
        printDocument(document, 1);
    }
    void replaceDocumentWithDocumentOptions(const pf::Ref<LKAppDocument>&, const pf::Ref<LKAppDocument>& with,
                                            const pf::Value&) override {
        std::cout << "replace\n";
        printDocument(with, 1);
    }
    void popDocument() override { std::cout << "pop\n"; }
    void popToDocument(const pf::Ref<LKAppDocument>& document) override {
        std::cout << "popTo\n";
        printDocument(document, 1);
    }
    void popToRootDocument() override { std::cout << "popToRoot\n"; }
    void removeDocument(const pf::Ref<LKAppDocument>& document) override {
        std::cout << "remove\n";
        printDocument(document, 1);
    }
    void clear() override { std::cout << "clear\n"; }
    std::vector<pf::Ref<LKAppDocument>> documents() const override { return _documents; }

private:
    std::vector<pf::Ref<LKAppDocument>> _documents;
};

int runApplication(const std::string& argument) {
    pf::URL url = pf::URL::URLWithString(argument);
    LKAppContext::setExtraTrustAnchorFile(caFile());
    auto shell = pf::make<PrintingShell>();
    auto context = LKAppContext::initWithApplicationModeDelegate(pf::IRef<LKApplication>(pf::make<Application>(url)), 0,
                                                                 pf::IWeak<LKAppContextDelegate>(shell));
    context->start();
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!shell->done && std::chrono::steady_clock::now() < limit) pf::RunLoop::main()->runOnce(0.05);
    context->stop();
    limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (context->isRunning() && std::chrono::steady_clock::now() < limit) pf::RunLoop::main()->runOnce(0.05);
    if (!shell->done) return fail("the application did not start in time");
    return shell->failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage =
        "usage: lmmldump FILE|URL\n       lmmldump --app URL\n       lmmldump --controls [--height 720|1080] FILE|URL\n";
    if (argc >= 3 && std::strcmp(argv[1], "--controls") == 0) {
        int height = 720;
        int next = 2;
        if (argc == 5 && std::strcmp(argv[2], "--height") == 0) {
            height = std::atoi(argv[3]);
            next = 4;
        }
        if (next != argc - 1 || (height != 720 && height != 1080)) {
            std::cerr << usage;
            return 2;
        }
        LKRegisterShellElements();
        return dumpControls(argv[next], height);
    }
    const bool app = argc == 3 && std::strcmp(argv[1], "--app") == 0;
    if (argc != 2 + int(app) || std::strcmp(argv[argc - 1], "--help") == 0) {
        std::cerr << usage;
        return 2;
    }
    LKRegisterShellElements();
    return app ? runApplication(argv[2]) : dumpDocument(argv[1]);
}
