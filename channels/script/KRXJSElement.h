#pragma once

#include "channels/script/KRXJSNode.h"

class KRXXMLElement;
class KRXXMLSchema;

// The native side of a script `Element`. The schema is only carried along, from the wrapper the
// element was reached through; nothing validates against it.
class KRXJSElement final : public KRXJSNode {
public:
    KRXJSElement() = default;

    // Null for an element a script made with `new krx.Element()`: its reads answer nothing and
    // its edits change nothing.
    pf::Ref<KRXXMLElement> xmlElement() const;
    const pf::Ref<KRXXMLSchema>& xmlSchema() const { return _xmlSchema; }
    void setXmlSchema(pf::Ref<KRXXMLSchema> schema);

    static pf::Ref<KRXJSElement> elementInContextWithElementWithSchema(JSContextRef js,
                                                                       const pf::Ref<KRXXMLElement>& element,
                                                                       const pf::Ref<KRXXMLSchema>& schema);
    // "Object is not an Element." for anything else.
    static pf::Ref<KRXJSElement> elementFromValueInContextException(JSValueRef value, JSContextRef js,
                                                                    JSValueRef* exception);

    static JSClassRef jsClass();

private:
    ~KRXJSElement() override;

    pf::Ref<KRXXMLSchema> _xmlSchema;
};
