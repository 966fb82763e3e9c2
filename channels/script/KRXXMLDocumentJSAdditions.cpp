/*
 * Edits libxml2 trees on behalf of scripts, which may keep wrappers of nodes that have left the
 * tree. Removed nodes and attributes therefore aren't freed but moved to a hidden holding document
 * kept for each document, and new elements start there too. An edit first checks its arguments,
 * then unlinks the moving element, and links it at its new place. Holding documents are freed by a
 * sweep once their owner has gone, which runs the next time something is held.
 */
#include "channels/script/KRXXMLDocumentJSAdditions.h"

#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLErrorCollector.h"
#include "platform/services/KRXXMLNode.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <map>
#include <mutex>

namespace {

// Marks holding documents, so that a node's parent there reads as none.
char kHoldingMarker;

// The holding document of one document: its root element keeps the nodes taken out (children)
// and the attributes removed (attributes) until the document has gone.
struct Holding {
    // Weak, so that holding nodes doesn't keep the document alive; its end is what allows the
    // holding document to be freed.
    pf::Weak<KRXXMLDocument> owner;
    xmlDocPtr document = nullptr;
    xmlNodePtr root = nullptr;
};

struct Holdings {
    std::mutex lock;
    std::map<xmlDocPtr, Holding> byDocument;
};

// Created once and not destroyed, so held nodes aren't freed behind remaining wrappers at exit.
Holdings& holdings() {
    static auto* shared = new Holdings();
    return *shared;
}

// Frees the holding documents of documents that have gone. Nothing can reach their nodes any
// more: every wrapper of a node keeps the node's document alive.
void sweepLocked(Holdings& all) {
    // Needs the lock held by the caller. erase returns the next position, so the loop steps
    // forward itself only when it keeps an entry.
    for (auto it = all.byDocument.begin(); it != all.byDocument.end();) {
        if (it->second.owner.strongRef()) {
            ++it;
            continue;
        }
        xmlFreeDoc(it->second.document);
        it = all.byDocument.erase(it);
    }
}

xmlNodePtr holdingRootOf(KRXXMLDocument& document) {
    Holdings& all = holdings();
    std::lock_guard guard(all.lock);
    // Has to come before the lookup: the map is keyed by address, and a new document may get the
    // address of one that has gone. Sweeping first removes the stale entry, which would otherwise
    // be taken for this document's.
    sweepLocked(all);
    Holding& holding = all.byDocument[document.xmlDocument()];
    if (!holding.document) {
        // Runs once per document; later calls find the entry filled in and return the same root.
        holding.owner = pf::Ref<KRXXMLDocument>(&document);
        holding.document = xmlNewDoc(BAD_CAST "1.0");
        holding.document->_private = &kHoldingMarker;
        // Shared with the document, so names that live in its dictionary stay valid here.
        if (xmlDictPtr dict = document.xmlDocument()->dict) {
            // The extra reference is given up when the holding document is freed, so the
            // dictionary outlives whichever of the two documents goes first.
            xmlDictReference(dict);
            holding.document->dict = dict;
        }
        holding.root = xmlNewDocNode(holding.document, nullptr, BAD_CAST "held", nullptr);
        xmlDocSetRootElement(holding.document, holding.root);
    }
    return holding.root;
}

bool isHoldingRoot(xmlNodePtr node) {
    // True only for the top element of a holding document. Elements held beneath it carry the same
    // marked document but have an element as parent.
    return node && node->type == XML_ELEMENT_NODE && node->doc && node->doc->_private == &kHoldingMarker &&
           node->parent && node->parent->type == XML_DOCUMENT_NODE;
}

// Links without xmlAddChild, which would merge a text node into a text neighbour and free it.
void linkLast(xmlNodePtr parent, xmlNodePtr node) {
    // The node must already be unlinked: its old links are overwritten here, and former neighbours
    // would go on pointing at it.
    node->parent = parent;
    node->prev = parent->last;
    node->next = nullptr;
    if (parent->last) parent->last->next = node;
    else parent->children = node;
    parent->last = node;
}

// Keeps a node that leaves the tree (already unlinked) until its document goes.
void hold(KRXXMLDocument& document, xmlNodePtr node) {
    xmlNodePtr root = holdingRootOf(document);
    // Switches the whole subtree to the holding document before linking, so that each node's
    // document matches the tree it sits in. KRXXMLNodeIsInDocument relies on this to tell held
    // nodes apart.
    xmlSetTreeDoc(node, root->doc);
    linkLast(root, node);
}

void holdAttribute(KRXXMLDocument& document, xmlAttrPtr attribute) {
    xmlNodePtr root = holdingRootOf(document);
    // An xml:id stays findable through the document's table until taken out of it.
    if (attribute->atype == XML_ATTRIBUTE_ID && attribute->doc) xmlRemoveID(attribute->doc, attribute);
    // Unlinking comes before the fields are rewritten, because it needs the old parent and
    // neighbours to close the gap in the element's list.
    xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(attribute));
    xmlSetListDoc(attribute->children, root->doc);
    attribute->doc = root->doc;
    attribute->parent = root;
    attribute->prev = nullptr;
    // Put at the front of the root's list without comparing names, so two removed "class"
    // attributes can be held side by side.
    attribute->next = root->properties;
    if (root->properties) root->properties->prev = attribute;
    root->properties = attribute;
}

