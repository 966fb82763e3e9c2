// Script edits of a channel page's document from any bytes: a document (up to the first NUL),
// then edits, two bytes each (what, which nodes). Nodes taken out, made or put back stay usable
// for as long as anything holds them, and what the edits leave always writes out as XML that
// reads back the same. After a second NUL comes a JSON text that a script's view would get as
// its frame or as an animation: whatever it holds converts or is refused, never more.
#include "channels/script/KRXJSAnimationFromDictionary.h"
#include "channels/script/KRXJSView.h"
#include "channels/script/KRXXMLDocumentJSAdditions.h"
#include "platform/graphics/Animation.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/base/Error.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "platform/base/LeakCheckerSuppressions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

const char* const kNames[] = {"a", "b", "item", "krx", "x:y"};
const char* const kTexts[] = {"", "t", "a & b < c", "\"quoted\" 'text'", "é ü"};

// The view and animation conversions of a script value: a rectangle or point has all its keys,
// and an animation is a basic one or none.
void convertViewValues(std::string_view json) {
    static JSGlobalContextRef js = JSGlobalContextCreate(nullptr);
    JSStringRef text = KRXJSStringCreateWithYXString(json);
    JSValueRef value = JSValueMakeFromJSONString(js, text);
    JSStringRelease(text);
    if (!value) return;
    (void)KRXJSRectFromObject(js, value);
    (void)KRXJSPointFromObject(js, value);
    JSValueRef exception = nullptr;
    pf::Ref<pf::Animation> animation = KRXJSAnimationFromDictionary(js, value, &exception);
    if (animation && exception) std::abort();
    JSGarbageCollect(js);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    std::string_view page = input.substr(0, split);
    std::string_view edits = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    const size_t second = edits.find('\0');
    if (second != std::string_view::npos) {
        convertViewValues(edits.substr(second + 1));
        edits = edits.substr(0, second);
    }

    pf::Ref<KRXXMLDocument> document = KRXXMLDocument::initWithDataError(page, nullptr);
    if (!document) return 0;
    // Every element ever reached, in or out of the tree: the edits pick among them.
    std::vector<pf::Ref<KRXXMLElement>> elements;
    if (auto nodes = document->nodesForXPathError("//*", nullptr))
        for (const auto& node : *nodes)
            if (auto element = pf::dynamicCast<KRXXMLElement>(node)) elements.push_back(element);

    for (size_t i = 0; i + 1 < edits.size() && i < 512; i += 2) {
        const uint8_t what = uint8_t(edits[i]) % 12;
        const uint8_t which = uint8_t(edits[i + 1]);
        if (elements.empty() && what != 8) continue;
        auto pick = [&](unsigned shift) -> const KRXXMLElement& {
            return *elements[((which >> shift) & 0x0f) % elements.size()];
        };
        const char* name = kNames[which % 5];
        const char* text = kTexts[(which >> 3) % 5];
        switch (what) {
        case 0: KRXXMLElementDetach(pick(0)); break;
        case 1: (void)KRXXMLElementAppendChild(pick(0), pick(4), nullptr); break;
        case 2: (void)KRXXMLElementInsertChildBefore(pick(0), pick(4), pick(2), nullptr); break;
        case 3: (void)KRXXMLElementInsertChildAfter(pick(0), pick(4), pick(2), nullptr); break;
        case 4: (void)KRXXMLElementReplaceChild(pick(0), pick(2), pick(4), nullptr); break;
        case 5: (void)KRXXMLElementSetAttribute(pick(0), name, text, nullptr); break;
        case 6: KRXXMLElementRemoveAttribute(pick(0), name); break;
        case 7: KRXXMLElementSetTextContent(pick(0), text); break;
        case 8:
            if (auto made = KRXXMLDocumentMakeElementNamed(document, name, nullptr)) elements.push_back(made);
            break;
        case 9: (void)KRXXMLDocumentSetRootElement(document, pf::Ref<KRXXMLElement>(const_cast<KRXXMLElement*>(&pick(0))), nullptr); break;
        case 10:
            if (auto parent = KRXXMLElementParent(pick(0))) elements.push_back(parent);
            break;
        case 11: (void)pick(0).textContent(); break;
        }
    }
    // A document with a root writes out as XML that reads back to the same text.
    if (document->rootElement()) {
        std::optional<std::string> written = KRXXMLDocumentXMLData(*document);
        if (!written) std::abort();
        pf::Ref<KRXXMLDocument> again = KRXXMLDocument::initWithDataError(*written, nullptr);
        if (!again || KRXXMLDocumentXMLData(*again) != written) std::abort();
        pf::Ref<KRXXMLDocument> copy = KRXXMLDocumentDeepCopy(document);
        if (!copy || KRXXMLDocumentXMLData(*copy) != written) std::abort();
    }
    return 0;
}
