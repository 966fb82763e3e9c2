// The store's pages of the Movies and TV Shows categories from any bytes: reading one never
// crashes, every title it gives is named, keeps to the limit, shows only web artwork and plays
// only a web preview of a movie or an episode.
#include "platform/base/Check.h"
#include "store/catalog/KRXVideoStorePage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kLimit = 12;
    std::vector<KRXVideoStorePage::Title> titles = KRXVideoStorePage::titlesOfPage(pf::Bytes(data, data + size), kLimit);
    PF_CHECK(titles.size() <= kLimit);
    for (const auto& title : titles) {
        PF_CHECK(!title.title.empty());
        PF_CHECK(!title.artwork || title.artwork.isHTTPFamilyURL());
        if (title.previewOffer.isNull()) continue;
        const std::string& kind = title.previewOffer["mediaType"].stringValue();
        PF_CHECK(kind == KRXVideoStorePage::kMovieKind || kind == KRXVideoStorePage::kTVEpisodeKind);
        PF_CHECK(pf::URL::URLWithString(title.previewOffer["preview-url"].stringValue()).isHTTPFamilyURL());
    }
    return 0;
}