// Returns false so that a check can report its error and give its result in one statement.
bool fail(pf::Ref<pf::Error>* error, const std::string& description) {
    pf::setError(error, pf::Error::withDescription(KRXXMLErrorDomain, kKRXXMLErrorEditRefused, description));
    return false;
}

bool sameDocument(const KRXXMLNode& a, const KRXXMLNode& b, pf::Ref<pf::Error>* error) {
    // Compares the wrappers' owners, not the nodes' document pointers: a held node points to the
    // holding document yet still belongs to its owner.
    if (a.ownerDocument() == b.ownerDocument()) return true;
    return fail(error, "The node belongs to another document.");
}

// Whether `node` is `candidate` or lies inside it.
bool isInside(xmlNodePtr node, xmlNodePtr candidate) {
    // Starts at the node itself, so an element also counts as being inside itself.
    for (xmlNodePtr walk = node; walk; walk = walk->parent)
        if (walk == candidate) return true;
    return false;
}

// The checks every insertion of `child` under `parent` makes.
bool mayInsert(const KRXXMLElement& parent, const KRXXMLElement& child, pf::Ref<pf::Error>* error) {
    if (!sameDocument(parent, child, error)) return false;
    // With a holding b and b holding c, appending a to c climbs c, b, a and is refused; so is
    // appending a to itself. Such a link would make a cycle that later walks never leave.
    if (isInside(parent.xmlNode(), child.xmlNode()))
        return fail(error, "The node would become its own ancestor.");
    return true;
}

bool isChildOf(const KRXXMLElement& parent, const KRXXMLElement& reference, pf::Ref<pf::Error>* error) {
    if (!sameDocument(parent, reference, error)) return false;
    // Only a direct child will do; a deeper descendant is refused.
    if (reference.xmlNode()->parent != parent.xmlNode()) return fail(error, "The reference node is not a child.");
    return true;
}

void detachNode(KRXXMLDocument& document, xmlNodePtr node) {
    // A node with no parent, or directly under the holding root, is already out, so detaching
    // twice changes nothing. The holding root itself is never moved.
    if (!node->parent || isHoldingRoot(node->parent) || isHoldingRoot(node)) return;
    xmlUnlinkNode(node);
    hold(document, node);
}

// Where an element that is about to be inserted came from: unlinked here, so that libxml2 moves
// it into the tree with the document's names.
void takeOut(xmlNodePtr node) { xmlUnlinkNode(node); }

}  // namespace

pf::Ref<KRXXMLDocument> KRXXMLDocumentMakeEmpty() {
    // Runs before the first libxml2 call, since a script may make an empty document before
    // anything has been parsed.
    KRXXMLDocument::initializeXMLLibrary();
    return pf::make<KRXXMLDocument>(xmlNewDoc(BAD_CAST "1.0"));
}

