// Markup documents come from the applications' servers: the document reader and the property
// reads must take any bytes without a crash.
#include "platform/foundation/URL.h"
#include "platform/markupkit/LKAppDocument.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/LKElementRegistrations.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Parses the bytes as a document, then walks down from its template element, reading each listed
// property by name whatever the element's class. Results are discarded, so only a crash shows a
// failure.
const char* kProperties[] = {"elementID", "isDisabled", "url", "placeholderURL", "width", "maxLines", "alignment",
                             "color", "title", "images", "collections", "sections", "rowHeight"};

void readAll(const pf::Ref<LKViewElement>& element) {
    for (const char* name : kProperties) (void)element->valueForProperty(name);
    // The list has no "text", so this call alone asks for it; sections are read both by name and
    // through the accessor.
    if (auto text = pf::dynamicCast<LKTextElement>(element)) (void)text->text();
    if (auto collection = pf::dynamicCast<LKCollectionElement>(element)) (void)collection->sections();
    for (const auto& child : element->children()) readAll(child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs before the parse on every input, so registration has to bear being repeated.
    LKRegisterShellElements();
    auto document = LKAppDocument::documentWithDataURLError(
        std::string_view(reinterpret_cast<const char*>(data), size), pf::URL::URLWithString("https://127.0.0.1/a/"),
        nullptr);
    if (document) readAll(document->templateElement());
    return 0;
}
