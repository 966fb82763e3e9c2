#pragma once

// Small markup documents for the tests of the control factory, its conversions and its layout
// configurations: parsed with the shell's element registrations, read at a chosen screen size.

#include "platform/foundation/URL.h"
#include "platform/markupkit/LKAppDocument.h"
#include "platform/markupkit/LKElementRegistrations.h"
#include "platform/markupkit/LKViewElement.h"
#include "platform/services/ResolutionNormalization.h"

#include <gtest/gtest.h>

#include <string>

namespace vtest {

inline pf::Ref<LKAppDocument> markupDocument(const std::string& body) {
    LKRegisterShellElements();
    pf::Ref<pf::Error> error;
    auto document = LKAppDocument::documentWithDataURLError("<document>" + body + "</document>",
                                                            pf::URL::URLWithString("https://127.0.0.1/a/app.js"), &error);
    EXPECT_TRUE(document) << (error ? error->description() : "");
    return document;
}

// The first element of that name, depth first; `index` skips earlier ones.
inline pf::Ref<LKViewElement> findElement(const pf::Ref<LKViewElement>& element, const std::string& name,
                                          int* index) {
    if (element->elementName() == name && (*index)-- == 0) return element;
    for (const auto& child : element->children())
        if (auto found = findElement(child, name, index)) return found;
    return nullptr;
}
inline pf::Ref<LKViewElement> findElement(const pf::Ref<LKAppDocument>& document, const std::string& name,
                                          int index = 0) {
    return document ? findElement(document->templateElement(), name, &index) : nullptr;
}

// The screen the normalised lengths are read on, for the life of the scope.
class ScreenSizeScope {
public:
    ScreenSizeScope(double width, double height)
        : _width(pf::ResolutionNormalization::screenWidth()), _height(pf::ResolutionNormalization::screenHeight()) {
        pf::ResolutionNormalization::setScreenSize(width, height);
    }
    ~ScreenSizeScope() { pf::ResolutionNormalization::setScreenSize(_width, _height); }

private:
    double _width;
    double _height;
};

}  // namespace vtest
