/*
 * Parses markup into a tree, mirrors the tree as view elements and carries events to the script's
 * listeners. takeUpdate walks the tree, compares each node with the snapshot of the previous walk
 * and returns the differences; applyUpdate brings the view elements up to them, so the two halves
 * can run on different threads. Each update builds on the one before, so all must be applied, in
 * the order taken. Events go the other way: dispatchEventToNode queues a block on the app context,
 * and that block calls the listeners and then the completion.
 */
#include "platform/markupkit/LKAppDocument.h"

#include "platform/markupkit/LKAppContext.h"
#include "platform/markupkit/LKDOMBinding.h"
#include "platform/markupkit/LKElementNames.h"
#include "platform/markupkit/LKViewElement.h"
#include "platform/markupkit/LKViewElementFactory.h"
#include "platform/services/KRXJavaScriptContext.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXXMLDocument.h"

#include <libxml/tree.h>

#include <cstring>

namespace {

bool isNamed(const xmlNode* node, const char* name) {
    return node->name && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

pf::Ref<LKAppDocument> refuse(pf::Ref<pf::Error>* error, const char* reason) {
    if (error) *error = pf::Error::withDescription(LKAppDocumentErrorDomain, kLKAppDocumentErrorNotADocument, reason);
    return nullptr;
}

struct TemplateParts {
    xmlNode* head = nullptr;
    xmlNode* templateNode = nullptr;
    bool extra = false;
};

// Sorts the root's element children by position, skipping text and comments. A head counts only
// before the template: of two heads in a row the second is taken as the template, and any element
// after the template sets extra.
TemplateParts templateParts(xmlNode* root) {
    TemplateParts parts;
    if (!root) return parts;
    for (xmlNode* child = root->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (!parts.head && !parts.templateNode && isNamed(child, LKElementKeyHead)) {
            parts.head = child;
        } else if (!parts.templateNode) {
            parts.templateNode = child;
        } else {
            parts.extra = true;
        }
    }
    return parts;
}

}  // namespace

pf::Ref<LKAppDocument> LKAppDocument::documentWithDataURLError(std::string_view data, const pf::URL& url,
                                                                pf::Ref<pf::Error>* error) {
    pf::Ref<KRXXMLDocument> xml = KRXXMLDocument::initWithDataError(data, error);
    if (!xml) return nullptr;
    xmlNode* root = xmlDocGetRootElement(xml->xmlDocument());
    if (!root || !isNamed(root, LKDocumentElementName)) return refuse(error, "The root element is not a document");
    TemplateParts parts = templateParts(root);
    if (parts.extra) return refuse(error, "A document holds one template");
    if (!parts.templateNode) return refuse(error, "The document holds no template");

    // Nobody else sees the document yet, so its first build is applied at once.
    auto document = pf::make<LKAppDocument>(xml, url);
    document->applyUpdate(*document->takeUpdate());
    return document;
}

LKAppDocument::LKAppDocument(pf::Ref<KRXXMLDocument> document, pf::URL url)
    : _xmlDocument(std::move(document)), _url(std::move(url)) {}

LKAppDocument::~LKAppDocument() {
    // Only the roots of detached subtrees are freed, each with everything below it; all parents
    // are read before anything is freed.
    std::vector<xmlNode*> roots;
    for (xmlNode* node : _detached) {
        // A node that was put back has a parent again and is freed along with it, so freeing it
        // here too would be a double free.
        if (!node->parent) roots.push_back(node);
    }
    // Runs while _xmlDocument is still held, since members go after this body: xmlFreeNode
    // consults the node's document to learn which strings belong to its dictionary.
    for (xmlNode* node : roots) xmlFreeNode(node);
}

void LKAppDocument::setAppContext(const pf::Ref<LKAppContext>& context) { _appContext = pf::Ref<pf::Object>(context); }

// The context is held weakly. Once it is gone this gives null, and dispatchEventToNode then
// answers false, false.
pf::Ref<LKAppContext> LKAppDocument::appContext() const {
    return pf::dynamicCast<LKAppContext>(_appContext.strongRef());
}

std::string LKAppDocument::identifier() const {
    return _templateElement ? _templateElement->attributeValueForName("id").value_or("") : "";
}

pf::Ref<pf::Error> LKAppDocument::error() const {
    std::lock_guard lock(_errorLock);
    return _error;
}

void LKAppDocument::setError(pf::Ref<pf::Error> error) {
    std::lock_guard lock(_errorLock);
    _error = std::move(error);
}

// Looks up the address without reading the node. A node that no applied update has brought yet
// gives null.
pf::Ref<LKViewElement> LKAppDocument::viewElementForNode(void* node) const {
    auto it = _elements.find(node);
    return it == _elements.end() ? nullptr : it->second;
}

// libxml2 gives xmlDoc and xmlNode the same leading fields, so the document can pass as a node.
// The root element's parent is this same pointer, which is how a bubbling event arrives here.
xmlNode* LKAppDocument::documentNode() const { return reinterpret_cast<xmlNode*>(_xmlDocument->xmlDocument()); }

void LKAppDocument::keepDetachedNode(xmlNode* node) {
    for (xmlNode* kept : _detached) {
        // The script may take the same node out more than once; a second entry would be freed
        // twice by the destructor.
        if (kept == node) return;
    }
    _detached.push_back(node);
}

// Adds the node's entry, then its descendants', and settles the type once they are known: 3 for a
// new node, 1 for changed contents, 2 when only the child list or something below changed, 0 for
// no change. If just a grandchild's contents differ, it gets 1 and the two nodes above it get 2.
int64_t LKAppDocument::snapshotNode(xmlNode* node, Update& update, std::map<xmlNode*, NodeSnapshot>& seen) {
    auto factory = LKViewElementFactory::sharedInstance();
    NodeSnapshot snapshot{factory->contentsForNode(node, _url), LKViewElementFactory::viewChildrenOfNode(node)};
    size_t index = update.entries.size();
    update.entries.push_back({node, false, {}, snapshot.children, 0});

    bool below = false;
    // The |= does not short-circuit, so every child is walked even after one has changed. A
    // skipped child would be missing from seen and be reported as removed.
    for (xmlNode* child : snapshot.children) below |= snapshotNode(child, update, seen) != 0;

    auto prior = _snapshots.find(node);
    // Fetched by index only now: the recursion appends to entries, which may move them and leave
    // an earlier reference dangling.
    Update::Entry& entry = update.entries[index];
    if (prior == _snapshots.end()) {
        entry.updateType = 3;
        entry.hasContents = true;
    } else if (!(prior->second.contents == snapshot.contents)) {
        entry.updateType = 1;
        entry.hasContents = true;
    } else if (below || prior->second.children != snapshot.children) {
        entry.updateType = 2;
    }
    if (entry.hasContents) entry.contents = snapshot.contents;
    int64_t type = entry.updateType;
    seen.emplace(node, std::move(snapshot));
    return type;
}

std::shared_ptr<LKAppDocument::Update> LKAppDocument::takeUpdate() {
    auto update = std::make_shared<Update>();
    TemplateParts parts = templateParts(xmlDocGetRootElement(_xmlDocument->xmlDocument()));
    update->headNode = parts.head;
    update->templateNode = parts.templateNode;
    std::map<xmlNode*, NodeSnapshot> seen;
    if (parts.head) snapshotNode(parts.head, *update, seen);
    if (parts.templateNode) snapshotNode(parts.templateNode, *update, seen);
    // A node moved within the tree is in seen and so keeps its view element. Matching by address
    // holds because nodes given to keepDetachedNode stay allocated, so no new node can take their
    // address.
    for (const auto& [node, snapshot] : _snapshots) {
        if (!seen.count(node)) update->removed.push_back(node);
    }
    _snapshots = std::move(seen);
    _changed = false;
    return update;
}

void LKAppDocument::applyUpdate(const Update& update) {
    pf::Ref<LKAppDocument> self(this);
    auto factory = LKViewElementFactory::sharedInstance();
    for (xmlNode* node : update.removed) _elements.erase(node);
    for (const Update::Entry& entry : update.entries) {
        pf::Ref<LKViewElement>& element = _elements[entry.node];
        // A node without an element has an entry of type 3, which carries the contents and so the
        // name needed here. That fails if an earlier update was dropped.
        if (!element) element = factory->classForElementName(entry.contents.name).make();
        if (entry.hasContents) element->setContents(entry.contents);
        element->setUpdateType(entry.updateType);
        element->setNode(self, entry.node);
    }
    // Needs its own pass: entries list parents first, so a child's element may not exist until the
    // first pass is over.
    for (const Update::Entry& entry : update.entries) {
        const pf::Ref<LKViewElement>& element = _elements[entry.node];
        std::vector<pf::Ref<LKViewElement>> children;
        for (xmlNode* child : entry.children) {
            children.push_back(_elements[child]);
            children.back()->setParent(element);
        }
        element->setChildren(std::move(children));
    }
    // Compared before _templateNode is overwritten below. The first build does not count as a
    // replacement.
    _isUpdated = _built && update.templateNode != _templateNode;
    _templateNode = update.templateNode;
    _templateElement = update.templateNode ? _elements[update.templateNode] : nullptr;
    _headElement = update.headNode ? _elements[update.headNode] : nullptr;
    // The linking pass sets parents only for listed children, so a formerly nested element that
    // became the template would otherwise keep its old parent.
    if (_templateElement) _templateElement->setParent(nullptr);
    bool first = !_built;
    _built = true;
    if (first) return;
    // Changes to elements outside the tree (made but not yet added) show nowhere.
    bool changed = _isUpdated || !update.removed.empty();
    for (const Update::Entry& entry : update.entries) changed |= entry.updateType != 0;
    if (!changed) return;
    if (auto delegate = _delegate.strongRef()) delegate->documentDidUpdate(this);
}

// An unknown type's empty name makes dispatchEventToNode answer false, false without queuing
// anything.
std::string LKAppDocument::eventNameForType(int64_t type) {
    switch (type) {
    case 1: return "play";
    case 2: return "select";
    case 3: return "hold";
    case 4: return "highlight";
    case 17: return "playbackbegin";
    case 18: return "playbackend";
    case 19: return "statechange";
    default: return "";
    }
}

void LKAppDocument::addEventListener(xmlNode* node, const std::string& type, JSContextRef js, JSObjectRef listener) {
    for (const Listener& existing : _listeners) {
        // Adding the same function again for the same node and type has no effect, so it is called
        // once per event.
        if (existing.node == node && existing.type == type && existing.function == listener) return;
    }
    // Kept for the context's life: the context's teardown releases every script value at once.
    JSValueProtect(js, listener);
    _listeners.push_back({node, type, listener});
}

bool LKAppDocument::dispatchInContext(JSContextRef js, xmlNode* node, const std::string& name, bool canBubble,
                                      bool isCancelable, const pf::Value& detail, bool* defaultPrevented) {
    bool called = false;
    auto state = std::make_shared<LKDOMEventState>();
    JSObjectRef event = LKDOMMakeEvent(js, pf::Ref<LKAppDocument>(this), node, name, detail, state);
    // Keeps the event from being collected while listeners run; the matching unprotect follows the
    // loop.
    JSValueProtect(js, event);
    // stopped is read only between nodes, so the current node's remaining listeners still run
    // after one stops propagation. For a node in a detached subtree the walk ends at a null parent
    // instead of the document.
    for (xmlNode* current = node; current && !state->stopped; current = current->parent) {
        // A listener may add listeners; those of this node wait for the next event.
        std::vector<JSObjectRef> functions;
        for (const Listener& listener : _listeners) {
            if (listener.node == current && listener.type == name) functions.push_back(listener.function);
        }
        for (JSObjectRef function : functions) {
            called = true;
            JSValueRef exception = nullptr;
            JSValueRef argument = event;
            JSObjectCallAsFunction(js, function, nullptr, 1, &argument, &exception);
            // A listener that throws is logged and does not keep the next ones from running; it
            // still counts as called.
            if (exception) {
                if (auto context = KRXJavaScriptContext::contextFromJSContext(js)) context->logException(js, exception);
            }
        }
        if (!canBubble || current == documentNode()) break;
    }
    state->ended = true;
    JSValueUnprotect(js, event);
    if (defaultPrevented) *defaultPrevented = isCancelable && state->prevented;
    return called;
}

void LKAppDocument::dispatchEventToNode(void* node, const std::string& name, bool canBubble, bool isCancelable,
                                        const pf::Value& detail, std::function<void(bool, bool)> completion) {
    auto context = appContext();
    if (!context || name.empty()) {
        if (completion) completion(false, false);
        return;
    }
    // The queued block holds the document, and with it the tree that node points into, until it
    // has run.
    pf::Ref<LKAppDocument> self(this);
    // Shared by both blocks so that the completion is not called twice: the second block answers
    // only when the evaluation did not run and the first has not answered.
    auto answered = std::make_shared<bool>(false);
    bool queued = context->evaluateInContext(
        [self, node, name, canBubble, isCancelable, detail, completion, answered](JSContextRef js) {
            bool prevented = false;
            bool called = self->dispatchInContext(js, static_cast<xmlNode*>(node), name, canBubble, isCancelable,
                                                  detail, &prevented);
            *answered = true;
            if (completion) completion(called, prevented);
        },
        [completion, answered](bool ran) {
            if (!ran && !*answered && completion) completion(false, false);
        });
    if (!queued && completion) completion(false, false);
}

// Sent to the document node without bubbling or cancelling, and with no completion, so the caller
// does not learn whether a listener ran.
void LKAppDocument::dispatchDocumentEvent(const char* name) {
    dispatchEventToNode(documentNode(), name, false, false, pf::Value(), nullptr);
}

void LKAppDocument::onLoad() { dispatchDocumentEvent("load"); }
void LKAppDocument::onAppear() { dispatchDocumentEvent("appear"); }
void LKAppDocument::onUpdate() { dispatchDocumentEvent("update"); }
void LKAppDocument::onDisappear() { dispatchDocumentEvent("disappear"); }
void LKAppDocument::onUnload() { dispatchDocumentEvent("unload"); }
