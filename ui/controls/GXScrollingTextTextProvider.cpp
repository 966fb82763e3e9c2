/*
 * Breaks an attributed string into lines at a given box size and serves them as list data. A new
 * text or size goes through retypeset, which rebuilds the typesetter and then announces the
 * change, so observers that ask for the count see the new lines.
 */
#include "ui/controls/GXScrollingTextTextProvider.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "ui/controls/GXScrollingTextControlFactory.h"
#include "ui/core/text/GXTypesetLine.h"
#include "ui/core/text/GXTypesetter.h"

GXScrollingTextTextProvider::GXScrollingTextTextProvider()
    : _factory(pf::make<GXScrollingTextControlFactory>()) {}

GXScrollingTextTextProvider::~GXScrollingTextTextProvider() = default;

pf::Ref<GXScrollingTextTextProvider> GXScrollingTextTextProvider::providerWithAttributedString(
    pf::Ref<pf::AttributedString> text) {
    auto provider = pf::make<GXScrollingTextTextProvider>();
    provider->setAttributedString(std::move(text));
    return provider;
}

void GXScrollingTextTextProvider::setAttributedString(pf::Ref<pf::AttributedString> text) {
    // Compares references, not contents: setting the same object again neither typesets nor
    // notifies.
    if (text == _string) return;
    _string = std::move(text);
    retypeset();
}

void GXScrollingTextTextProvider::setTextBoxSize(pf::Size size) {
    if (size == _boxSize) return;
    _boxSize = size;
    retypeset();
}

// A null text drops the typesetter, leaving a count of 0, and is announced too, so observers
// discard what they derived from the old lines.
void GXScrollingTextTextProvider::retypeset() {
    _typesetter = _string ? pf::make<GXTypesetter>(*_string, _boxSize) : nullptr;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
}

int32_t GXScrollingTextTextProvider::dataCount() const { return _typesetter ? int32_t(_typesetter->numLines()) : 0; }

pf::Value GXScrollingTextTextProvider::dataAtIndex(int32_t index) const {
    // An index out of range gives an empty value.
    if (!_typesetter || index < 0 || index >= dataCount()) return pf::Value();
    return pf::Value(pf::Ref<pf::Object>(_typesetter->lineAtIndex(size_t(index))));
}

pf::IRef<GXControlFactory> GXScrollingTextTextProvider::controlFactory() const {
    return pf::IRef<GXControlFactory>(_factory);
}