pf::Ref<KRXXMLDocument> KRXXMLDocumentDeepCopy(const pf::Ref<KRXXMLDocument>& document) {
    if (!document) return nullptr;
    // The 1 asks for a recursive copy. Held nodes aren't included, as they live in another
    // document.
    xmlDocPtr copy = xmlCopyDoc(document->xmlDocument(), 1);
    if (!copy) return nullptr;
    // Leaves the mark clear, so that isHoldingRoot can't take the copy's root for a holding root.
    copy->_private = nullptr;
    return pf::make<KRXXMLDocument>(copy);
}

pf::Ref<KRXXMLElement> KRXXMLDocumentElementById(const pf::Ref<KRXXMLDocument>& document,
                                                 const std::string& identifier) {
    if (!document) return nullptr;
    // The walk starts at the document's own root, so elements that are detached or not yet
    // inserted aren't found. Without a root the loop doesn't run.
    xmlNodePtr root = xmlDocGetRootElement(document->xmlDocument());
    // Document order without recursion: pages may nest as deep as the parser allows.
    for (xmlNodePtr node = root; node;) {
        if (node->type == XML_ELEMENT_NODE) {
            // Compares the plain "id" attribute, not the parser's ID table, so it needs no DTD.
            // The value is a fresh copy that has to be freed at each step.
            xmlChar* value = xmlGetNoNsProp(node, BAD_CAST "id");
            const bool matches = value && identifier == reinterpret_cast<const char*>(value);
            xmlFree(value);
            if (matches) return pf::make<KRXXMLElement>(document, node);
            // Children come before siblings, which gives document order and makes the first of
            // several equal ids the answer. Only elements are entered.
            if (node->children) {
                node = node->children;
                continue;
            }
        }
        while (node && node != root && !node->next) node = node->parent;
        // Climbing stops at a node with a next sibling or at the root. In a root with children
        // head and body, the last node in head climbs to head and goes on to body; the last node
        // in body climbs to the root and ends the search.
        if (!node || node == root) break;
        node = node->next;
    }
    return nullptr;
}

pf::Ref<KRXXMLElement> KRXXMLDocumentMakeElementNamed(const pf::Ref<KRXXMLDocument>& document,
                                                      const std::string& name, pf::Ref<pf::Error>* error) {
    if (!document) return nullptr;
    // The NUL test comes first because c_str() would hide everything after one: "a", NUL, "<"
    // would be checked as just "a".
    if (name.empty() || name.find('\0') != std::string::npos || xmlValidateName(BAD_CAST name.c_str(), 0) != 0) {
        fail(error, "\"" + name + "\" is not an XML name.");
        return nullptr;
    }
    xmlNodePtr node = xmlNewDocNode(document->xmlDocument(), nullptr, BAD_CAST name.c_str(), nullptr);
    if (!node) {
        fail(error, "Out of memory.");
        return nullptr;
    }
    // The new element is held at once, so it has an owner even if the script never inserts it.
    // Inserting it later takes it out of there.
    hold(*document, node);
    return pf::make<KRXXMLElement>(document, node);
}

bool KRXXMLDocumentSetRootElement(const pf::Ref<KRXXMLDocument>& document, const pf::Ref<KRXXMLElement>& element,
                                  pf::Ref<pf::Error>* error) {
    if (!document || !element) return fail(error, "No element.");
    if (element->ownerDocument() != document) return fail(error, "The node belongs to another document.");
    xmlDocPtr doc = document->xmlDocument();
    xmlNodePtr node = element->xmlNode();
    // Setting the current root again succeeds without touching the tree.
    if (xmlDocGetRootElement(doc) == node) return true;
    // Taken out first, so an element from inside the old root can become the new one; the old root
    // is then held without it.
    takeOut(node);
    xmlNodePtr previous = xmlDocSetRootElement(doc, node);
    // The replaced root comes back unlinked and would belong to no tree if it weren't held.
    if (previous) hold(*document, previous);
    return true;
}

std::optional<std::string> KRXXMLDocumentXMLData(const KRXXMLDocument& document) {
    xmlChar* bytes = nullptr;
    int size = 0;
    // The output is UTF-8 whatever encoding the document was parsed from, and the bytes are
    // libxml2's to allocate and ours to free.
    xmlDocDumpMemoryEnc(document.xmlDocument(), &bytes, &size, "UTF-8");
    if (!bytes) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(bytes), size_t(size));
    xmlFree(bytes);
    return text;
}

