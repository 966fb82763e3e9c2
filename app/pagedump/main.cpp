// pagedump [--fields] FILE | URL: builds a channel page and prints one line per element,
// "<type> (<class>) id=<identifier>", two spaces deeper per level; with --fields each element's
// fields follow it, one "name: value" a line. pagedump --required-urls [--height 1080] FILE | URL
// prints the page's required image URLs instead, one a line, for a 720-line display unless told.
// pagedump --controls [--height 720|1080] [--screenshot OUT.png] FILE | URL asks the control factory for the screen of
// the page's root and prints the screen's control tree on the program's headless user interface,
// as `vimmera --dump` writes it; for a root whose screen has no maker yet, the controls of its
// parts one under another. On failure one line "error <domain> <code>" and exit status 1.
// URLs may only name the loopback host.

#include "app/common/FixedDisplayHeight.h"
#include "app/vimmera/UIHarness.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXXMLDocumentKRXAdditions.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "ui/controllers/GXContentController.h"
#include "VimmeraBuildPaths.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <thread>
#include <typeinfo>

namespace {

std::string className(const KRXFeedElement& element) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(element).name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? name.get() : typeid(element).name();
}

void print(const KRXFeedElement& element, int depth, bool withFields) {
    const std::string indent(size_t(depth) * 2, ' ');
    std::cout << indent << element.type() << " (" << className(element)
              << ") id=" << element.identifier().value_or("(null)") << "\n";
    if (withFields) {
        KRXFeedFields fields;
        element.appendFields(fields);
        for (const auto& [name, value] : fields)
            std::cout << indent << "  " << name << ": " << value << "\n";
    }
    for (const auto& child : element.childElements()) print(*child, depth + 1, withFields);
}

int fail(const std::string& domain, int64_t code) {
    std::cout << "error " << domain << " " << code << "\n";
    return 1;
}

bool isLoopback(const pf::URL& url) {
    const std::string host = url.host();
    return (url.scheme() == "http" || url.scheme() == "https") &&
           (host == "127.0.0.1" || host == "localhost");
}

// The page's screen alone on the headless user interface of the display's size.
// With a screenshot path, the screen is also drawn into that PNG file.
// A root whose screen has no maker yet shows the controls of its parts one under another, each
// at the height it asks for, so that the parts' makers can be seen on a page of their own.
pf::Ref<GXControl> partsColumn(KRXFeedRootElement& root, pf::Size screen) {
    std::vector<std::pair<pf::Ref<GXControl>, double>> parts;
    for (const auto& child : root.childElements())
        if (auto part = KRXFeedControlFactory::controlForFeedElement(*child)) {
            // The height the part was made at, else the one its element asks for, else its fit.
            double height = part->frame().size.height;
            if (height <= 0) height = KRXFeedControlFactory::preferredHeightForElement(*child);
            if (height <= 0) height = part->sizeThatFits({screen.width, 0}).height;
            if (height <= 0) height = screen.height / 8;
            parts.emplace_back(part, height);
        }
    if (parts.empty()) return nullptr;
    std::cerr << "pagedump: no screen for " << root.type() << " yet; its parts one under another\n";
    auto column = GXControl::control();
    column->setFrame({0, 0, screen.width, screen.height});
    double top = screen.height;
    for (const auto& [part, height] : parts) {
        top -= height;
        part->setFrame({0, top, screen.width, height});
        column->addSubview(part);
    }
    return column;
}

