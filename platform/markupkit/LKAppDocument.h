#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/foundation/URL.h"
#include "platform/markupkit/LKViewElement.h"

#include <JavaScriptCore/JSBase.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class KRXXMLDocument;
class LKAppContext;
class LKAppDocument;
struct _xmlNode;

inline constexpr const char* LKAppDocumentErrorDomain = "LKAppDocumentErrorDomain";
// The script marked the document as failed (setError).
inline constexpr int64_t kLKAppDocumentErrorScript = 1;
// Well-formed XML that is not a markup document: no "document" root, or not one template in it.
inline constexpr int64_t kLKAppDocumentErrorNotADocument = 2;

// The shell's side of a document: told when the document changed.
class LKAppDocumentDelegate {
public:
    virtual ~LKAppDocumentDelegate() = default;
    virtual void documentDidUpdate(LKAppDocument* document) = 0;
};

// One markup document: "document", an optional "head", then one template element, read under the
// XML layer's rules (no DTD, size and depth bounded).
//
// The document's tree belongs to the script's thread, which reads and changes it; the view
// elements belong to the main thread, one per element for the element's life. What the script
// changed reaches the view elements as one update per evaluation (takeUpdate, then applyUpdate).
class LKAppDocument : public pf::Object {
public:
    // Null with an error of the XML layer or of LKAppDocumentErrorDomain. URL properties of the
    // elements resolve against `url`.
    [[nodiscard]] static pf::Ref<LKAppDocument> documentWithDataURLError(std::string_view data, const pf::URL& url,
                                                                         pf::Ref<pf::Error>* error);

    // Main thread.
    void setDelegate(const pf::IWeak<LKAppDocumentDelegate>& delegate) { _delegate = delegate; }
    pf::IRef<LKAppDocumentDelegate> delegate() const { return _delegate.strongRef(); }
    pf::Ref<LKViewElement> templateElement() const { return _templateElement; }
    pf::Ref<LKViewElement> headElement() const { return _headElement; }
    // The template's "id", else "".
    std::string identifier() const;
    // YES when the template element itself was replaced by the last update.
    bool isUpdated() const { return _isUpdated; }
    pf::Ref<pf::Error> error() const;
    void setError(pf::Ref<pf::Error> error);
    const pf::URL& url() const { return _url; }
    pf::Ref<LKViewElement> viewElementForNode(void* node) const;

    // The document's life on screen, told to the script as "load", "appear", "update",
    // "disappear" and "unload" on the document.
    void onLoad();
    void onAppear();
    void onUpdate();
    void onDisappear();
    void onUnload();

    // The event's name for a view element event type; "" for an unknown type.
    static std::string eventNameForType(int64_t type);
    // Main thread: queues the event on the script's thread (see LKViewElement).
    void dispatchEventToNode(void* node, const std::string& name, bool canBubble, bool isCancelable,
                             const pf::Value& detail, std::function<void(bool, bool)> completion);

    // Script thread.
    void setAppContext(const pf::Ref<LKAppContext>& context);
    pf::Ref<LKAppContext> appContext() const;
    const pf::Ref<KRXXMLDocument>& xmlDocument() const { return _xmlDocument; }
    // The node that stands for the document itself (events on the document, bubbling's end).
    _xmlNode* documentNode() const;
    // The script changed the tree.
    void markChanged() { _changed = true; }
    bool hasChanges() const { return _changed; }
    // Nodes the script took out of the tree stay alive with the document: the script may still
    // hold them or put them back.
    void keepDetachedNode(_xmlNode* node);
    void addEventListener(_xmlNode* node, const std::string& type, JSContextRef js, JSObjectRef listener);
    // Calls the listeners of the node, then of its ancestors when bubbling, until one stops
    // propagation. Answers whether a listener was called.
    bool dispatchInContext(JSContextRef js, _xmlNode* node, const std::string& name, bool canBubble,
                           bool isCancelable, const pf::Value& detail, bool* defaultPrevented);

    struct Update {
        struct Entry {
            _xmlNode* node = nullptr;
            bool hasContents = false;  // the contents changed, or the element is new
            LKViewElementContents contents;
            std::vector<_xmlNode*> children;
            int64_t updateType = 0;
        };
        std::vector<Entry> entries;  // parents before their children
        _xmlNode* templateNode = nullptr;
        _xmlNode* headNode = nullptr;
        std::vector<_xmlNode*> removed;
    };
    // Script thread: what changed since the last update.
    std::shared_ptr<Update> takeUpdate();
    // Main thread: brings the view elements up to the update and tells the delegate.
    void applyUpdate(const Update& update);

    LKAppDocument(pf::Ref<KRXXMLDocument> document, pf::URL url);

private:
    struct NodeSnapshot {
        LKViewElementContents contents;
        std::vector<_xmlNode*> children;
    };
    ~LKAppDocument() override;
    int64_t snapshotNode(_xmlNode* node, Update& update, std::map<_xmlNode*, NodeSnapshot>& seen);
    void dispatchDocumentEvent(const char* name);

    pf::Ref<KRXXMLDocument> _xmlDocument;
    const pf::URL _url;

    // Main thread.
    pf::IWeak<LKAppDocumentDelegate> _delegate;
    std::map<void*, pf::Ref<LKViewElement>> _elements;
    pf::Ref<LKViewElement> _templateElement;
    pf::Ref<LKViewElement> _headElement;
    void* _templateNode = nullptr;
    bool _isUpdated = false;
    bool _built = false;

    mutable std::mutex _errorLock;
    pf::Ref<pf::Error> _error;

    // Script thread.
    pf::Weak<pf::Object> _appContext;
    bool _changed = false;
    std::map<_xmlNode*, NodeSnapshot> _snapshots;
    std::vector<_xmlNode*> _detached;
    struct Listener {
        _xmlNode* node;
        std::string type;
        JSObjectRef function;
    };
    std::vector<Listener> _listeners;
};
