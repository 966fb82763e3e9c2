#pragma once

// What scripts edit in an XML document, beside the reading operations of the XML layer.
//
// A node a script takes out of its document (or makes and has not yet inserted) still belongs to
// that document: wrappers may hold it and it may be inserted again, so it is never freed while
// the document lives. Such nodes wait in a holding document of their own, which goes once the
// document they belong to has gone.
//
// Every edit refuses a node that belongs to another document and a node that would become its
// own ancestor, with an error of KRXXMLErrorDomain; a refused edit changes nothing. Edits of one
// document run on one thread at a time (its script context's).

#include "platform/base/Error.h"
#include "platform/base/Object.h"

#include <optional>
#include <string>
#include <vector>

class KRXXMLDocument;
class KRXXMLElement;
class KRXXMLNode;

inline constexpr int64_t kKRXXMLErrorEditRefused = 7;

// A copy of the whole document; the copy has no associated object and shares nothing.
pf::Ref<KRXXMLDocument> KRXXMLDocumentDeepCopy(const pf::Ref<KRXXMLDocument>& document);
// The first element in document order whose "id" attribute is `identifier`.
pf::Ref<KRXXMLElement> KRXXMLDocumentElementById(const pf::Ref<KRXXMLDocument>& document,
                                                 const std::string& identifier);
// A new element of the document, inserted nowhere; null with an error for a name that is no XML
// name.
pf::Ref<KRXXMLElement> KRXXMLDocumentMakeElementNamed(const pf::Ref<KRXXMLDocument>& document,
                                                      const std::string& name, pf::Ref<pf::Error>* error);
// Makes `element` the root; the earlier root is taken out.
[[nodiscard]] bool KRXXMLDocumentSetRootElement(const pf::Ref<KRXXMLDocument>& document,
                                                const pf::Ref<KRXXMLElement>& element, pf::Ref<pf::Error>* error);
// The document as UTF-8 XML; none when it cannot be written.
std::optional<std::string> KRXXMLDocumentXMLData(const KRXXMLDocument& document);
// An empty document, without root element.
pf::Ref<KRXXMLDocument> KRXXMLDocumentMakeEmpty();

// The nodes an XPath expression selects from `node`, in document order, as scripts may hold them:
// namespace nodes, which libxml2 makes for the answer alone and frees with it, are left out. A
// malformed expression gives none, with the layer's error.
std::optional<std::vector<pf::Ref<KRXXMLNode>>> KRXXMLNodeScriptNodesForXPath(const KRXXMLNode& node,
                                                                              const std::string& xpath,
                                                                              pf::Ref<pf::Error>* error);

// True while the node sits in its document's tree (not taken out, not waiting to be inserted).
bool KRXXMLNodeIsInDocument(const KRXXMLNode& node);

[[nodiscard]] bool KRXXMLElementSetAttribute(const KRXXMLElement& element, const std::string& name,
                                             const std::string& value, pf::Ref<pf::Error>* error);
void KRXXMLElementRemoveAttribute(const KRXXMLElement& element, const std::string& name);
// Replaces every child by one text node.
void KRXXMLElementSetTextContent(const KRXXMLElement& element, const std::string& text);
// The parent when it is an element of the tree the element is in.
pf::Ref<KRXXMLElement> KRXXMLElementParent(const KRXXMLElement& element);
// Takes the element out of its parent; nothing for one that has none.
void KRXXMLElementDetach(const KRXXMLElement& element);
[[nodiscard]] bool KRXXMLElementAppendChild(const KRXXMLElement& parent, const KRXXMLElement& child,
                                            pf::Ref<pf::Error>* error);
// `reference` must be a child of `parent`.
[[nodiscard]] bool KRXXMLElementInsertChildBefore(const KRXXMLElement& parent, const KRXXMLElement& child,
                                                  const KRXXMLElement& reference, pf::Ref<pf::Error>* error);
[[nodiscard]] bool KRXXMLElementInsertChildAfter(const KRXXMLElement& parent, const KRXXMLElement& child,
                                                 const KRXXMLElement& reference, pf::Ref<pf::Error>* error);
// Puts `replacement` where `oldChild`, a child of `parent`, was.
[[nodiscard]] bool KRXXMLElementReplaceChild(const KRXXMLElement& parent, const KRXXMLElement& oldChild,
                                             const KRXXMLElement& replacement, pf::Ref<pf::Error>* error);
