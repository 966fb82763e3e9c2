// The system player's chapters: from the media's own chapter groups, from the marks inside the
// file or stream, from a rental stream's chapter dictionary, or made up at even spacing; their
// titles follow the audio language. Also the marks that skipping back and forward go to.
#include "media/player/HNAVPlayer.h"

#include "media/engine/HNAVChapter.h"
#include "media/engine/PFAssetHNAVPlayerAdditions.h"
#include "media/images/GXURLImageProxy.h"
#include "media/model/GXChapter.h"
#include "media/model/GXChapterGroup.h"
#include "media/model/GXChapterUtilities.h"
#include "media/model/GXEventChapter.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/KRXInterstitialGroupProvider.h"
#include "media/player/HNAVPlaylist.h"
#include "media/player/HNAVSessionData.h"
#include "platform/base/Strings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXAudioOption.h"
#include "platform/services/KRXDocumentLoader.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVURLRequestProperties.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// The language part of a locale identifier ("fr" of "fr-CA" and of "fr_CA"), lower-cased.
std::string languageCodeOfLocale(const std::string& locale) {
    // Without a separator, find_first_of gives npos and substr takes the whole text, so "fr" stays
    // "fr" and an empty identifier gives an empty code.
    std::string code = locale.substr(0, locale.find_first_of("-_"));
    // The character is taken as unsigned because std::tolower is undefined for the negative values
    // that a plain char may hold for non-ASCII bytes.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return code;
}

// The locales in the given language, or all of them when none is.
std::vector<std::string> localesPreferringLanguage(const std::vector<std::string>& locales,
                                                   const std::optional<std::string>& language) {
    // The input order is kept, so a caller that takes the front gets the first matching locale:
    // {"en-US", "fr-CA", "fr"} with "fr" gives {"fr-CA", "fr"}, and with "de" gives back all
    // three. The result is empty only when the input is. The language must arrive in lower case,
    // since only the locale's side is lowered here.
    std::vector<std::string> chosen;
    if (language)
        for (const auto& locale : locales)
            if (languageCodeOfLocale(locale) == *language) chosen.push_back(locale);
    return chosen.empty() ? locales : chosen;
}

template <typename T>
bool contains(const std::vector<T>& list, const T& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A decimal number of seconds written as text; none when the text is not wholly one.
std::optional<double> secondsOf(const pf::Value& value) {
    // A value that holds something other than text gives none too, even a plain number.
    if (!value.isString() || value.stringValue().empty()) return std::nullopt;
    const char* text = value.stringValue().c_str();
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    // An end that has not moved means no number was read, and a character left over rejects text
    // such as "12.5s". The text "nan" is a number to strtod, so it is turned away here, before it
    // reaches range checks in which comparisons with it would be false.
    if (end == text || *end != '\0' || std::isnan(seconds)) return std::nullopt;
    return seconds;
}

}  // namespace

std::optional<std::string> HNAVPlayer::selectedAudioLanguage() const {
    // The cast gives null when no option is selected or it is of another kind. Then there is no
    // language, and the locale choosers fall back to the full list.
    pf::Ref<KRXAudioOption> audio = pf::dynamicCast<KRXAudioOption>(selectedAudioOption());
    return audio ? audio->languageCodeFromLocale() : std::nullopt;
}

// Runs when an item has loaded and again when _fetchHLSChapterInfo has its dictionary, so real
// chapters that arrive late replace made-up ones. The sources are tried in a fixed order and the
// media's own groups end the search: with at least one group the other sources are not tried, even
// when the chosen group holds no chapters.
void HNAVPlayer::_updateChapters() {
    _lastRetrievedChapterIndex = 0;
    // Stays false for chapters from the media's own groups as well as for made-up ones; only marks
    // from the asset or from the fetched dictionary set it.
    _hasRealChapters = false;
    pf::IRef<GXMediaAsset> current = media();
    if (!itemIsReady()) {
        _setChapters({});
    } else if (current && current->shouldShowChapters()) {
        std::vector<pf::Ref<GXChapter>> chapters;
        if (chapterGroupCount() >= 1) {
            if (pf::Ref<GXChapterGroup> group = chapterGroupAtIndex(_chapterGroupIndex))
                if (group->chapters())
                    for (const auto& chapter : *group->chapters()) chapters.push_back(pf::Ref<GXChapter>(chapter));
        } else {
            chapters = _chaptersFromAVAsset();
            if (chapters.empty()) chapters = _chaptersFromStoreHLSDict();
            // Must be settled before the next step, or the made-up chapters would count as real.
            _hasRealChapters = !chapters.empty();
            // Even spacing needs a length, so an item without one, such as a live stream, is left
            // with an empty list.
            if (chapters.empty() && !std::isnan(duration())) chapters = _generateFakeChapters();
        }
        _setChapters(std::move(chapters));
    }
    enqueue(GXMediaPlayerChaptersChanged);
}

