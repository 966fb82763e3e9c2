/*
 * Builds the script's `Node` class and the shared machinery for DOM classes derived from it.
 * Native nodes enter through nodeInContextWithNode, which fills a wrapper and then has a script
 * object made around it; script values come back through nodeFromValueInContextException, which
 * checks the class and returns the wrapper.
 */
#include "channels/script/KRXJSNode.h"

#include "channels/script/KRXJSDocument.h"
#include "channels/script/KRXJSContext.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "platform/services/KRXXMLSchema.h"

namespace {

JSValueRef ownerDocument(JSContextRef js, JSObjectRef object, JSStringRef, JSValueRef*) {
    auto* node = KRXJSObjectGetPrivate<KRXJSNode>(js, object, KRXJSNode::jsClass());
    // Each test guards the next. A node made by a script has no XML node, and a node may belong to
    // no document; both read as undefined.
    if (!node || !node->xmlNode() || !node->xmlNode()->ownerDocument()) return JSValueMakeUndefined(js);
    pf::Ref<KRXJSDocument> document =
        KRXJSDocument::documentInContextWithDocumentWithSchema(js, node->xmlNode()->ownerDocument(), nullptr);
    return document ? document->jsObjectRef() : JSValueMakeUndefined(js);
}

}  // namespace

KRXJSNode::~KRXJSNode() = default;

void KRXJSNode::setXmlNode(pf::Ref<KRXXMLNode> node) { _xmlNode = std::move(node); }

// The root of the DOM classes, hence no parent. Type checks against it also accept objects whose
// class has it as an ancestor.
JSClassRef KRXJSNode::jsClass() {
    static JSClassRef jsClass = [] {
        static const JSStaticValue values[] = {
            {"ownerDocument", ownerDocument, nullptr, kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete},
            {nullptr, nullptr, nullptr, 0},
        };
        return makeClass("Node", nullptr, values, nullptr);
    }();
    return jsClass;
}

// Either table may be null, as the function table is for `Node`. Every class made here gets the
// same finalizer, so its objects must carry a wrapper as private data.
JSClassRef KRXJSNode::makeClass(const char* name, JSClassRef parent, const JSStaticValue* values,
                                const JSStaticFunction* functions) {
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = name;
    definition.parentClass = parent;
    definition.staticValues = values;
    definition.staticFunctions = functions;
    definition.finalize = KRXJSFinalizePrivateData;
    return JSClassCreate(&definition);
}

JSObjectRef KRXJSNode::constructObjectWithClassNameWithKRXJSNodeClassInContext(const char* className,
                                                                               const pf::Ref<KRXJSNode>& wrapper,
                                                                               JSContextRef js) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    JSClassRef jsClass = context ? context->classForName(className) : nullptr;
    // Leaves the wrapper untouched when the class is unknown to the context.
    if (!jsClass || !wrapper) return nullptr;
    JSObjectRef object = KRXJSObjectMake(js, jsClass, wrapper);
    // Assigned even when no object was made, so the wrapper's back reference is null exactly when
    // the result is.
    wrapper->_jsObjectRef = object;
    return object;
}

pf::Ref<KRXJSNode> KRXJSNode::nodeInContextWithNode(JSContextRef js, const pf::Ref<KRXXMLNode>& node) {
    auto wrapper = pf::make<KRXJSNode>();
    // Set before the script object exists, so no script can see the object without its node. The
    // node is not checked: a null one gives a `Node` like one made by a script.
    wrapper->setXmlNode(node);
    if (!constructObjectWithClassNameWithKRXJSNodeClassInContext("Node", wrapper, js)) return nullptr;
    return wrapper;
}

pf::Ref<KRXJSNode> KRXJSNode::nodeFromValueInContextException(JSValueRef value, JSContextRef js,
                                                              JSValueRef* exception) {
    // Returned as a counted reference, so the caller's hold on the wrapper does not depend on the
    // script object staying alive.
    if (auto* node = KRXJSObjectGetPrivate<KRXJSNode>(js, value, jsClass())) return pf::Ref<KRXJSNode>(node);
    if (exception) *exception = KRXJSExceptionFromString(js, "Object is not a Node.");
    return nullptr;
}
