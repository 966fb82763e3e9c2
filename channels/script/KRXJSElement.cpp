/*
 * Gives scripts an `Element` through which they read and edit an XML element. Each callback
 * recovers the native wrapper from the script object and works on the XML element behind it; where
 * there is none, it answers undefined and changes nothing. Successful edits announce the owner
 * document as changed, at once or, for appendChild, after its required images have been tried.
 * Elements handed back to the script get a new wrapper that carries on the schema of the one they
 * were reached from. Bad arguments and refused edits become script exceptions, set by raise() and
 * signalled by a null result.
 */
#include "channels/script/KRXJSElement.h"

#include "channels/script/KRXJSDOMUtils.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXXMLDocumentJSAdditions.h"
#include "channels/screens/KRXXMLDocumentKRXAdditions.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "platform/services/KRXXMLSchema.h"
#include "merchants/KRXRemoteImageCacher.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// Null goes with a set exception, so callbacks can raise and return in one statement.
JSValueRef raise(JSValueRef* exception, JSValueRef error) {
    if (exception) *exception = error;
    return nullptr;
}

// Gives null when the object is not an Element, which is why xmlOf accepts a null pointer.
KRXJSElement* elementOf(JSContextRef js, JSObjectRef object) {
    return KRXJSObjectGetPrivate<KRXJSElement>(js, object, KRXJSElement::jsClass());
}

// The XML element behind `this`; none for an element a script made itself.
pf::Ref<KRXXMLElement> xmlOf(KRXJSElement* element) { return element ? element->xmlElement() : nullptr; }

// The element a wrapper of this one's family reaches: same schema.
JSValueRef wrap(JSContextRef js, const KRXJSElement& from, const pf::Ref<KRXXMLElement>& element) {
    // A search without a match and a missing parent both reach the script as undefined through
    // this line.
    if (!element) return JSValueMakeUndefined(js);
    // Makes a new wrapper on each call and does not look for an earlier one of the same XML
    // element.
    pf::Ref<KRXJSElement> wrapper = KRXJSElement::elementInContextWithElementWithSchema(js, element, from.xmlSchema());
    return wrapper ? wrapper->jsObjectRef() : JSValueMakeUndefined(js);
}

// An empty list becomes an empty array, so getElementsByName without a match gives an array of
// length 0 where getElementByName gives undefined.
JSValueRef wrapAll(JSContextRef js, const KRXJSElement& from, const std::vector<pf::Ref<KRXXMLElement>>& elements) {
    std::vector<JSValueRef> values;
    values.reserve(elements.size());
    for (const auto& element : elements) values.push_back(wrap(js, from, element));
    return JSObjectMakeArray(js, values.size(), values.data(), nullptr);
}

void notify(JSContextRef js, const KRXXMLElement& element) {
    KRXJSNotifyDocumentUpdate(js, element.ownerDocument());
}

// The checks of the functions that take one name: the count, then the name as text.
std::optional<std::string> nameArgument(JSContextRef js, const char* function, const char* what, size_t count,
                                        const JSValueRef arguments[], JSValueRef* exception) {
    // Comes before the read of arguments[0], which does not exist when the script passes nothing.
    // An empty result means that the exception has been raised, so callers just return null.
    if (count != 1) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%s expected 1 argument but got %zu.", function, count));
        return std::nullopt;
    }
    std::optional<std::string> name = KRXYXStringFromJSValue(js, arguments[0]);
    if (!name) raise(exception, KRXJSExceptionFromFormatString(js, "%s couldn't convert %s name to string.", function, what));
    return name;
}

// The functions that take one name: the checks, then `body` with the element behind `this`
// (undefined, changing nothing, for an element a script made itself).
using NamedBody = std::function<JSValueRef(KRXJSElement& element, const KRXXMLElement& xml, const std::string& name)>;
// The arguments are checked before the element, so a wrong count raises even on an element that
// has no XML behind it. `function` and `what` only fill in the messages.
JSValueRef withName(JSContextRef js, JSObjectRef self, const char* function, const char* what, size_t count,
                    const JSValueRef arguments[], JSValueRef* exception, const NamedBody& body) {
    std::optional<std::string> name = nameArgument(js, function, what, count, arguments, exception);
    if (!name) return nullptr;
    KRXJSElement* element = elementOf(js, self);
    pf::Ref<KRXXMLElement> xml = xmlOf(element);
    // xmlOf answers null for a null wrapper, so past this test both pointers are set and `body`
    // can take references.
    if (!xml) return JSValueMakeUndefined(js);
    return body(*element, *xml, *name);
}