int printControls(KRXFeedRootElement& root, const std::string& height, const std::string& screenshot) {
    vimmera::UIHarness::Options options;
    if (height == "1080") {
        options.width = 1920;
        options.height = 1080;
    }
    vimmera::UIHarness ui(options);
    pf::Ref<GXControl> control = KRXFeedControlFactory::controlForFeedElement(root);
    if (!control) control = partsColumn(root, {double(options.width), double(options.height)});
    if (!control) return fail("KRXFeedControlFactory", 0);
    pf::Ref<GXControl> screen = pf::dynamicCast<GXController>(control);
    if (!screen) screen = GXController::controllerWithContentControl(control);
    ui.pushController(screen);
    ui.settle();
    std::cout << ui.dump();
    std::string message;
    if (!screenshot.empty() && !ui.writeScreenshot(screenshot, &message)) {
        std::cerr << "pagedump: " << message << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool withFields = false, requiredOnly = false, controls = false;
    std::string height = "720";
    std::string screenshot;
    int next = 1;
    for (; next < argc - 1; ++next) {
        if (std::strcmp(argv[next], "--fields") == 0) withFields = true;
        else if (std::strcmp(argv[next], "--required-urls") == 0) requiredOnly = true;
        else if (std::strcmp(argv[next], "--controls") == 0) controls = true;
        else if (std::strcmp(argv[next], "--height") == 0 && next + 1 < argc - 1) height = argv[++next];
        else if (std::strcmp(argv[next], "--screenshot") == 0 && next + 1 < argc - 1) screenshot = argv[++next];
        else break;
    }
    if (next != argc - 1 || std::strcmp(argv[argc - 1], "--help") == 0 || int(withFields) + int(requiredOnly) + int(controls) > 1 ||
        (height != "720" && height != "1080") || (!screenshot.empty() && !controls)) {
        std::cerr << "usage: pagedump [--fields] FILE|http://127.0.0.1:PORT/PATH\n"
                     "       pagedump --required-urls [--height 720|1080] FILE|http://127.0.0.1:PORT/PATH\n"
                     "       pagedump --controls [--height 720|1080] [--screenshot OUT.png] FILE|http://127.0.0.1:PORT/PATH\n";
        return 2;
    }
    FixedDisplayHeight displayHeight(height);
    if (!KRXSettingsFacadeInterface::shared()) KRXSettingsFacadeInterface::setShared(&displayHeight);
    const char* resources = std::getenv("VIMMERA_RESOURCES");
    if (!resources || !*resources) pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);

    const std::string argument = argv[argc - 1];
    std::optional<pf::URL> source;
    pf::Bytes bytes;
    pf::Ref<pf::Error> error;
    if (auto url = pf::URL::URLWithString(argument); url && url.scheme() != "file") {
        if (!isLoopback(url)) {
            std::cerr << "pagedump: only pages on 127.0.0.1 are loaded\n";
            return 2;
        }
        pf::Ref<pf::HTTPURLResponse> response;
        auto body = pf::URLLoader::sharedLoader()->sendSynchronousRequest(pf::URLRequest(url),
                                                                          &response, &error);
        if (!body)
            return fail(error ? error->domain() : "PFURLErrorDomain", error ? error->code() : 0);
        if (response && (response->statusCode() < 200 || response->statusCode() > 299))
            return fail("HTTP", response->statusCode());
        bytes = std::move(*body);
        source = url;
    } else {
        auto content = pf::readFile(argument, &error);
        if (!content)
            return fail(error ? error->domain() : "PFPOSIXErrorDomain", error ? error->code() : 0);
        bytes = std::move(*content);
        source = pf::URL::fileURLWithPath(argument);
    }

    if (requiredOnly) {
        auto xml = KRXXMLDocumentForPageData(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error);
        if (!xml) return fail(error ? error->domain() : KRXXMLErrorDomain, error ? error->code() : 0);
        for (const std::string& url : requiredURLs(*xml)) std::cout << url << "\n";
        return 0;
    }

    // Pages are built off the main thread, as the program builds them.
    pf::Ref<KRXFeedDocument> document;
    std::thread builder([&] {
        document = KRXFeedDocumentFactory::feedDocumentWithXMLDataMerchantSourceURLError(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            pf::make<KRXFeedMerchant>(), source, &error);
    });
    builder.join();
    if (!document || !document->rootElement())
        return fail(KRXFeedDocumentErrorDomain, error ? error->code() : kKRXFeedDocumentErrorOther);
    if (controls) return printControls(*document->rootElement(), height, screenshot);
    print(*document->rootElement(), 0, withFields);
    return 0;
}
