/*
 * Declares the data source behind the scrolling text box: it holds the text, the box size and the
 * typesetter made from both, and exposes the resulting lines by index.
 */
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "ui/core/controls/GXProvider.h"

class GXScrollingTextControlFactory;
class GXTypesetter;

namespace pf {
class AttributedString;
}

// The lines of a text broken at a box width, one datum each.
class GXScrollingTextTextProvider final : public pf::Object, public GXProvider {
public:
    GXScrollingTextTextProvider();
    static pf::Ref<GXScrollingTextTextProvider> providerWithAttributedString(pf::Ref<pf::AttributedString> text);

    pf::AttributedString* attributedString() const { return _string.get(); }
    void setAttributedString(pf::Ref<pf::AttributedString> text);
    pf::Size textBoxSize() const { return _boxSize; }
    void setTextBoxSize(pf::Size size);

    int32_t dataCount() const override;
    pf::Value dataAtIndex(int32_t index) const override;
    // No row offers a hash to identify it by.
    std::optional<std::string> hashForDataAtIndex(int32_t) const override { return {}; }
    pf::IRef<GXControlFactory> controlFactory() const override;
    // Gives the concrete type, through which the text box asks for row heights; controlFactory
    // returns the same object.
    GXScrollingTextControlFactory* factory() const { return _factory.get(); }

private:
    ~GXScrollingTextTextProvider() override;
    void retypeset();

    // Derived from _string and _boxSize, and null while there is no text.
    pf::Ref<GXTypesetter> _typesetter;
    pf::Ref<pf::AttributedString> _string;
    pf::Ref<GXScrollingTextControlFactory> _factory;
    pf::Size _boxSize;
};
