#include "ui/lists/GXMenuItem.h"

#include "ui/core/theme/GXTextAttributes.h"

GXMenuItem::GXMenuItem() { setAcceptsFocus(true); }

GXMenuItem::~GXMenuItem() = default;

pf::Ref<GXMenuItem> GXMenuItem::control() { return pf::make<GXMenuItem>(); }

void GXMenuItem::setText(std::string text) { _text = std::move(text); }

void GXMenuItem::setTextWithAttributes(std::string text, pf::Value attributes) {
    _text = std::move(text);
    _textAttributes = std::move(attributes);
}

pf::Value GXMenuItem::centeredTextAttributes() const {
    pf::Value attributes = _textAttributes.isDictionary() ? _textAttributes : pf::Value::dictionary();
    attributes.setObjectForKey(pf::Value(kGXStoredTextAlignmentCenter), GXTextAlignmentKey);
    return attributes;
}
