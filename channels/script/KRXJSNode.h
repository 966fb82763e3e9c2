#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JavaScript.h>

class KRXXMLNode;

// The native side of a script `Node`: one wrapper per script object, made afresh each time a
// script reaches a node, so two reads of the same node give two objects that edit one node. The
// wrapper's back reference to its script object is plain (the object is not protected) and goes
// when the object is finalized.
class KRXJSNode : public pf::Object, public KRXJSObject {
public:
    KRXJSNode() = default;

    JSObjectRef jsObjectRef() const override { return _jsObjectRef; }
    void _jsFinalize() override { _jsObjectRef = nullptr; }

    // Null for a node a script made with `new krx.Node()`.
    const pf::Ref<KRXXMLNode>& xmlNode() const { return _xmlNode; }
    void setXmlNode(pf::Ref<KRXXMLNode> node);

    // Inside a context: a new `Node` over the node.
    static pf::Ref<KRXJSNode> nodeInContextWithNode(JSContextRef js, const pf::Ref<KRXXMLNode>& node);
    // The wrapper when `value` is a `Node` (an `Element` and a `Document` are Nodes too); null
    // otherwise, with "Object is not a Node." in `exception` when it is given.
    static pf::Ref<KRXJSNode> nodeFromValueInContextException(JSValueRef value, JSContextRef js, JSValueRef* exception);
    // A script object of the class registered as `className` with `wrapper` as its private data.
    static JSObjectRef constructObjectWithClassNameWithKRXJSNodeClassInContext(const char* className,
                                                                               const pf::Ref<KRXJSNode>& wrapper,
                                                                               JSContextRef js);

    // The engine classes, one per process; each context registers them under their names.
    static JSClassRef jsClass();
    // A DOM class whose objects carry their wrapper as private data.
    static JSClassRef makeClass(const char* name, JSClassRef parent, const JSStaticValue* values,
                                const JSStaticFunction* functions);

protected:
    ~KRXJSNode() override;

    JSObjectRef _jsObjectRef = nullptr;
    pf::Ref<KRXXMLNode> _xmlNode;
};