std::vector<pf::Ref<GXChapter>> HNAVPlayer::_chaptersFromAVAsset() const {
    if (!itemIsReady()) return {};
    pf::Ref<PFAsset> asset = _currentItemRef->asset();
    if (!asset) return {};
    std::vector<std::string> locales;
    for (const pf::Value& locale : asset->availableChapterLocales().arrayValue())
        if (locale.isString()) locales.push_back(locale.stringValue());
    // Only the front one is used below, so the chapters come in a single locale. With "fr" audio,
    // {"en", "fr-CA"} leads to "fr-CA"; with "ja" audio nothing matches and the first, "en",
    // serves.
    std::vector<std::string> chosen = localesPreferringLanguage(locales, selectedAudioLanguage());
    // This happens only when the asset names no chapter locale at all, because an unmatched
    // language falls back to the whole list.
    if (chosen.empty()) return {};
    pf::IRef<GXMediaAsset> current = media();
    std::optional<std::string> assetID = current ? current->assetID() : std::nullopt;
    std::vector<pf::Ref<GXChapter>> chapters;
    // A group always brings its title; the picture comes with it where the media has one.
    for (const auto& group : asset->chapterMetadataGroupsWithTitleLocaleContainingItemsWithCommonKeys(
             chosen.front(), {PFMetadataCommonKeyTitle, PFMetadataCommonKeyArtwork}))
        if (pf::Ref<HNAVChapter> chapter = HNAVChapter::chapterWithTimedMetadataGroupAssetID(group, assetID))
            chapters.push_back(chapter);
    return chapters;
}

// Reads the dictionary that _fetchHLSChapterInfo attaches to the asset. Until that has arrived, or
// when its shape is not the expected one, the result is empty and _updateChapters goes on to the
// made-up chapters.
std::vector<pf::Ref<GXChapter>> HNAVPlayer::_chaptersFromStoreHLSDict() const {
    if (!itemIsReady() || !_currentItemRef->asset()) return {};
    const pf::Value dictionary = krx_ExternalHLSChapterDict(*_currentItemRef->asset());
    const double itemDuration = duration();
    // The item's duration is required because it closes the last chapter in the list.
    if (!dictionary.isDictionary() || std::isnan(itemDuration)) return {};
    const pf::Value& info = dictionary["chapters"];
    if (!info.isDictionary()) return {};
    const pf::Value &localeList = info["locales"], &resolutions = info["nominal-image-resolutions"],
                    &list = info["chapter-list"];
    if (!localeList.isArray() || !resolutions.isArray() || !list.isArray()) return {};

    std::vector<std::string> languages;
    for (const pf::Value& locale : localeList.arrayValue()) {
        if (!locale.isString()) continue;
        // Each locale is entered in full and by the part before its hyphen, so "fr-CA" adds
        // "fr-CA" and "fr". For "de" both forms are equal and the second is dropped as a
        // duplicate.
        for (std::string language : {locale.stringValue(), locale.stringValue().substr(0, locale.stringValue().find('-'))})
            if (!contains(languages, language)) languages.push_back(language);
    }
    // The standard tag for an undetermined language keeps the title choice below from starting
    // with an empty list.
    if (languages.empty()) languages.push_back("und");
    std::vector<std::string> locales, canonical;
    for (const auto& language : languages) {
        if (contains(locales, language)) continue;
        locales.push_back(language);
        // Two spellings may share one canonical identifier, so this list is checked for duplicates
        // on its own. A language without a canonical form is left out of it.
        std::string identifier = pf::canonicalLanguageIdentifier(language);
        if (!identifier.empty() && !contains(canonical, identifier)) canonical.push_back(identifier);
    }
    const std::optional<std::string> titleLocale =
        _titleLocaleForAvailableChapterLanguages(languages, locales, canonical);

    pf::IRef<GXMediaAsset> current = media();
    const std::optional<std::string> assetID = current ? current->assetID() : std::nullopt;
    // The last resolution listed is used for every chapter's picture. With an empty list this is a
    // null value, which fails the string test below, and the chapters come without pictures. The
    // conditional yields a temporary that lives as long as the reference bound to it.
    const pf::Value& resolution = resolutions.count() ? resolutions[resolutions.count() - 1] : pf::Value();
    // Put into the dictionary by _fetchHLSChapterInfo, without a trailing slash. It is absent when
    // the dictionary's folder could not be worked out, and then no pictures are attached.
    const pf::Value& baseURL = dictionary[HNAVBaseURLKey];
    std::vector<pf::Ref<GXChapter>> chapters;
    const auto& entries = list.arrayValue();
    for (size_t i = 0; i < entries.size(); ++i) {
        const pf::Value& entry = entries[i];
        if (!entry.isDictionary()) continue;
        std::optional<double> start = secondsOf(entry["start"]);
        // A missing, malformed or negative start drops this entry alone; the loop goes on with the
        // next.
        if (!start || *start < 0) continue;
        // A chapter ends where the next entry starts, and the last one at the end of the item.
        // When the next start cannot be read the end becomes 0 and the check below drops this
        // chapter as well. Starts "0", "300", "x", "900" in an item of 1200 seconds give 0 to 300
        // and 900 to 1200.
        double end = itemDuration;
        if (i + 1 < entries.size()) {
            const pf::Value& next = entries[i + 1];
            std::optional<double> nextStart = next.isDictionary() ? secondsOf(next["start"]) : std::nullopt;
            end = nextStart && *nextStart > 0 ? *nextStart : 0;
        }
        // An entry that ends where it starts, or before, would be a chapter no one could reach.
        if (end <= 0 || end <= *start) continue;
        pf::Ref<GXChapter> chapter = GXChapter::chapterWithAssetIDStartTimeEndTime(assetID, *start, end);
        if (!chapter) continue;
        // A chapter that has no title in the chosen locale is still kept, with no name set here.
        if (titleLocale) {
            const pf::Value& title = entry["titles"][*titleLocale];
            if (entry["titles"].isDictionary() && title.isString()) chapter->setName(title.stringValue());
        }
        if (resolution.isString() && entry["images"].isDictionary() && baseURL.isString()) {
            const pf::Value& image = entry["images"][resolution.stringValue()];
            const pf::Value& path = image["url"];
            // An empty path is refused because the joined address would then name the folder and
            // not a picture.
            if (image.isDictionary() && path.isString() && !path.stringValue().empty()) {
                pf::URL url = pf::URL::URLWithString(baseURL.stringValue() + "/" + path.stringValue());
                if (url) {
                    pf::Ref<GXURLImageProxy> proxy = GXURLImageProxy::proxyWithURL(url);
                    if (pf::Ref<GXThemeInfo> theme = GXThemeInfo::sharedTheme())
                        proxy->setDefaultImage(theme->defaultChapterImage());
                    chapter->setImageProxy(proxy);
                }
            }
        }
        chapters.push_back(chapter);
    }
    return chapters;
}

