/*
 * Gives scripts DOM-style objects over a document's libxml2 tree. LKDOMInstallClasses registers
 * one JavaScriptCore class for documents and elements alike, and LKDOMWrapNode makes its objects,
 * each holding a NodeHandle with the document and the raw node. Method calls enter through the
 * `call` template, which turns the script's `this` back into a handle; property reads and writes
 * go through getNodeProperty and setNodeProperty. An edit alters the tree first and then calls
 * changed(), which marks the document and tells the app context. Nodes taken out of the tree are
 * handed to the document, because handles may still point at them.
 */
#include "platform/markupkit/LKDOMBinding.h"

#include "platform/markupkit/LKAppContext.h"
#include "platform/markupkit/LKAppDOMPlayer.h"
#include "platform/markupkit/LKAppDocument.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/LKElementNames.h"
#include "platform/services/KRXJavaScriptContext.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXXMLDocument.h"

#include <libxml/tree.h>
#include <libxml/valid.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Both the class name given to JavaScriptCore and the key that finds the class in the context, so
// installing, wrapping and unwrapping all have to use it.
constexpr const char* kNodeClassName = "LKDOMNode";

// What a script document or element object stands for. It keeps the document, and so the node,
// alive.
class NodeHandle final : public pf::Object {
public:
    NodeHandle(pf::Ref<LKAppDocument> document, xmlNode* node) : document(std::move(document)), node(node) {}
    const pf::Ref<LKAppDocument> document;
    // A bare pointer with no count of its own. It relies on the document, which takes over nodes
    // that are newly made or removed from the tree.
    xmlNode* const node;
};

NodeHandle* handleOf(JSContextRef js, JSValueRef value) {
    auto context = KRXJavaScriptContext::contextFromJSContext(js);
    if (!context || !value) return nullptr;
    return KRXJSObjectGetPrivate<NodeHandle>(js, value, context->classForName(kNodeClassName));
}

// Lets a method fail in one return statement. JavaScriptCore looks at the exception slot, so the
// undefined returned here is a mere placeholder.
JSValueRef raise(JSContextRef js, JSValueRef* exception, const std::string& text) {
    if (exception) *exception = KRXJSExceptionFromString(js, text);
    return JSValueMakeUndefined(js);
}

std::string nameOf(const xmlNode* node) { return node->name ? reinterpret_cast<const char*>(node->name) : ""; }

bool isElement(const xmlNode* node) { return node && node->type == XML_ELEMENT_NODE; }

void changed(NodeHandle& handle) {
    handle.document->markChanged();
    if (auto context = handle.document->appContext()) context->documentChanged(handle.document);
}

std::optional<std::string> argumentString(JSContextRef js, size_t count, const JSValueRef arguments[], size_t index) {
    return index < count ? KRXYXStringFromJSValue(js, arguments[index]) : std::nullopt;
}

// Goes through the elements below `node` in document order, a parent before its children: with b
// inside a and c after a, the order is a, b, c. `node` itself is not visited.
void walkElements(xmlNode* node, const std::function<bool(xmlNode*)>& visit) {
    for (xmlNode* child = node->children; child; child = child->next) {
        if (!isElement(child)) continue;
        if (!visit(child)) return;
        walkElements(child, visit);
    }
}

JSValueRef arrayOf(JSContextRef js, const pf::Ref<LKAppDocument>& document, const std::vector<xmlNode*>& nodes) {
    std::vector<JSValueRef> values;
    for (xmlNode* node : nodes) values.push_back(LKDOMWrapNode(js, document, node));
    return JSObjectMakeArray(js, values.size(), values.data(), nullptr);
}

// Whether `node` is `ancestor` or lies below it.
bool isInside(const xmlNode* node, const xmlNode* ancestor) {
    // The climb starts at `node` itself, which is what makes insertable refuse an element appended
    // to itself.
    for (; node; node = node->parent) {
        if (node == ancestor) return true;
    }
    return false;
}

// Elements nest no deeper than the parser lets a document nest, so that every walk over the tree
// stays within its stack.
constexpr int kMaximumDepth = 256;

// Counts `node` and its element ancestors, so a root element has depth 1. The climb ends at the
// document node or at the top of a detached subtree.
int depthOf(const xmlNode* node) {
    int depth = 0;
    for (; node && node->type == XML_ELEMENT_NODE; node = node->parent) ++depth;
    return depth;
}