JSValueRef getAttribute(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                        JSValueRef* exception) {
    return withName(js, self, "getAttribute", "attribute", count, arguments, exception,
                    [js](KRXJSElement&, const KRXXMLElement& xml, const std::string& name) {
                        // Tests for presence, not for text: an attribute with an empty value gives
                        // an empty string, and only an absent one gives undefined.
                        std::optional<std::string> value = xml.attributeValueForName(name);
                        return value ? KRXJSValueMakeString(js, *value) : JSValueMakeUndefined(js);
                    });
}

// Only the name can be refused for having no text. The value has a fallback, so passing null as
// the value stores the four letters "null".
JSValueRef setAttribute(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                        JSValueRef* exception) {
    if (count != 2)
        return raise(exception, KRXJSExceptionFromFormatString(js, "setAttribute expected 2 arguments but got %zu.", count));
    std::optional<std::string> name = KRXYXStringFromJSValue(js, arguments[0]);
    if (!name) return raise(exception, KRXJSExceptionFromString(js, "setAttribute couldn't convert attribute name to string."));
    // As a script's own String(value) would write it.
    std::string value = KRXYXStringFromJSValue(js, arguments[1]).value_or(JSValueIsNull(js, arguments[1]) ? "null" : "undefined");
    KRXJSElement* element = elementOf(js, self);
    pf::Ref<KRXXMLElement> xml = xmlOf(element);
    if (!xml) return JSValueMakeUndefined(js);
    pf::Ref<pf::Error> error;
    // A refused attribute raises here, ahead of the notification, so a failed write does not count
    // as a change to the document.
    if (!KRXXMLElementSetAttribute(*xml, *name, value, &error))
        return raise(exception, KRXJSExceptionFromFormatString(js, "setAttribute failed. %@", error ? error->localizedDescription() : std::string()));
    notify(js, *xml);
    return JSValueMakeUndefined(js);
}

JSValueRef removeAttribute(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                           JSValueRef* exception) {
    return withName(js, self, "removeAttribute", "attribute", count, arguments, exception,
                    [js](KRXJSElement&, const KRXXMLElement& xml, const std::string& name) {
                        // No result is looked at, so the document is announced as changed whether
                        // or not the attribute was there.
                        KRXXMLElementRemoveAttribute(xml, name);
                        notify(js, xml);
                        return JSValueMakeUndefined(js);
                    });
}

JSValueRef getElementByName(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                            JSValueRef* exception) {
    return withName(js, self, "getElementByName", "element", count, arguments, exception,
                    [js](KRXJSElement& element, const KRXXMLElement& xml, const std::string& name) {
                        // `element` is passed along only for its schema; the search runs on the
                        // XML element.
                        return wrap(js, element, xml.childElementByName(name));
                    });
}

JSValueRef getElementsByName(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                             JSValueRef* exception) {
    return withName(js, self, "getElementsByName", "element", count, arguments, exception,
                    [js](KRXJSElement& element, const KRXXMLElement& xml, const std::string& name) {
                        return wrapAll(js, element, xml.childElementsByName(name));
                    });
}

// The wrapper keeps its XML element after the detachment, so a script can take an element out and
// pass the same object to an insertion later.
JSValueRef removeFromParent(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef[],
                            JSValueRef* exception) {
    if (count != 0)
        return raise(exception, KRXJSExceptionFromFormatString(js, "removeFromParent expected no arguments but got %zu.", count));
    KRXJSElement* element = elementOf(js, self);
    pf::Ref<KRXXMLElement> xml = xmlOf(element);
    if (!xml) return JSValueMakeUndefined(js);
    KRXXMLElementDetach(*xml);
    // The element still names the document it was taken from, which is the one that changed.
    notify(js, *xml);
    return JSValueMakeUndefined(js);
}

