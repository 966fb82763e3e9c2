#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

namespace pf {
class AttributedString;
}
class KRXTextConfiguration;
class LKTextElement;

// A kit text as the framework shows it: its plain string under the configuration's attributes
// (else the caller's), with the element's colour and alignment over them and word wrapping when
// it may take more than one line. Null when there is no text, or when it may take no line at
// all. The line count itself is told to the control by its builder.
pf::Ref<pf::AttributedString> toAttributedStringWithDefaultAttributesTextConfiguration(
    const LKTextElement* text, const pf::Value& defaultAttributes, const KRXTextConfiguration* configuration);