// The subtree's height, counting past `limit` no further.
int heightOf(const xmlNode* node, int limit) {
    // At limit 0 the children are not looked at, so a result of limit + 1 means "too high" and not
    // the true height. For four elements nested in a chain and a limit of 2, the calls get limits
    // 2, 1 and 0 and return 3, 2 and 1; the fourth element is never reached.
    if (limit <= 0) return 1;
    int height = 0;
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (isElement(child)) height = std::max(height, heightOf(child, limit - 1));
    }
    return height + 1;
}

// The checks of appendChild and insertBefore: an element of the same document, put under an
// element, that would not end up inside itself nor too deep.
NodeHandle* insertable(JSContextRef js, NodeHandle& parent, JSValueRef value, JSValueRef* exception) {
    if (!isElement(parent.node)) {
        raise(js, exception, "Only elements take children");
        return nullptr;
    }
    NodeHandle* child = handleOf(js, value);
    // Nodes do not move between documents: a handle holds the document it was made with, not the
    // one the node would end up in.
    if (!child || !isElement(child->node) || child->document != parent.document) {
        raise(js, exception, "The node is not an element of this document");
        return nullptr;
    }
    // An ancestor linked under its own descendant would form a cycle, and the climbs and walks
    // over the tree would not end.
    if (isInside(parent.node, child->node)) {
        raise(js, exception, "An element cannot go inside itself");
        return nullptr;
    }
    // The levels left below the parent. At depth 255 the room is 1, so a childless element fits
    // and one with an element child, height 2, is refused. At depth 256 the room is 0 and nothing
    // fits.
    int room = kMaximumDepth - depthOf(parent.node);
    if (heightOf(child->node, room) > room) {
        raise(js, exception, "Elements nest too deep");
        return nullptr;
    }
    return child;
}

// xmlUnlinkNode takes the node out of the tree without freeing it, which leaves it without an
// owner until the document takes it over.
void detach(NodeHandle& handle, xmlNode* node) {
    xmlUnlinkNode(node);
    handle.document->keepDetachedNode(node);
}

using Method = JSValueRef (*)(JSContextRef, NodeHandle&, size_t, const JSValueRef[], JSValueRef*);

// Adapts a Method to JavaScriptCore's callback signature. A script can call a function with any
// `this`, so the handle is looked up on each call and the methods can rely on having one.
template <Method method>
JSValueRef call(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t count, const JSValueRef arguments[],
                JSValueRef* exception) {
    NodeHandle* handle = handleOf(js, thisObject);
    if (!handle) return raise(js, exception, "Not a document node");
    return method(js, *handle, count, arguments, exception);
}

// Looks below the handle's node, so on an element the search covers its descendants but not the
// element itself. Without an argument the answer is null.
JSValueRef getElementById(JSContextRef js, NodeHandle& handle, size_t count, const JSValueRef arguments[], JSValueRef*) {
    auto id = argumentString(js, count, arguments, 0);
    xmlNode* found = nullptr;
    if (id) {
        walkElements(handle.node, [&](xmlNode* node) {
            xmlChar* value = xmlGetProp(node, BAD_CAST "id");
            bool match = value && *id == reinterpret_cast<const char*>(value);
            xmlFree(value);
            if (match) found = node;
            return !match;
        });
    }
    return found ? LKDOMWrapNode(js, handle.document, found) : JSValueMakeNull(js);
}

JSValueRef getElementsByTagName(JSContextRef js, NodeHandle& handle, size_t count, const JSValueRef arguments[],
                                JSValueRef*) {
    auto name = argumentString(js, count, arguments, 0);
    std::vector<xmlNode*> found;
    if (name) {
        walkElements(handle.node, [&](xmlNode* node) {
            if (nameOf(node) == *name) found.push_back(node);
            return true;
        });
    }
    return arrayOf(js, handle.document, found);
}

JSValueRef createElement(JSContextRef js, NodeHandle& handle, size_t count, const JSValueRef arguments[],
                         JSValueRef* exception) {
    auto name = argumentString(js, count, arguments, 0);
    // xmlValidateName returns 0 for a valid name. It has to be asked because xmlNewDocNode takes
    // the string as it is, even one with spaces.
    if (!name || xmlValidateName(BAD_CAST name->c_str(), 0) != 0) return raise(js, exception, "Not an element name");
    xmlNode* node = xmlNewDocNode(handle.document->xmlDocument()->xmlDocument(), nullptr, BAD_CAST name->c_str(), nullptr);
    if (!node) return raise(js, exception, "Out of memory");
    // The element has no parent yet, so the document has to own it until it is inserted. The tree
    // is still the same, hence no changed() here.
    handle.document->keepDetachedNode(node);
    return LKDOMWrapNode(js, handle.document, node);
}

