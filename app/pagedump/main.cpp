// pagedump FILE | URL: builds a channel page and prints one line per element,
// "<type> (<class>) id=<identifier>", two spaces deeper per level; on failure one line
// "error <domain> <code>" and exit status 1. URLs may only name the loopback host.

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedScrollerElement.h"
#include "channels/pages/KRXFeedStylesElement.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"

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

// The children a page model exposes so far: a root's styles, a scroller's header and items.
std::vector<pf::Ref<KRXFeedElement>> childrenOf(const KRXFeedElement& element) {
    std::vector<pf::Ref<KRXFeedElement>> children;
    if (auto* root = dynamic_cast<const KRXFeedRootElement*>(&element))
        if (root->styles()) children.push_back(root->styles());
    if (auto* scroller = dynamic_cast<const KRXFeedScrollerElement*>(&element)) {
        if (scroller->header()) children.push_back(scroller->header());
        for (const auto& item : scroller->scrollerItems()) children.push_back(item);
    }
    return children;
}

void print(const KRXFeedElement& element, int depth) {
    std::cout << std::string(size_t(depth) * 2, ' ') << element.type() << " (" << className(element)
              << ") id=" << element.identifier().value_or("(null)") << "\n";
    for (const auto& child : childrenOf(element)) print(*child, depth + 1);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::cerr << "usage: pagedump FILE|http://127.0.0.1:PORT/PATH\n";
        return 2;
    }
    const char* resources = std::getenv("VIMMERA_RESOURCES");
    if (!resources || !*resources) pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);

    const std::string argument = argv[1];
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
        if (!body) return fail(error ? error->domain() : "PFURLErrorDomain", error ? error->code() : 0);
        if (response && (response->statusCode() < 200 || response->statusCode() > 299))
            return fail("HTTP", response->statusCode());
        bytes = std::move(*body);
        source = url;
    } else {
        auto content = pf::readFile(argument, &error);
        if (!content) return fail(error ? error->domain() : "PFPOSIXErrorDomain", error ? error->code() : 0);
        bytes = std::move(*content);
        source = pf::URL::fileURLWithPath(argument);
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
    print(*document->rootElement(), 0);
    return 0;
}
