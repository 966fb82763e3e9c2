/*
 * Bridges the XML tree and the script's DOM classes. It wraps native nodes in the matching script
 * class, makes the constructors that let scripts create nodes of their own, and passes document
 * changes to a single handler shared by the whole process. The handler may be set on one thread
 * while a context reports on another, so a lock guards it.
 */
#include "channels/script/KRXJSDOMUtils.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDocument.h"
#include "channels/script/KRXJSElement.h"
#include "channels/script/KRXXMLDocumentJSAdditions.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "platform/services/KRXXMLSchema.h"

#include <libxml/tree.h>

#include <mutex>

namespace {

struct UpdateHandlerSlot {
    std::mutex lock;
    KRXJSDocumentUpdateHandler handler;
};

// Allocated once and never deleted, so the lock stays usable while static objects are being
// destroyed at exit.
UpdateHandlerSlot& updateHandlerSlot() {
    static auto* slot = new UpdateHandlerSlot();
    return *slot;
}

JSObjectRef constructNode(JSContextRef js, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    return KRXJSNode::constructObjectWithClassNameWithKRXJSNodeClassInContext("Node", pf::make<KRXJSNode>(), js);
}

JSObjectRef constructElement(JSContextRef js, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    return KRXJSNode::constructObjectWithClassNameWithKRXJSNodeClassInContext("Element", pf::make<KRXJSElement>(), js);
}

JSObjectRef constructDocument(JSContextRef js, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    auto wrapper = pf::make<KRXJSDocument>(KRXXMLDocumentMakeEmpty(), nullptr);
    return KRXJSNode::constructObjectWithClassNameWithKRXJSNodeClassInContext("Document", wrapper, js);
}

}  // namespace

pf::Ref<KRXJSNode> KRXJSDOMUtils::jsNodeFromGXNodeInContext(const pf::Ref<KRXXMLNode>& node, JSContextRef js) {
    // The type is read from the libxml node below, so a wrapper without one has to be turned away
    // first.
    if (!node || !node->xmlNode()) return nullptr;
    // Elements are recognized by their native class, which is why the switch has no case for
    // XML_ELEMENT_NODE.
    if (auto element = pf::dynamicCast<KRXXMLElement>(node))
        return KRXJSElement::elementInContextWithElementWithSchema(js, element, nullptr);
    switch (node->xmlNode()->type) {
    case XML_DOCUMENT_NODE:
        // A Document wrapper is built on the document object, not on the node, hence the step
        // through ownerDocument.
        return KRXJSDocument::documentInContextWithDocumentWithSchema(js, node->ownerDocument(), nullptr);
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return KRXJSNode::nodeInContextWithNode(js, node);
    default:
        return nullptr;
    }
}

void KRXJSSetDocumentUpdateHandler(KRXJSDocumentUpdateHandler handler) {
    UpdateHandlerSlot& slot = updateHandlerSlot();
    std::lock_guard guard(slot.lock);
    slot.handler = std::move(handler);
}

void KRXJSNotifyDocumentUpdate(JSContextRef js, const pf::Ref<KRXXMLDocument>& document) {
    // The handler is copied under the lock and called after it is released. A handler that
    // installs another one, or edits a document and so reports again, would otherwise deadlock on
    // this lock.
    KRXJSDocumentUpdateHandler handler;
    {
        UpdateHandlerSlot& slot = updateHandlerSlot();
        std::lock_guard guard(slot.lock);
        handler = slot.handler;
    }
    if (handler && document) handler(js, document);
}

JSObjectRef KRXJSMakeDOMConstructor(JSContextRef js, const std::string& name) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    struct Row {
        const char* name;
        JSClassRef jsClass;
        JSObjectCallAsConstructorCallback construct;
    };
    static const Row rows[] = {
        {"Node", KRXJSNode::jsClass(), constructNode},
        {"Document", KRXJSDocument::jsClass(), constructDocument},
        {"Element", KRXJSElement::jsClass(), constructElement},
    };
    for (const Row& row : rows) {
        if (name != row.name) continue;
        // The rows are shared by the process, but registration is per context, so it is repeated
        // for each context that asks.
        context->setClassForName(row.jsClass, row.name);
        return JSObjectMakeConstructor(js, row.jsClass, row.construct);
    }
    return nullptr;
}