JSValueRef getAttribute(JSContextRef js, NodeHandle& handle, size_t count, const JSValueRef arguments[], JSValueRef*) {
    auto name = argumentString(js, count, arguments, 0);
    // The document object has no attributes and answers null, as for a missing attribute. An
    // attribute that is present but empty gives an empty string instead.
    if (!name || !isElement(handle.node)) return JSValueMakeNull(js);
    xmlChar* value = xmlGetProp(handle.node, BAD_CAST name->c_str());
    if (!value) return JSValueMakeNull(js);
    JSValueRef result = KRXJSValueMakeString(js, reinterpret_cast<const char*>(value));
    xmlFree(value);
    return result;
}

JSValueRef setAttribute(JSContextRef js, NodeHandle& handle, size_t count, const JSValueRef arguments[],
                        JSValueRef* exception) {
    auto name = argumentString(js, count, arguments, 0);
    auto value = argumentString(js, count, arguments, 1);
    if (!isElement(handle.node) || !name || !value || xmlValidateName(BAD_CAST name->c_str(), 0) != 0) {
        return raise(js, exception, "setAttribute needs a name and a value");
    }
    xmlSetProp(handle.node, BAD_CAST name->c_str(), BAD_CAST value->c_str());
    changed(handle);
    return JSValueMakeUndefined(js);
}

JSValueRef appendChild(JSContextRef js, NodeHandle& handle, size_t count, const JSValueRef arguments[],
                       JSValueRef* exception) {
    NodeHandle* child = count ? insertable(js, handle, arguments[0], exception) : nullptr;
    // insertable has already raised when it refuses a child, so only a call without arguments
    // raises here; a second raise would replace the more precise message.
    if (!child) return count ? JSValueMakeUndefined(js) : raise(js, exception, "appendChild needs an element");
    xmlUnlinkNode(child->node);
    xmlAddChild(handle.node, child->node);
    changed(handle);
    return arguments[0];
}

JSValueRef insertBefore(JSContextRef js, NodeHandle& handle, size_t count, const JSValueRef arguments[],
                        JSValueRef* exception) {
    NodeHandle* child = count ? insertable(js, handle, arguments[0], exception) : nullptr;
    if (!child) return count ? JSValueMakeUndefined(js) : raise(js, exception, "insertBefore needs an element");
    NodeHandle* reference = count > 1 ? handleOf(js, arguments[1]) : nullptr;
    // Without a reference that is a child of this node, the call appends. With children a, b, c,
    // inserting c before a gives c, a, b; inserting a before a node from elsewhere gives b, c, a.
    if (!reference || reference->node->parent != handle.node) {
        xmlUnlinkNode(child->node);
        xmlAddChild(handle.node, child->node);
    } else if (reference->node != child->node) {
        // Reached only when the two nodes differ, since unlinking a child that is its own
        // reference would lose the place to insert at. Nodes are compared, not handles, because
        // one node can have several handles.
        xmlUnlinkNode(child->node);
        xmlAddPrevSibling(reference->node, child->node);
    }
    changed(handle);
    return arguments[0];
}

JSValueRef removeChild(JSContextRef js, NodeHandle& handle, size_t count, const JSValueRef arguments[],
                       JSValueRef* exception) {
    NodeHandle* child = count ? handleOf(js, arguments[0]) : nullptr;
    if (!child || child->node->parent != handle.node) return raise(js, exception, "Not a child of this node");
    detach(handle, child->node);
    changed(handle);
    return arguments[0];
}

JSValueRef addEventListener(JSContextRef js, NodeHandle& handle, size_t count, const JSValueRef arguments[],
                            JSValueRef* exception) {
    auto type = argumentString(js, count, arguments, 0);
    if (!type || count < 2 || !JSValueIsObject(js, arguments[1])) {
        return raise(js, exception, "addEventListener needs a type and a function");
    }
    JSObjectRef function = JSValueToObject(js, arguments[1], nullptr);
    if (!function || !JSObjectIsFunction(js, function)) return raise(js, exception, "The listener is not a function");
    handle.document->addEventListener(handle.node, *type, js, function);
    return JSValueMakeUndefined(js);
}

