#include "channels/script/KRXJSDocument.h"

#include "channels/script/KRXJSDOMUtils.h"
#include "channels/script/KRXJSElement.h"
#include "channels/script/KRXXMLDocumentJSAdditions.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "platform/services/KRXXMLSchema.h"

#include <vector>

namespace {

JSValueRef raise(JSValueRef* exception, JSValueRef error) {
    if (exception) *exception = error;
    return nullptr;
}

// The kind of value a message names: the type of its native conversion.
std::string kindOf(JSContextRef js, JSValueRef value) { return KRXYXObjectFromJSValue(js, value, nullptr).typeName(); }

KRXJSDocument* documentOf(JSContextRef js, JSObjectRef object) {
    return KRXJSObjectGetPrivate<KRXJSDocument>(js, object, KRXJSDocument::jsClass());
}

JSValueRef elementValue(JSContextRef js, const KRXJSDocument& document, const pf::Ref<KRXXMLElement>& element) {
    if (!element) return JSValueMakeUndefined(js);
    pf::Ref<KRXJSElement> wrapper = KRXJSElement::elementInContextWithElementWithSchema(js, element, document.xmlSchema());
    return wrapper ? wrapper->jsObjectRef() : JSValueMakeUndefined(js);
}

JSValueRef getElementById(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                          JSValueRef* exception) {
    if (count != 1) {
        raise(exception, KRXJSExceptionFromFormatString(js, "Expected 1 argument for getElementById but got %zu", count));
        return JSValueMakeUndefined(js);
    }
    KRXJSDocument* document = documentOf(js, self);
    std::optional<std::string> identifier = KRXYXStringFromJSValue(js, arguments[0]);
    if (!document || !identifier) return JSValueMakeUndefined(js);
    return elementValue(js, *document, KRXXMLDocumentElementById(document->xmlDocument(), *identifier));
}

JSValueRef makeElementNamed(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                            JSValueRef* exception) {
    if (count != 1)
        return raise(exception, KRXJSExceptionFromFormatString(js, "Expected 1 argument for makeElementNamed but got %zu", count));
    KRXJSDocument* document = documentOf(js, self);
    if (!document) return JSValueMakeUndefined(js);
    std::string name = KRXYXStringFromJSValue(js, arguments[0]).value_or("");
    pf::Ref<KRXXMLElement> element = KRXXMLDocumentMakeElementNamed(document->xmlDocument(), name, nullptr);
    if (!element) return raise(exception, KRXJSExceptionFromFormatString(js, "Could not make element named %@", name));
    return elementValue(js, *document, element);
}

JSValueRef evaluateXPath(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                         JSValueRef* exception) {
    if (count < 1 || count > 2)
        return raise(exception, KRXJSExceptionFromFormatString(js, "evaluateXPath expected 1 or 2 arguments but got %zu", count));
    pf::Value expression = KRXYXObjectFromJSValue(js, arguments[0], nullptr);
    if (!expression.isString())
        return raise(exception, KRXJSExceptionFromFormatString(js, "evaluateXPath expected argument 1 to be an xPath string but got a %@",
                                                               std::string(expression.typeName())));
    KRXJSDocument* document = documentOf(js, self);
    if (!document) return JSValueMakeUndefined(js);
    pf::Ref<KRXXMLNode> contextNode;
    if (count == 2) {
        pf::Ref<KRXJSNode> node = KRXJSNode::nodeFromValueInContextException(arguments[1], js, exception);
        if (!node) return nullptr;
        contextNode = node->xmlNode();
    } else {
        contextNode = document->xmlDocument()->rootElement();
        if (!contextNode)
            return raise(exception, KRXJSExceptionFromString(js, "evaluateXPath failed because no context node was given and the fallback context node, the document's rootElement, isn't set"));
    }
    // A node taken out of the tree is not in the document either.
    if (!contextNode || contextNode->ownerDocument() != document->xmlDocument() || !KRXXMLNodeIsInDocument(*contextNode))
        return raise(exception, KRXJSExceptionFromString(js, "evaluateXPath failed because context node is not in the document."));
    pf::Ref<pf::Error> error;
    auto nodes = KRXXMLNodeScriptNodesForXPath(*contextNode, expression.stringValue(), &error);
    if (!nodes && error)
        return raise(exception, KRXJSExceptionFromFormatString(js, "evaluateXPath failed. %@", error->localizedDescription()));
    std::vector<JSValueRef> values;
    if (nodes) {
        for (const auto& node : *nodes)
            if (pf::Ref<KRXJSNode> wrapper = KRXJSDOMUtils::jsNodeFromGXNodeInContext(node, js))
                values.push_back(wrapper->jsObjectRef());
    }
    return JSObjectMakeArray(js, values.size(), values.data(), nullptr);
}

JSValueRef serializeToString(JSContextRef js, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*) {
    KRXJSDocument* document = documentOf(js, self);
    if (!document) return JSValueMakeUndefined(js);
    std::optional<std::string> data = KRXXMLDocumentXMLData(*document->xmlDocument());
    return data ? KRXJSValueMakeString(js, *data) : JSValueMakeUndefined(js);
}

JSValueRef rootElement(JSContextRef js, JSObjectRef object, JSStringRef, JSValueRef*) {
    KRXJSDocument* document = documentOf(js, object);
    if (!document) return JSValueMakeUndefined(js);
    return elementValue(js, *document, document->xmlDocument()->rootElement());
}

// A new root changes the document without counting as a change of the page shown from it: the
// page follows at the next change that does.
bool setRootElement(JSContextRef js, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef* exception) {
    pf::Ref<KRXJSElement> element = KRXJSElement::elementFromValueInContextException(value, js, nullptr);
    if (!element || !element->xmlElement()) {
        raise(exception, KRXJSExceptionFromFormatString(js, "rootElement must be an Element but got a %@", kindOf(js, value)));
        return true;
    }
    KRXJSDocument* document = documentOf(js, object);
    if (!document) return true;
    pf::Ref<pf::Error> error;
    if (!KRXXMLDocumentSetRootElement(document->xmlDocument(), element->xmlElement(), &error))
        raise(exception, KRXJSExceptionFromString(js, error ? error->localizedDescription() : std::string()));
    return true;
}

}  // namespace

