#pragma once

#include "platform/base/Value.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"

#include <optional>
#include <string>
#include <vector>

// The store's pages of the Movies and TV Shows categories: the store bag names one page per
// category identifier under "video-store-pages", and a page is a property list whose "items"
// (nested "items" followed to their leaves) are the store's titles.
class KRXVideoStorePage {
public:
    static constexpr const char* kBagKey = "video-store-pages";
    // The store's item kinds a title's preview plays as.
    static constexpr const char* kMovieKind = "movie";
    static constexpr const char* kTVEpisodeKind = "tv-episode";

    // One title of a page, as the top shelf shows it.
    struct Title {
        std::string identifier;
        std::string title;
        // The first web URL of its "artwork-urls"; null when it has none.
        pf::URL artwork;
        // The store offer its preview plays from (KRXMusicStoreCatalogAgent::mediaAssetForStoreOffer);
        // null when the title names no web preview.
        pf::Value previewOffer;
    };

    // The page the held bag names for the category; null without a verified bag or such a page.
    // Does not block: a bag not yet loaded names nothing.
    static pf::URL pageURLForCategory(const std::string& identifier);
    // The same, loading the bag first when none is held: blocks, so never on the main thread.
    static pf::URL loadedPageURLForCategory(const std::string& identifier);
    static pf::URL pageURLInBag(const pf::Value& bag, const std::string& identifier);
    // A GET of the page that trusts the store's servers as the store's own requests do.
    static pf::URLRequest requestForPage(const pf::URL& page);
    // The page's bytes, fetched with requestForPage; nothing when the load failed or the server
    // answered other than 2xx (its error page is no store page). Blocks, so never on the main
    // thread.
    static std::optional<pf::Bytes> loadPage(const pf::URL& page);

    // The titled leaf items of a page's property list (dictionaries without "items" below its
    // "items", nested groups followed), in the page's order, at most `limit`; entries without a
    // title, or with values of the wrong type, are left out. Nothing for anything that is no
    // property-list dictionary.
    static std::vector<Title> titlesOfPage(const pf::Bytes& document, size_t limit);
    static std::vector<Title> titlesOfPageDictionary(const pf::Value& page, size_t limit);
};