JSValueRef setError(JSContextRef js, NodeHandle& handle, size_t count, const JSValueRef arguments[], JSValueRef*) {
    std::string message = argumentString(js, count, arguments, 0).value_or("");
    handle.document->setError(
        pf::Error::withDescription(LKAppDocumentErrorDomain, kLKAppDocumentErrorScript, message));
    changed(handle);
    return JSValueMakeUndefined(js);
}

std::string textOf(xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// The playlist's player for the script: `currentMediaItem` asks the shell's player screen, on the
// main thread, which media element plays.
JSValueRef playerObject(JSContextRef js, const pf::Ref<LKAppDocument>& document, xmlNode* node) {
    // Runs on each read of `currentMediaItem`, so the answer follows the player. The captured
    // reference holds the document, and with it the node, while the function lives.
    JSObjectRef getter = KRXJSMakeYXBlockFunction(
        js, "currentMediaItem",
        [document, node](JSContextRef js, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) -> JSValueRef {
            auto context = document->appContext();
            if (!context) return JSValueMakeNull(js);
            // Shared with the main thread's block, which may outlive a wait that timed out.
            auto found = std::make_shared<std::atomic<void*>>(nullptr);
            // The script's thread waits here. The block passes back a bare node pointer, and the
            // script object for it is made on this thread afterwards.
            bool answered = context->evaluateDelegateBlockSync([document, node, found](LKAppContext*) {
                auto playlist = pf::dynamicCast<LKPlaylistElement>(document->viewElementForNode(node));
                if (!playlist) return;
                auto media = playlist->player()->currentMediaItem();
                // The player may hold an element the document has since replaced; it counts only
                // while the document still gives that element for its node.
                if (media && document->viewElementForNode(media->node()) == media) *found = media->node();
            });
            if (!answered || !found->load()) return JSValueMakeNull(js);
            return LKDOMWrapNode(js, document, static_cast<xmlNode*>(found->load()));
        });
    JSValueRef exception = nullptr;
    // The getter is installed from script because JavaScriptCore's C API sets values, not
    // accessors. The script evaluates to a function, which is then called with the getter; a
    // failure in either step gives the caller null.
    JSValueRef maker = KRXJSEvaluateScript(
        js, "(function (getter) { var player = {};"
            " Object.defineProperty(player, 'currentMediaItem', {get: getter}); return player; })",
        "", &exception);
    if (!maker || exception || !JSValueIsObject(js, maker)) return JSValueMakeNull(js);
    JSValueRef argument = getter;
    JSValueRef player =
        JSObjectCallAsFunction(js, JSValueToObject(js, maker, nullptr), nullptr, 1, &argument, &exception);
    return player && !exception ? player : JSValueMakeNull(js);
}

// JavaScriptCore asks here before it looks at the static functions, so method names pass through
// too and reach the last return. A null pointer means "not handled"; a known property without a
// value has to return the script's null.
JSValueRef getNodeProperty(JSContextRef js, JSObjectRef object, JSStringRef propertyName, JSValueRef*) {
    NodeHandle* handle = handleOf(js, object);
    if (!handle) return nullptr;
    std::string name = KRXYXStringFromJSString(propertyName);
    xmlNode* node = handle->node;
    if (name == "documentElement") {
        xmlNode* root = xmlDocGetRootElement(handle->document->xmlDocument()->xmlDocument());
        return root ? LKDOMWrapNode(js, handle->document, root) : JSValueMakeNull(js);
    }
    if (name == "tagName" || name == "nodeName") return KRXJSValueMakeString(js, isElement(node) ? nameOf(node) : "#document");
    if (name == "textContent") return KRXJSValueMakeString(js, textOf(node));
    if (name == "player" && isElement(node) && nameOf(node) == LKElementKeyPlaylist) {
        return playerObject(js, handle->document, node);
    }
    if (name == "parentNode") {
        // The root element's parent is the document node, which wraps as the document object. A
        // detached element has no parent and gives null.
        if (!node->parent) return JSValueMakeNull(js);
        return LKDOMWrapNode(js, handle->document, node->parent);
    }
    if (name == "children") {
        std::vector<xmlNode*> children;
        for (xmlNode* child = node->children; child; child = child->next) {
            if (isElement(child)) children.push_back(child);
        }
        return arrayOf(js, handle->document, children);
    }
    return nullptr;  // the prototype's and the static functions' answer
}

// False passes the assignment on to JavaScriptCore's ordinary handling, so a script can put
// properties of its own on the object. They stay with that object, not with the node.
bool setNodeProperty(JSContextRef js, JSObjectRef object, JSStringRef propertyName, JSValueRef value, JSValueRef*) {
    NodeHandle* handle = handleOf(js, object);
    if (!handle || KRXYXStringFromJSString(propertyName) != "textContent" || !isElement(handle->node)) return false;
    std::string text = KRXYXStringFromJSValue(js, value).value_or("");
    // The children go aside rather than away: the script may still hold them.
    while (xmlNode* child = handle->node->children) detach(*handle, child);
    // The string becomes one literal text node: ampersands and angle brackets in it are
    // characters, not markup. An empty string still adds a node.
    xmlAddChild(handle->node, xmlNewDocText(handle->node->doc, BAD_CAST text.c_str()));
    changed(*handle);
    return true;
}

// Documents and elements share this table because they share the class, so methods that need an
// element check for it themselves. The null row ends the table.
const JSStaticFunction kNodeFunctions[] = {
    {"getElementById", call<getElementById>, kJSPropertyAttributeDontDelete},
    {"getElementsByTagName", call<getElementsByTagName>, kJSPropertyAttributeDontDelete},
    {"createElement", call<createElement>, kJSPropertyAttributeDontDelete},
    {"getAttribute", call<getAttribute>, kJSPropertyAttributeDontDelete},
    {"setAttribute", call<setAttribute>, kJSPropertyAttributeDontDelete},
    {"appendChild", call<appendChild>, kJSPropertyAttributeDontDelete},
    {"insertBefore", call<insertBefore>, kJSPropertyAttributeDontDelete},
    {"removeChild", call<removeChild>, kJSPropertyAttributeDontDelete},
    {"addEventListener", call<addEventListener>, kJSPropertyAttributeDontDelete},
    {"setError", call<setError>, kJSPropertyAttributeDontDelete},
    {nullptr, nullptr, 0},
};

}  // namespace

