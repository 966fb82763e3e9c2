// Building a markup document's view elements against libxml2 parsing the same text alone, and
// the update after one attribute change against the first build.
#include "Compare.h"

#include "platform/foundation/URL.h"
#include "platform/markupkit/LKAppDocument.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/LKElementRegistrations.h"
#include "platform/services/KRXXMLDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

namespace {

void registerElements() { LKRegisterShellElements(); }

std::string lockups(int count) {
    std::string text = "<document><stackTemplate id=\"s\"><collectionList>";
    for (int shelf = 0; shelf < count / 100; ++shelf) {
        text += "<shelf rowHeight=\"rh3\"><section>";
        for (int i = 0; i < 100; ++i) {
            text += "<lockup id=\"l" + std::to_string(shelf * 100 + i) +
                    "\"><img src=\"p.png\" width=\"200\" height=\"300\"/><title maxLines=\"2\">Item <span>" +
                    std::to_string(i) + "</span></title></lockup>";
        }
        text += "</section></shelf>";
    }
    return text + "</collectionList></stackTemplate></document>";
}

const pf::URL kURL = pf::URL::URLWithString("https://127.0.0.1/a/app.js");

void DocumentBuild(benchmark::State& state) {
    registerElements();
    const std::string text = lockups(2000);
    vbench::compareRounds(
        state,
        [&] {
            auto document = LKAppDocument::documentWithDataURLError(text, kURL, nullptr);
            benchmark::DoNotOptimize(document);
        },
        [&] {
            xmlDoc* document = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
            benchmark::DoNotOptimize(document);
            xmlFreeDoc(document);
        },
        6.0);
}
BENCHMARK(DocumentBuild)->Iterations(10)->Unit(benchmark::kMillisecond);

void UpdateAfterOneChange(benchmark::State& state) {
    registerElements();
    const std::string text = lockups(2000);
    auto document = LKAppDocument::documentWithDataURLError(text, kURL, nullptr);
    xmlNode* root = xmlDocGetRootElement(document->xmlDocument()->xmlDocument());
    int round = 0;
    vbench::compareRounds(
        state,
        [&] {
            // One attribute of the template changes, as a script's setAttribute would.
            xmlSetProp(root->children, BAD_CAST "rev", BAD_CAST std::to_string(++round).c_str());
            document->markChanged();
            document->applyUpdate(*document->takeUpdate());
        },
        [&] {
            auto fresh = LKAppDocument::documentWithDataURLError(text, kURL, nullptr);
            benchmark::DoNotOptimize(fresh);
        },
        1.0);
}
BENCHMARK(UpdateAfterOneChange)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
