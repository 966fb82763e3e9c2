/*
 * Carries one request from start to outcome and lets a loader run several at once. A document
 * holds its handler while it loads, so the handler doubles as the loading flag; the answer clears
 * it, then calls it. The loader keeps each document alive in its list, gets the answer through
 * that handler, tells its delegate and only then drops the document.
 */
#include "youtube/WQUYTDocument.h"

#include <algorithm>

void WQUYTDocument::loadWithCompletionHandler(CompletionHandler handler) {
    _error = nullptr;
    if (_completionHandler || !handler) return;
    _completionHandler = std::move(handler);
    // An answer may arrive inside _loadRequest, and the handler may then release the last outside
    // reference.
    pf::Ref<WQUYTDocument> keep(this);
    _loadRequest();
}

void WQUYTDocument::cancelLoad() {
    _cancelLoad();
    _completionHandler = nullptr;
}

void WQUYTDocument::_requesteLoadedWithError(const pf::Ref<pf::Error>& error) {
    _error = error;
    // Moved out before the call, so isLoading is already false in the handler and it can start a
    // new load.
    CompletionHandler handler = std::move(_completionHandler);
    _completionHandler = nullptr;
    pf::Ref<WQUYTDocument> keep(this);
    if (handler) handler(this);
}

void WQUYTDocument::setMetadataForKey(pf::Value value, const std::string& key) {
    if (value.isNull()) {
        if (_metadata.isDictionary()) _metadata.removeObjectForKey(key);
        return;
    }
    if (!_metadata.isDictionary()) _metadata = pf::Value::dictionary();
    _metadata.setObjectForKey(std::move(value), key);
}

void WQUYTDocumentLoader::loadDocument(const pf::Ref<WQUYTDocument>& document) {
    if (!document) return;
    _documentsBeingLoaded.push_back(document);
    pf::Weak<WQUYTDocumentLoader> weak(this);
    document->loadWithCompletionHandler([weak](WQUYTDocument* loaded) {
        if (auto loader = weak.strongRef()) loader->_finalizeDocument(loaded);
    });
}

void WQUYTDocumentLoader::_finalizeDocument(WQUYTDocument* document) {
    auto found = std::find_if(_documentsBeingLoaded.begin(), _documentsBeingLoaded.end(),
                              [document](const auto& d) { return d.get() == document; });
    if (found == _documentsBeingLoaded.end()) return;
    pf::Ref<WQUYTDocument> keep = *found;
    pf::Ref<WQUYTDocumentLoader> keepLoader(this);
    if (auto delegate = _delegate.strongRef()) delegate->documentLoaderDidLoadDocument(this, document);
    // Searched again because the delegate may have started or cancelled documents, which
    // invalidates the first iterator.
    found = std::find_if(_documentsBeingLoaded.begin(), _documentsBeingLoaded.end(),
                         [document](const auto& d) { return d.get() == document; });
    if (found != _documentsBeingLoaded.end()) _documentsBeingLoaded.erase(found);
}

void WQUYTDocumentLoader::cancelAllDocuments() {
    // The list is emptied first, so a cancel that reaches back into the loader finds nothing left.
    auto documents = std::move(_documentsBeingLoaded);
    _documentsBeingLoaded.clear();
    for (const auto& document : documents) document->cancelLoad();
}

WQUYTDocumentLoader::~WQUYTDocumentLoader() {
    for (const auto& document : _documentsBeingLoaded) document->cancelLoad();
}
