#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "youtube/WQUYTDocument.h"

#include <string>

// Posted, with the loader as object, when both first pages of its term are in.
inline constexpr const char* WQUYTSearchResultsDidLoadNotification = "WQUYTSearchResultsDidLoadNotification";

// The first page of videos ("0") and of playlists ("1") matching one search term. A page that
// fails still gives an empty result, so a failed list shows as an empty one.
class WQUYTSearchResultsLoader final : public pf::Object, public WQUYTDocumentLoaderDelegate {
public:
    static constexpr uint32_t kFirstPageCount = 10;

    WQUYTSearchResultsLoader();
    ~WQUYTSearchResultsLoader() override;

    void loadResultsForSearchTerm(const std::string& searchTerm);
    // Result key to WQUYTAssetsInfo.
    const pf::Value& results() const { return _results; }
    const std::string& searchTerm() const { return _searchTerm; }

    void documentLoaderDidLoadDocument(WQUYTDocumentLoader* loader, WQUYTDocument* document) override;

private:
    pf::Ref<WQUYTDocumentLoader> _documentLoader;
    pf::Value _results = pf::Value::dictionary();
    std::string _searchTerm;
};
