#pragma once

#include "platform/base/Object.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <string>

class KRXJSNode;
class KRXXMLDocument;
class KRXXMLNode;

// Wrappers for nodes that any answer may hold (XPath results): an element gives an `Element`, a
// document a `Document`, text, attributes and comments a `Node`; neither carries a schema.
class KRXJSDOMUtils {
public:
    static pf::Ref<KRXJSNode> jsNodeFromGXNodeInContext(const pf::Ref<KRXXMLNode>& node, JSContextRef js);
};

// The one process-wide receiver of document changes: every edit a script makes reports the
// changed document here, inside the context that made it.
using KRXJSDocumentUpdateHandler = std::function<void(JSContextRef js, const pf::Ref<KRXXMLDocument>& document)>;
void KRXJSSetDocumentUpdateHandler(KRXJSDocumentUpdateHandler handler);
void KRXJSNotifyDocumentUpdate(JSContextRef js, const pf::Ref<KRXXMLDocument>& document);

// Registers the class `name` ("Node", "Document" or "Element") with the context and answers its
// constructor; null for any other name.
JSObjectRef KRXJSMakeDOMConstructor(JSContextRef js, const std::string& name);