// Has to run before a node is wrapped or unwrapped in this context, because both look the class up
// by name.
void LKDOMInstallClasses(KRXJavaScriptContext& context) {
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = kNodeClassName;
    definition.staticFunctions = kNodeFunctions;
    definition.getProperty = getNodeProperty;
    definition.setProperty = setNodeProperty;
    definition.finalize = KRXJSFinalizePrivateData;
    JSClassRef cls = JSClassCreate(&definition);
    context.setClassForName(cls, kNodeClassName);
    JSClassRelease(cls);
}

// Each call makes a new handle and script object, so two wraps of one node are not identical to
// the script although they act on the same node.
JSValueRef LKDOMWrapNode(JSContextRef js, const pf::Ref<LKAppDocument>& document, xmlNode* node) {
    auto context = KRXJavaScriptContext::contextFromJSContext(js);
    if (!context || !node) return JSValueMakeNull(js);
    return KRXJSObjectMake(js, context->classForName(kNodeClassName), pf::make<NodeHandle>(document, node));
}

pf::Ref<LKAppDocument> LKDOMDocumentOfValue(JSContextRef js, JSValueRef value) {
    NodeHandle* handle = handleOf(js, value);
    // An element's handle carries the document as well, so the node is compared too and only the
    // document object passes.
    if (!handle || handle->node != handle->document->documentNode()) return nullptr;
    return handle->document;
}

JSObjectRef LKDOMMakeEvent(JSContextRef js, const pf::Ref<LKAppDocument>& document, xmlNode* target,
                           const std::string& type, const pf::Value& detail,
                           const std::shared_ptr<LKDOMEventState>& state) {
    JSObjectRef event = JSObjectMake(js, nullptr, nullptr);
    KRXJSSetYXProperty(js, event, "type", type, kJSPropertyAttributeReadOnly, nullptr);
    KRXJSSetProperty(js, event, "target", LKDOMWrapNode(js, document, target), kJSPropertyAttributeReadOnly, nullptr);
    KRXJSSetYXProperty(js, event, "detail", detail, kJSPropertyAttributeReadOnly, nullptr);
    // Both functions share ownership of the state, so a script may keep the event past the
    // dispatch and still call them without touching freed memory.
    KRXJSSetYXBlockAsFunction(js, event, "preventDefault",
                              [state](JSContextRef js, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
                                  if (!state->ended) state->prevented = true;
                                  return JSValueMakeUndefined(js);
                              });
    KRXJSSetYXBlockAsFunction(js, event, "stopPropagation",
                              [state](JSContextRef js, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
                                  if (!state->ended) state->stopped = true;
                                  return JSValueMakeUndefined(js);
                              });
    return event;
}