// The Element arguments of an insertion, each checked; null with "Object is not an Element.".
pf::Ref<KRXXMLElement> elementArgument(JSContextRef js, JSValueRef value, const char* function, JSValueRef* exception) {
    // Two things can be wrong: the value is no Element, which this call reports itself, or it is
    // an Element without XML, which is raised below. The second is an error for an argument, while
    // the same state in `this` quietly gives undefined.
    pf::Ref<KRXJSElement> wrapper = KRXJSElement::elementFromValueInContextException(value, js, exception);
    if (!wrapper) return nullptr;
    pf::Ref<KRXXMLElement> xml = wrapper->xmlElement();
    if (!xml)
        raise(exception, KRXJSExceptionFromFormatString(js, "%s failed. %@", function, "The element has no node."));
    return xml;
}

// Turns the reason of a refused edit into the script's exception; without an error object the text
// after "failed." stays empty.
JSValueRef refused(JSContextRef js, const char* function, const pf::Ref<pf::Error>& error, JSValueRef* exception) {
    return raise(exception, KRXJSExceptionFromFormatString(js, "%s failed. %@", function,
                                                           error ? error->localizedDescription() : std::string()));
}

// The page around an appended element may name new required images: they are put in the cache on
// the main thread, and the document counts as changed once that has ended (loaded or not), so
// the page is rebuilt with its images at hand. The script goes on at once.
void notifyAfterRequiredImages(JSContextRef js, const pf::Ref<KRXXMLDocument>& document) {
    // Collected from the whole document, not just from the appended element, so images named
    // elsewhere in the page are in the list too.
    std::vector<std::string> urls = requiredURLs(*document);
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    // With nothing to fetch, or no context to come back to, the change is announced within the
    // script's own call.
    if (urls.empty() || !context) {
        KRXJSNotifyDocumentUpdate(js, document);
        return;
    }
    // Caching does not keep the context alive: if it ends first, the notification is dropped. The
    // document is held strongly until then.
    pf::Weak<KRXJSContext> weakContext = context;
    pf::DispatchQueue::main()->async([urls = std::move(urls), document, weakContext] {
        auto cacher = pf::make<KRXRemoteImageCacher>();
        // Kept until it has reported; dropped after its completion has returned.
        auto keep = std::make_shared<pf::Ref<KRXRemoteImageCacher>>(cacher);
        // The completion holds `keep`, and through it the cacher. Every copy of the closure shares
        // that one slot, so resetting it ends the hold, which a plain captured reference would not
        // allow.
        cacher->cacheImageURLsCompletionHandler(urls, [keep, document, weakContext](bool) {
            pf::DispatchQueue::main()->async([keep] { keep->reset(); });
            pf::Ref<KRXJSContext> context = weakContext.strongRef();
            if (!context) return;
            // The completion runs outside the script's context, so the notification goes back in
            // through evaluate and uses the `js` given there.
            context->evaluate([document](JSContextRef js) { KRXJSNotifyDocumentUpdate(js, document); });
        });
    });
}

// The tree changes before this returns and only the announcement may wait: a script that reads
// childElements right after the call already finds the new child.
JSValueRef appendChild(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                       JSValueRef* exception) {
    if (count != 1)
        return raise(exception, KRXJSExceptionFromFormatString(js, "appendChild expected 1 argument but got %zu.", count));
    pf::Ref<KRXXMLElement> child = elementArgument(js, arguments[0], "appendChild", exception);
    // The exception has been set by elementArgument, for a wrong type as well as for a missing
    // node.
    if (!child) return nullptr;
    KRXJSElement* element = elementOf(js, self);
    pf::Ref<KRXXMLElement> xml = xmlOf(element);
    if (!xml) return JSValueMakeUndefined(js);
    pf::Ref<pf::Error> error;
    if (!KRXXMLElementAppendChild(*xml, *child, &error)) return refused(js, "appendChild", error, exception);
    notifyAfterRequiredImages(js, xml->ownerDocument());
    return JSValueMakeUndefined(js);
}