KRXJSDocument::KRXJSDocument(pf::Ref<KRXXMLDocument> document, pf::Ref<KRXXMLSchema> schema)
    : _document(std::move(document)), _schema(std::move(schema)) {
    // The document node itself is this wrapper's node, so a Document is a Node of its own
    // document (a context for evaluateXPath, an owner for ownerDocument).
    if (_document)
        _xmlNode = pf::make<KRXXMLNode>(_document, reinterpret_cast<::_xmlNode*>(_document->xmlDocument()));
}

KRXJSDocument::~KRXJSDocument() = default;

pf::Ref<KRXXMLDocument> KRXJSDocument::xmlDocument() const { return _document; }

pf::Ref<KRXJSDocument> KRXJSDocument::documentInContextWithDocumentWithSchema(KRXJSContext&,
                                                                             const pf::Ref<KRXXMLDocument>& document,
                                                                             const pf::Ref<KRXXMLSchema>& schema) {
    return pf::make<KRXJSDocument>(document, schema);
}

pf::Ref<KRXJSDocument> KRXJSDocument::documentInContextWithDocumentWithSchema(JSContextRef js,
                                                                             const pf::Ref<KRXXMLDocument>& document,
                                                                             const pf::Ref<KRXXMLSchema>& schema) {
    if (!document) return nullptr;
    auto wrapper = pf::make<KRXJSDocument>(document, schema);
    if (!constructObjectWithClassNameWithKRXJSNodeClassInContext("Document", wrapper, js)) return nullptr;
    return wrapper;
}

pf::Ref<KRXJSDocument> KRXJSDocument::documentFromValueInContextException(JSValueRef value, JSContextRef js,
                                                                         JSValueRef* exception) {
    if (auto* document = KRXJSObjectGetPrivate<KRXJSDocument>(js, value, jsClass())) return pf::Ref<KRXJSDocument>(document);
    if (exception) *exception = KRXJSExceptionFromString(js, "Object is not a Document.");
    return nullptr;
}

JSValueRef KRXJSDocument::jsCopyObjectWithContextWithException(JSContextRef js, JSValueRef* exception) {
    if (!_jsObjectRef && constructObjectWithClassNameWithKRXJSNodeClassInContext("Document", pf::Ref<KRXJSNode>(this), js))
        return _jsObjectRef;
    if (pf::Ref<KRXJSDocument> copy = documentInContextWithDocumentWithSchema(js, _document, _schema))
        return copy->jsObjectRef();
    // A context without the DOM still hands the document on, as an object native code can read.
    (void)exception;
    return KRXJSObjectMake(js, nullptr, pf::make<KRXJSDocument>(_document, _schema));
}

JSClassRef KRXJSDocument::jsClass() {
    static JSClassRef jsClass = [] {
        static const JSStaticValue values[] = {
            {"rootElement", rootElement, setRootElement, kJSPropertyAttributeDontDelete},
            {nullptr, nullptr, nullptr, 0},
        };
        static const JSStaticFunction functions[] = {
            {"getElementById", getElementById, kJSPropertyAttributeDontDelete},
            {"makeElementNamed", makeElementNamed, kJSPropertyAttributeDontDelete},
            {"evaluateXPath", evaluateXPath, kJSPropertyAttributeDontDelete},
            {"serializeToString", serializeToString, kJSPropertyAttributeDontDelete},
            {nullptr, nullptr, 0},
        };
        return makeClass("Document", KRXJSNode::jsClass(), values, functions);
    }();
    return jsClass;
}
