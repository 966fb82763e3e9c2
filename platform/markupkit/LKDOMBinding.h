#pragma once

// The script's view of markup documents: document and element objects over the document's tree,
// and the event objects listeners receive. Everything here runs on the script's thread.

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <JavaScriptCore/JavaScript.h>

#include <memory>
#include <string>

class KRXJavaScriptContext;
class LKAppDocument;
struct _xmlNode;

struct LKDOMEventState {
    bool prevented = false;
    bool stopped = false;
    bool ended = false;  // calls after the dispatch change nothing
};

// Makes the context's class of document and element objects.
void LKDOMInstallClasses(KRXJavaScriptContext& context);
// The script object for a node of the document (the document node gives the document object).
JSValueRef LKDOMWrapNode(JSContextRef js, const pf::Ref<LKAppDocument>& document, _xmlNode* node);
JSObjectRef LKDOMMakeEvent(JSContextRef js, const pf::Ref<LKAppDocument>& document, _xmlNode* target,
                           const std::string& type, const pf::Value& detail,
                           const std::shared_ptr<LKDOMEventState>& state);
// The document of a script document object, else null.
pf::Ref<LKAppDocument> LKDOMDocumentOfValue(JSContextRef js, JSValueRef value);