using Insertion = bool (*)(const KRXXMLElement&, const KRXXMLElement&, const KRXXMLElement&, pf::Ref<pf::Error>*);

// The shared body of insertChildBefore, insertChildAfter and replaceChild, which differ in the
// name used for messages and in the native edit. The two elements reach `insertion` in the order
// the script gave them.
JSValueRef insertChild(JSContextRef js, JSObjectRef self, size_t count, const JSValueRef arguments[], JSValueRef* exception,
                       const char* function, Insertion insertion) {
    if (count != 2)
        return raise(exception, KRXJSExceptionFromFormatString(js, "%s expected 2 arguments but got %zu.", function, count));
    pf::Ref<KRXXMLElement> first = elementArgument(js, arguments[0], function, exception);
    if (!first) return nullptr;
    // Both arguments are checked before the edit, so a bad second one leaves the tree as it was.
    pf::Ref<KRXXMLElement> second = elementArgument(js, arguments[1], function, exception);
    if (!second) return nullptr;
    KRXJSElement* element = elementOf(js, self);
    pf::Ref<KRXXMLElement> xml = xmlOf(element);
    if (!xml) return JSValueMakeUndefined(js);
    pf::Ref<pf::Error> error;
    if (!insertion(*xml, *first, *second, &error)) return refused(js, function, error, exception);
    // Announced at once; waiting for required images belongs to appendChild.
    notify(js, *xml);
    return JSValueMakeUndefined(js);
}

JSValueRef insertChildBefore(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                             JSValueRef* exception) {
    return insertChild(js, self, count, arguments, exception, "insertChildBefore", KRXXMLElementInsertChildBefore);
}

JSValueRef insertChildAfter(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                            JSValueRef* exception) {
    return insertChild(js, self, count, arguments, exception, "insertChildAfter", KRXXMLElementInsertChildAfter);
}

JSValueRef replaceChild(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                        JSValueRef* exception) {
    return insertChild(js, self, count, arguments, exception, "replaceChild", KRXXMLElementReplaceChild);
}

// A getter without an error path: an element with no XML has an undefined tag name.
JSValueRef tagName(JSContextRef js, JSObjectRef object, JSStringRef, JSValueRef*) {
    KRXJSElement* element = elementOf(js, object);
    pf::Ref<KRXXMLElement> xml = xmlOf(element);
    return xml ? KRXJSValueMakeString(js, xml->name()) : JSValueMakeUndefined(js);
}

JSValueRef textContent(JSContextRef js, JSObjectRef object, JSStringRef, JSValueRef*) {
    KRXJSElement* element = elementOf(js, object);
    pf::Ref<KRXXMLElement> xml = xmlOf(element);
    return xml ? KRXJSValueMakeString(js, xml->textContent()) : JSValueMakeUndefined(js);
}

// True tells JavaScriptCore that the write has been dealt with. That also holds for an element
// without XML: answering false would let the engine go on looking for another place to store the
// value.
bool setTextContent(JSContextRef js, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef*) {
    KRXJSElement* element = elementOf(js, object);
    pf::Ref<KRXXMLElement> xml = xmlOf(element);
    if (!xml) return true;
    // A value without text leaves the old content in place.
    if (std::optional<std::string> text = KRXYXStringFromJSValue(js, value)) KRXXMLElementSetTextContent(*xml, *text);
    // Every write counts as a change, also one whose value has no text.
    notify(js, *xml);
    return true;
}

// Three results are possible: undefined for an element with no child nodes, an empty array for one
// that holds only text, and an array of wrappers once there are child elements.
JSValueRef childElements(JSContextRef js, JSObjectRef object, JSStringRef, JSValueRef*) {
    KRXJSElement* element = elementOf(js, object);
    pf::Ref<KRXXMLElement> xml = xmlOf(element);
    // An element without any child node has no child list.
    if (!xml || xml->childNodes().empty()) return JSValueMakeUndefined(js);
    return wrapAll(js, *element, xml->childElements());
}