std::optional<std::string> HNAVPlayer::_titleLocaleForAvailableChapterLanguages(
    const std::vector<std::string>&, const std::vector<std::string>& locales,
    const std::vector<std::string>& canonicalLanguages) const {
    // The locale in the audio language is wanted, or else the first one listed. It is put in
    // canonical form because the result must be one of the canonical languages.
    std::vector<std::string> chosen = localesPreferringLanguage(locales, selectedAudioLanguage());
    if (chosen.empty()) return std::nullopt;
    std::string identifier = pf::canonicalLanguageIdentifier(chosen.front());
    if (identifier.empty()) return std::nullopt;
    // The chosen identifier is the only available language handed to the ranking, so the loop
    // meets that identifier or nothing, and the method returns it or none.
    for (const auto& language : _rankedLanguagesAccordingToPreferredLanguages(canonicalLanguages, {identifier}))
        if (contains(canonicalLanguages, language)) return language;
    return std::nullopt;
}

// The result holds languages from the available list only, each once, spelled as they are there
// and ordered by preference.
std::vector<std::string> HNAVPlayer::_rankedLanguagesAccordingToPreferredLanguages(
    const std::vector<std::string>& preferred, const std::vector<std::string>& available) {
    std::vector<std::string> preferences = preferred;
    // Hong Kong Chinese readers take Cantonese titles before anything else written in Chinese.
    auto hongKong = std::find_if(preferences.begin(), preferences.end(),
                                 [](const std::string& l) { return l == "zh-Hant-HK" || l == "zh-HK"; });
    // The entry goes in just ahead of the match, so {"en", "zh-HK"} becomes {"en", "yue-Hant",
    // "zh-HK"} and a preference for English still comes first. The insertion invalidates the
    // iterator, which must not be used after it.
    if (hongKong != preferences.end()) preferences.insert(hongKong, "yue-Hant");
    // The matcher answers, for each preference in turn, its closest acceptable available language
    // once: the whole ranking in one pass. What matches no preference is left out, but a language
    // written exactly as preferred ("und" among them, which the matcher takes for no language)
    // always matches.
    std::vector<std::string> ranked;
    for (std::string& language : pf::LocaleMatcher(available).bestMatchesForPreferredLanguages(preferences))
        if (contains(available, language) && !contains(ranked, language)) ranked.push_back(std::move(language));
    // Exact matches that the matcher passed over are added behind those it found. With "und" and
    // "fr" both preferred and available, "fr" ranks first and "und" follows.
    for (const auto& language : preferences)
        if (contains(available, language) && !contains(ranked, language)) ranked.push_back(language);
    return ranked;
}

