#pragma once

#include "platform/base/IndexPath.h"
#include "platform/base/Value.h"
#include "ui/lists/GXListView.h"
#include "ui/widgets/KRXSearchViewController.h"

#include <map>
#include <optional>
#include <string>

class GXMerchant;
class KRXFeedDocument;
class KRXFeedElement;
class KRXFeedRootElement;
class KRXURLDocument;
namespace pf {
class Notification;
class URL;
}

// Posted on the main thread with the loader as object once it has an answer or has none.
inline constexpr const char* KRXFeedSearchResultsReadyNotification = "KRXFeedSearchResultsReadyNotification";

// One search of a channel: asks the channel's search URL for the term and reads the answer, an
// XML results page or a store page dictionary (following the store's redirects, at most five).
class KRXFeedSearchResultsLoader final : public pf::Object {
public:
    static constexpr int kMaximumRedirects = 5;

    KRXFeedSearchResultsLoader(std::string searchTerm, std::string baseURLString, pf::Ref<GXMerchant> merchant);

    // The term percent-encoded byte by byte as UTF-8, only RFC 3986's unreserved characters kept.
    static std::string escapedTerm(const std::string& term);

    void load();
    void cancel();

    const std::string& searchTerm() const { return _searchTerm; }
    const pf::Value& results() const { return _results; }
    const pf::Ref<KRXFeedDocument>& resultsFeedDocument() const { return _resultsFeedDocument; }

protected:
    ~KRXFeedSearchResultsLoader() override;

private:
    void _loadResultsFromURL(const pf::URL& url);
    void _setDocument(pf::Ref<KRXURLDocument> document);
    void _documentAnswered(const pf::Ref<KRXURLDocument>& document);
    void _finishOnMain(pf::Value propertyList, pf::Ref<KRXFeedDocument> feedDocument);
    void _post();

    const std::string _searchTerm;
    const std::string _baseURLString;
    const pf::Ref<GXMerchant> _merchant;
    pf::Ref<KRXURLDocument> _document;
    int _redirects = 0;
    bool _cancelled = false;
    pf::Value _results;
    pf::Ref<KRXFeedDocument> _resultsFeedDocument;
};

// The search page of a channel ("search" element): the framework's search screen over the
// channel's search URL, with rows, headers and previews made by the control factory, the typed
// terms kept in the text-entry history and the count of results spoken to screen-reader users.
// Main thread.
class KRXFeedSearchViewController final : public KRXSearchViewController,
                                          public GXListViewDataSource,
                                          public GXListViewDelegate {
public:
    static pf::Ref<KRXFeedSearchViewController> initWithFeedElement(const pf::Ref<KRXFeedRootElement>& element);
    static pf::Ref<KRXFeedSearchViewController> initWithDictionary(const pf::Value& dictionary);

    explicit KRXFeedSearchViewController(bool previewEnabled);

    const std::string& baseURLString() const { return _baseURLString; }
    const pf::Ref<KRXFeedDocument>& resultsFeedDocument() const { return _resultsFeedDocument; }
    const pf::Value& results() const { return _results; }
    KRXFeedSearchResultsLoader* searchResultsLoader() const { return _searchResultsLoader.get(); }

    // GXListViewDataSource
    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    // GXListViewDelegate
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

protected:
    ~KRXFeedSearchViewController() override;

    bool _search(const std::string& text) override;
    void _cancelPreviousSearch() override;
    void _updateSearchResultsSearchString(const pf::Value& results, const std::string& text) override;
    bool _searchesEmptyString() override { return _searchesEmpty; }

private:
    void setUpList(pf::Ref<GXControl> header);
    void setUpHistory(const std::optional<std::string>& identifier);
    void _searchResultsReady(pf::Notification* notification);
    pf::Ref<KRXFeedElement> elementAt(int32_t section, int32_t row) const;
    pf::Value sectionsOfResults() const;
    pf::Value itemAt(int32_t section, int32_t row) const;
    int32_t rowsIn(int32_t section) const;

    std::string _baseURLString;
    pf::Ref<GXMerchant> _merchant;
    bool _searchesEmpty = false;
    pf::Ref<KRXFeedSearchResultsLoader> _searchResultsLoader;
    pf::Value _results;
    pf::Ref<KRXFeedDocument> _resultsFeedDocument;
    std::map<int32_t, pf::Ref<GXControl>> _headerCache;
};
