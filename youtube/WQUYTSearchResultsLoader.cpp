/*
 * Fetches the first page of videos and of playlists for one term and announces them together. Both
 * documents go out at once through one loader, each tagged with the key its result is stored
 * under. Whichever arrives last completes the dictionary and triggers the notification, so
 * observers read results() once both entries are there.
 */
#include "youtube/WQUYTSearchResultsLoader.h"

#include "platform/foundation/NotificationCenter.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTCollectionsDocument.h"
#include "youtube/WQUYTCollectionsDocumentSpec.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

WQUYTSearchResultsLoader::WQUYTSearchResultsLoader()
    : _documentLoader(pf::make<WQUYTDocumentLoader>(pf::IWeak<WQUYTDocumentLoaderDelegate>(this))) {}

WQUYTSearchResultsLoader::~WQUYTSearchResultsLoader() {
    _documentLoader->setDelegate(nullptr);
    _documentLoader->cancelAllDocuments();
}

void WQUYTSearchResultsLoader::loadResultsForSearchTerm(const std::string& searchTerm) {
    _searchTerm = searchTerm;
    // Documents of the previous term are cancelled before the dictionary is emptied, so their
    // pages do not count towards the new term's two.
    _documentLoader->cancelAllDocuments();
    _results = pf::Value::dictionary();
    pf::Ref<WQUYTVideosDocument> videos =
        WQUYTVideosDocumentSpec::videoSearchDocumentSpecWithSearchTerm(searchTerm)->videosDocument();
    videos->setStartIndex(1);
    videos->setCount(kFirstPageCount);
    videos->setMetadataForKey(pf::Value("0"), "ResultsKey");
    pf::Ref<WQUYTCollectionsDocument> playlists =
        WQUYTCollectionsDocumentSpec::playlistSearchDocumentSpecWithSearchTerm(searchTerm)->collectionsDocument();
    playlists->setStartIndex(1);
    playlists->setCount(kFirstPageCount);
    playlists->setMetadataForKey(pf::Value("1"), "ResultsKey");
    _documentLoader->loadDocument(videos);
    _documentLoader->loadDocument(playlists);
}

void WQUYTSearchResultsLoader::documentLoaderDidLoadDocument(WQUYTDocumentLoader*, WQUYTDocument* document) {
    pf::Value key = document->metadataForKey("ResultsKey");
    if (!key.isString()) return;
    pf::Ref<WQUYTAssetsInfo> info;
    if (auto* videos = dynamic_cast<WQUYTVideosDocument*>(document))
        info = WQUYTAssetsInfo::infoFromVideosDocumentTimeStamp(*videos, std::nullopt);
    else if (auto* collections = dynamic_cast<WQUYTCollectionsDocument*>(document))
        info = WQUYTAssetsInfo::infoFromCollectionsDocumentTimeStamp(*collections, std::nullopt);
    if (!info) return;
    // A key that comes twice replaces its entry, so a count of 2 means one result under "0" and
    // one under "1", in whichever order they arrived.
    _results.setObjectForKey(pf::Value(pf::Ref<pf::Object>(info)), key.stringValue());
    if (_results.count() == 2) {
        // An observer may drop its reference to this loader while handling the notification, as
        // WQUYTSearchController does. The local reference keeps the object alive until the post
        // has returned.
        pf::Ref<WQUYTSearchResultsLoader> protectedThis(this);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(WQUYTSearchResultsDidLoadNotification, this);
    }
}