// The chapters are laid out in net time, which leaves the breaks out, and each bound is then
// mapped to gross time. The provider receives the net list and the caller the gross one; without a
// provider the two times are the same.
std::vector<pf::Ref<GXChapter>> HNAVPlayer::_generateFakeChapters() {
    KRXInterstitialGroupProvider* breaks = _interstitials();
    double total = duration();
    if (breaks && !std::isnan(total)) total = breaks->netTimeForGrossTime(total);
    // Aims at twenty chapters but never makes them shorter than 30 seconds by design: 7200 seconds
    // give 360 each, while 300 seconds give ten of 30.
    const double spacing = std::isnan(total) ? 30 : std::max(30.0, total / 20);
    pf::IRef<GXMediaAsset> current = media();
    const std::optional<std::string> assetID = current ? current->assetID() : std::nullopt;
    std::vector<pf::Ref<GXChapter>> net, gross;
    // An unknown length is not a number and fails this test as well, so both lists stay empty.
    if (total > 0) {
        double start = 0;
        do {
            // The last chapter is cut at the total: 100 seconds give 0 to 30, 30 to 60, 60 to 90
            // and 90 to 100. Its end is then the total itself, so the loop stops without a sliver
            // left by rounding.
            double end = std::min(start + spacing, total);
            if (pf::Ref<GXChapter> chapter = GXChapter::chapterWithAssetIDStartTimeEndTime(assetID, start, end))
                net.push_back(chapter);
            float grossStart = float(breaks ? breaks->grossTimeForNetTime(start) : start);
            float grossEnd = float(breaks ? breaks->grossTimeForNetTime(end) : end);
            if (pf::Ref<GXChapter> chapter = GXChapter::chapterWithAssetIDStartTimeEndTime(assetID, grossStart, grossEnd))
                gross.push_back(chapter);
            start = end;
        } while (start < total);
    }
    if (breaks) {
        pf::Value list = pf::Value::array();
        for (const auto& chapter : net) list.append(chapter);
        breaks->setNetTimeChapters(std::move(list));
    }
    return gross;
}

// Gives null when the media is not a provider. The pointer is borrowed: the local reference ends
// with this call, so the pointer is good only while something else holds the media.
KRXInterstitialGroupProvider* HNAVPlayer::_interstitials() const {
    pf::IRef<GXMediaAsset> current = media();
    return dynamic_cast<KRXInterstitialGroupProvider*>(current.get());
}

// More than two seconds into a chapter the mark is its own start, otherwise the start of the one
// before. With starts 0, 300 and 600, a position of 305 goes to 300 and 301 goes to 0. With no
// chapters or no valid current one, the answer is the present position.
double HNAVPlayer::_previousChapterMark() const {
    const double elapsed = elapsedTime();
    if (_chapters.empty()) return elapsed;
    int64_t index = currentChapterIndex();
    if (index < 0 || index >= int64_t(_chapters.size())) return elapsed;
    const double start = _chapters[size_t(index)]->startTime();
    if (elapsed - start > 2.0) return start;
    return index > 0 ? _chapters[size_t(index - 1)]->startTime() : 0;
}

double HNAVPlayer::_nextChapterMark() const {
    if (_chapters.empty()) return elapsedTime();
    int64_t index = currentChapterIndex();
    // The last chapter has no successor, so it falls through to the end of the item, as does an
    // index below zero.
    if (index >= 0 && index + 1 < int64_t(_chapters.size())) return _chapters[size_t(index + 1)]->startTime();
    return duration();
}

// An item without a known duration is sought by date. One with a duration is sought by date only
// if the item reports a current date and its first chapter carries a start date.
bool HNAVPlayer::_useDateForChapterSeeking() const {
    if (!itemIsReady()) return false;
    if (std::isnan(duration())) return true;
    if (_chapters.empty() || !_currentItemRef->currentDate()) return false;
    return bool(_chapters.front()->startDate());
}