std::optional<std::vector<pf::Ref<KRXXMLNode>>> KRXXMLNodeScriptNodesForXPath(const KRXXMLNode& node,
                                                                              const std::string& xpath,
                                                                              pf::Ref<pf::Error>* error) {
    KRXXMLDocument::initializeXMLLibrary();
    KRXXMLErrorCollector collector;
    // Uses the node's present document, which for a held node is the holding document, so a
    // relative path works on a detached element too.
    xmlXPathContextPtr context = xmlXPathNewContext(node.xmlNode()->doc);
    if (!context) {
        pf::setError(error, collector.errorWithCode(kKRXXMLErrorXPathFailed, "Could not make an XPath context"));
        return std::nullopt;
    }
    // Messages go to the collector, never to stderr.
    context->error = reinterpret_cast<xmlStructuredErrorFunc>(&KRXXMLErrorCollector::collect);
    context->userData = &collector;
    // Relative expressions such as "item/title" start from this node.
    context->node = node.xmlNode();
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), context);
    // The result doesn't depend on the context, which can go before the result is read and so is
    // freed on both paths.
    xmlXPathFreeContext(context);
    if (!result) {
        pf::setError(error, collector.errorWithCode(kKRXXMLErrorXPathFailed, "Invalid XPath expression"));
        return std::nullopt;
    }
    std::vector<pf::Ref<KRXXMLNode>> nodes;
    // An expression that gives a number, string or boolean, such as "count(//a)", isn't an error:
    // it answers an empty list.
    if (result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr found = result->nodesetval->nodeTab[i];
            // Namespace entries in a node set are a different libxml2 structure that the result
            // itself owns, so a wrapper would point at memory freed below.
            if (found->type == XML_NAMESPACE_DECL) continue;
            if (found->type == XML_ELEMENT_NODE) nodes.push_back(pf::make<KRXXMLElement>(node.ownerDocument(), found));
            else nodes.push_back(pf::make<KRXXMLNode>(node.ownerDocument(), found));
        }
    }
    // Frees the set but not the tree nodes in it, which the returned wrappers go on using.
    xmlXPathFreeObject(result);
    return nodes;
}

bool KRXXMLNodeIsInDocument(const KRXXMLNode& node) {
    // False for held nodes: hold has changed their document pointer while their owner stayed the
    // same.
    return node.ownerDocument() && node.xmlNode()->doc == node.ownerDocument()->xmlDocument();
}

bool KRXXMLElementSetAttribute(const KRXXMLElement& element, const std::string& name, const std::string& value,
                               pf::Ref<pf::Error>* error) {
    if (name.empty() || name.find('\0') != std::string::npos || xmlValidateName(BAD_CAST name.c_str(), 0) != 0)
        return fail(error, "\"" + name + "\" is not an XML name.");
    // Text past a NUL would be lost silently; the attribute keeps what precedes it.
    const std::string stored = value.substr(0, value.find('\0'));
    // Replaces the value when the attribute exists and adds the attribute when it doesn't.
    if (!xmlSetProp(element.xmlNode(), BAD_CAST name.c_str(), BAD_CAST stored.c_str()))
        return fail(error, "The attribute could not be set.");
    return true;
}

void KRXXMLElementRemoveAttribute(const KRXXMLElement& element, const std::string& name) {
    xmlAttrPtr attribute = xmlHasProp(element.xmlNode(), BAD_CAST name.c_str());
    // With a DTD the lookup can return the declaration of a default value, which belongs to the
    // DTD and mustn't be moved.
    if (!attribute || attribute->type != XML_ATTRIBUTE_NODE) return;
    // A script may hold the attribute (from an XPath answer): it is kept, not freed.
    holdAttribute(*element.ownerDocument(), attribute);
}

void KRXXMLElementSetTextContent(const KRXXMLElement& element, const std::string& text) {
    xmlNodePtr node = element.xmlNode();
    if (isHoldingRoot(node)) return;
    KRXXMLDocument& document = *element.ownerDocument();
    // Children a script may still hold are kept, not freed.
    while (xmlNodePtr child = node->children) {
        // Unlinking moves node->children on to the next child, which is what ends the loop.
        xmlUnlinkNode(child);
        hold(document, child);
    }
    // Text is cut at the first NUL, so "ab", NUL, "cd" stores "ab". If nothing remains the element
    // is left without children, not with an empty text node.
    const std::string stored = text.substr(0, text.find('\0'));
    if (stored.empty()) return;
    // The text is stored literally, so "&" and "<" aren't read as markup and are escaped on
    // output.
    if (xmlNodePtr textNode = xmlNewDocText(node->doc, BAD_CAST stored.c_str())) linkLast(node, textNode);
}