JSValueRef parent(JSContextRef js, JSObjectRef object, JSStringRef, JSValueRef*) {
    KRXJSElement* element = elementOf(js, object);
    pf::Ref<KRXXMLElement> xml = xmlOf(element);
    if (!xml) return JSValueMakeUndefined(js);
    // At the top of the tree there is no parent element, and wrap() turns that null into
    // undefined.
    return wrap(js, *element, KRXXMLElementParent(*xml));
}

}  // namespace

KRXJSElement::~KRXJSElement() = default;

void KRXJSElement::setXmlSchema(pf::Ref<KRXXMLSchema> schema) { _xmlSchema = std::move(schema); }

// The node is stored by the base class under its general type; the cast gives null when there is
// no node or when it is not an element.
pf::Ref<KRXXMLElement> KRXJSElement::xmlElement() const { return pf::dynamicCast<KRXXMLElement>(_xmlNode); }

// The class is built on the first call and shared from then on. It has to be one object, because
// elementOf and elementFromValueInContextException recognise an Element by it.
JSClassRef KRXJSElement::jsClass() {
    static JSClassRef jsClass = [] {
        // Scripts can neither assign nor delete these properties. textContent leaves out the
        // read-only flag because it has a setter.
        constexpr JSPropertyAttributes kReadOnly = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;
        // The entry of nulls ends the table for JavaScriptCore, so new properties go above it; the
        // function table below works the same way.
        static const JSStaticValue values[] = {
            {"tagName", tagName, nullptr, kReadOnly},
            {"textContent", textContent, setTextContent, kJSPropertyAttributeDontDelete},
            {"childElements", childElements, nullptr, kReadOnly},
            {"parent", parent, nullptr, kReadOnly},
            {nullptr, nullptr, nullptr, 0},
        };
        static const JSStaticFunction functions[] = {
            {"getAttribute", getAttribute, kJSPropertyAttributeDontDelete},
            {"setAttribute", setAttribute, kJSPropertyAttributeDontDelete},
            {"removeAttribute", removeAttribute, kJSPropertyAttributeDontDelete},
            {"getElementByName", getElementByName, kJSPropertyAttributeDontDelete},
            {"getElementsByName", getElementsByName, kJSPropertyAttributeDontDelete},
            {"removeFromParent", removeFromParent, kJSPropertyAttributeDontDelete},
            {"appendChild", appendChild, kJSPropertyAttributeDontDelete},
            {"insertChildBefore", insertChildBefore, kJSPropertyAttributeDontDelete},
            {"insertChildAfter", insertChildAfter, kJSPropertyAttributeDontDelete},
            {"replaceChild", replaceChild, kJSPropertyAttributeDontDelete},
            {nullptr, nullptr, 0},
        };
        // With the node class as parent, an Element also has what KRXJSNode offers to scripts.
        return makeClass("Element", KRXJSNode::jsClass(), values, functions);
    }();
    return jsClass;
}

pf::Ref<KRXJSElement> KRXJSElement::elementInContextWithElementWithSchema(JSContextRef js,
                                                                         const pf::Ref<KRXXMLElement>& element,
                                                                         const pf::Ref<KRXXMLSchema>& schema) {
    auto wrapper = pf::make<KRXJSElement>();
    // The element and schema are set before the script object is made, so no script can reach a
    // half-filled wrapper. If the object cannot be made the result is null, which wrap() passes on
    // as undefined.
    wrapper->setXmlNode(element);
    wrapper->setXmlSchema(schema);
    if (!constructObjectWithClassNameWithKRXJSNodeClassInContext("Element", wrapper, js)) return nullptr;
    return wrapper;
}

pf::Ref<KRXJSElement> KRXJSElement::elementFromValueInContextException(JSValueRef value, JSContextRef js,
                                                                       JSValueRef* exception) {
    // Returns a reference to the wrapper the script object already has, so the caller works on the
    // same XML element as the script.
    if (auto* element = KRXJSObjectGetPrivate<KRXJSElement>(js, value, jsClass())) return pf::Ref<KRXJSElement>(element);
    if (exception) *exception = KRXJSExceptionFromString(js, "Object is not an Element.");
    return nullptr;
}