namespace {

// Whether a chapter dictionary named by a master playlist may be fetched: over TLS, or from the
// very server of the playlist. Anything else would let a stream send the box elsewhere.
bool mayFetchChapterDictionary(const pf::URL& chapters, const pf::URL& master) {
    if (!chapters) return false;
    if (chapters.isHTTPSURL()) return true;
    // Plain HTTP needs scheme, host and port all equal to the playlist's, so a playlist that came
    // over TLS cannot name a plain HTTP dictionary even on its own host.
    return chapters.isHTTPFamilyURL() && chapters.scheme() == master.scheme() && chapters.host() == master.host() &&
           chapters.port() == master.port();
}

pf::URL currentAssetURL(const pf::Ref<PFPlayerItem>& item) {
    auto* asset = item ? dynamic_cast<PFURLAsset*>(item->asset().get()) : nullptr;
    return asset ? asset->URL() : pf::URL();
}

// The completion runs on the main thread, whatever thread the loader answers on. The loader's
// error is not passed on, so the caller must check the type of the document it gets.
void loadDocument(const pf::URL& url, bool propertyList, std::function<void(pf::Value)> completion) {
    auto properties = pf::make<QVMutableURLRequestProperties>();
    properties->setURL(url);
    pf::Ref<KRXDocumentLoader> loader = KRXDocumentLoader::documentLoaderWithRequestProperties(properties);
    if (propertyList) loader->setPostprocessor(pf::make<KRXDocumentPlistDeserializationPostProcessor>());
    // The lambda is mutable so that the completion can be moved out of it, which makes it good for
    // one call.
    loader->loadWithCompletionHandler([completion = std::move(completion)](pf::Value document, pf::Ref<pf::Error>) mutable {
        pf::RunLoop::performOnMainThread(
            [completion = std::move(completion), document = std::move(document)] { completion(document); });
    });
}

}  // namespace

pf::URL HNAVPlayer::_chapterDictionaryURLOfMasterPlaylist(const std::string& text, const pf::URL& master) {
    if (text.empty() || !pf::isValidUTF8(text)) return {};
    const std::string uri = HNAVSessionDataChapterURI(text).value_or("");
    // Only an absolute address is taken; a relative one does not start with "http" and gives none.
    if (uri.empty() || uri.rfind("http", 0) != 0) return {};
    pf::URL chapters = pf::URL::URLWithString(uri);
    if (!mayFetchChapterDictionary(chapters, master)) {
        _KRXLog(3, kKRXSystemLog, "Chapters of %@ not fetched from %@", master.description(), chapters.description());
        return {};
    }
    return chapters;
}

// Fetches the master playlist, then the dictionary it names. It must be called while the item is
// still the one being loaded, since the address is read from there; the replies are compared with
// the current item, which the caller installs right afterwards.
void HNAVPlayer::_fetchHLSChapterInfo() {
    const pf::URL master = currentAssetURL(_playerItemBeingLoaded);
    if (!master) return;
    pf::Weak<HNAVPlayer> weakSelf(this);
    loadDocument(master, false, [weakSelf, master](pf::Value document) {
        pf::Ref<HNAVPlayer> player = weakSelf.strongRef();
        // The player may be gone or on to another item by the time the reply comes, and the
        // chapters of one stream must not be given to another. The second reply is checked the
        // same way.
        if (!player || currentAssetURL(player->_currentItemRef) != master || !document.isData()) return;
        const pf::Bytes& bytes = document.dataValue();
        std::string text(bytes.begin(), bytes.end());
        const pf::URL chapters = _chapterDictionaryURLOfMasterPlaylist(text, master);
        if (!chapters) return;
        loadDocument(chapters, true, [weakSelf, master, chapters](pf::Value dictionary) {
            pf::Ref<HNAVPlayer> player = weakSelf.strongRef();
            if (!player || currentAssetURL(player->_currentItemRef) != master || !dictionary.isDictionary()) return;
            // Pictures are addressed relative to the dictionary's own folder. A dictionary at
            // "/show/chapters.plist" gives "/show/", which loses its slash here because
            // _chaptersFromStoreHLSDict puts one in when it joins the path.
            pf::URL folder = chapters.resolve(".");
            if (folder) {
                std::string base = folder.absoluteString();
                if (base.size() > 1 && base.back() == '/') base.pop_back();
                dictionary.setObjectForKey(base, HNAVBaseURLKey);
            }
            // The dictionary must be on the asset before the update runs, because that is where
            // the update reads it.
            setKrx_ExternalHLSChapterDict(*player->_currentItemRef->asset(), std::move(dictionary));
            player->_updateChapters();
        });
    });
}