pf::Ref<KRXXMLElement> KRXXMLElementParent(const KRXXMLElement& element) {
    xmlNodePtr parent = element.xmlNode()->parent;
    // The root element, whose parent is the document, and elements directly under the holding root
    // both read as having no parent.
    if (!parent || parent->type != XML_ELEMENT_NODE || isHoldingRoot(parent)) return nullptr;
    return pf::make<KRXXMLElement>(element.ownerDocument(), parent);
}

void KRXXMLElementDetach(const KRXXMLElement& element) {
    detachNode(*element.ownerDocument(), element.xmlNode());
}

bool KRXXMLElementAppendChild(const KRXXMLElement& parent, const KRXXMLElement& child, pf::Ref<pf::Error>* error) {
    if (!mayInsert(parent, child, error)) return false;
    takeOut(child.xmlNode());
    if (!xmlAddChild(parent.xmlNode(), child.xmlNode())) {
        // The child has already left its old place, so on failure it is held to keep an owner; it
        // doesn't go back there.
        hold(*child.ownerDocument(), child.xmlNode());
        return fail(error, "The node could not be appended.");
    }
    return true;
}

bool KRXXMLElementInsertChildBefore(const KRXXMLElement& parent, const KRXXMLElement& child,
                                    const KRXXMLElement& reference, pf::Ref<pf::Error>* error) {
    // Both checks run before anything is unlinked, so a refused call leaves the tree as it was.
    if (!mayInsert(parent, child, error) || !isChildOf(parent, reference, error)) return false;
    // Must come before takeOut: unlinking the child would unlink the reference too and leave no
    // place to insert at.
    if (child.xmlNode() == reference.xmlNode()) return true;
    takeOut(child.xmlNode());
    // With children a, b, c, inserting c before a first leaves a, b and then gives c, a, b.
    if (!xmlAddPrevSibling(reference.xmlNode(), child.xmlNode())) {
        hold(*child.ownerDocument(), child.xmlNode());
        return fail(error, "The node could not be inserted.");
    }
    return true;
}

bool KRXXMLElementInsertChildAfter(const KRXXMLElement& parent, const KRXXMLElement& child,
                                   const KRXXMLElement& reference, pf::Ref<pf::Error>* error) {
    if (!mayInsert(parent, child, error) || !isChildOf(parent, reference, error)) return false;
    // An element placed after itself stays where it is; as in the form above, this has to be
    // settled before unlinking.
    if (child.xmlNode() == reference.xmlNode()) return true;
    takeOut(child.xmlNode());
    // With children a, b, c, inserting a after b first leaves b, c and then gives b, a, c.
    if (!xmlAddNextSibling(reference.xmlNode(), child.xmlNode())) {
        hold(*child.ownerDocument(), child.xmlNode());
        return fail(error, "The node could not be inserted.");
    }
    return true;
}

bool KRXXMLElementReplaceChild(const KRXXMLElement& parent, const KRXXMLElement& oldChild,
                               const KRXXMLElement& replacement, pf::Ref<pf::Error>* error) {
    if (!mayInsert(parent, replacement, error) || !isChildOf(parent, oldChild, error)) return false;
    // Replacing an element with itself succeeds unchanged; going on would unlink the very node
    // whose place is needed.
    if (oldChild.xmlNode() == replacement.xmlNode()) return true;
    // The replacement may come from inside oldChild; taking it out first means oldChild is later
    // held without it.
    takeOut(replacement.xmlNode());
    xmlReplaceNode(oldChild.xmlNode(), replacement.xmlNode());
    // The replaced element is unlinked but not freed by the call above, so it is held for wrappers
    // that still refer to it.
    hold(*oldChild.ownerDocument(), oldChild.xmlNode());
    return true;
}
