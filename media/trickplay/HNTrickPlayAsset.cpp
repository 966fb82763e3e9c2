/*
 * Decides which kind of trick play a media item gets and, for the image kind, turns a track
 * configuration into a list of frame URLs. The configuration comes from the media itself or from a
 * load that ends later; until it is applied, lookups return nothing. A playback time is then
 * mapped to a frame index, the index to URLs, and the URLs to images in the shared trick-play
 * cache, with missing ones requested. _frames and _indexOfURL describe the same list and are
 * rebuilt together. The mutex guards only the set of active requests.
 */
#include "media/trickplay/HNTrickPlayAsset.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXURLImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXMerchantInterface.h"
#include "media/model/KRXInterstitialGroupProvider.h"
#include "media/trickplay/HNTrickPlayConfigurationLoaderInterface.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDocumentLoader.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVURLBag.h"
#include "platform/store/QVURLRequestProperties.h"

#include <algorithm>
#include <cmath>

namespace {

bool preference(const char* key, bool fallback) {
    return sharedDorvanePreferences()->boolForKeyDefaultValue(key, fallback);
}

// A missing type is of no kind.
bool isKind(const pf::Ref<GXMediaType>& type, const pf::Ref<GXMediaType>& kind) {
    return type && type->isKindOfMediaType(kind.get());
}

// The parts of a file-name format the pattern "^[^%]*%[.0-9]*d[^%]*$" accepts: the text around
// the one conversion and the conversion's zero flag, width and precision.
struct FileNameFormat {
    std::string prefix, suffix;
    bool zeroPad = false;
    int width = 0;
    // -1 means no precision was given, which differs from 0 when formatting.
    int precision = -1;
};

// Width and precision are capped so that a configuration cannot ask for a huge name.
constexpr int kMaximumFieldLength = 10;

// Splits a format into its parts, or gives none if it does not fit. "%05d.jpg" yields an empty
// prefix, the zero flag, width 5, precision -1 and the suffix ".jpg".
std::optional<FileNameFormat> parseFileNameFormat(const std::string& format) {
    size_t percent = format.find('%');
    // Exactly one percent sign may appear, so an escaped "%%" is refused too.
    if (percent == std::string::npos || format.find('%', percent + 1) != std::string::npos) return std::nullopt;
    size_t end = percent + 1;
    while (end < format.size() && (format[end] == '.' || (format[end] >= '0' && format[end] <= '9'))) ++end;
    // An upper-case D is accepted as well and formats the same way.
    if (end >= format.size() || (format[end] != 'd' && format[end] != 'D')) return std::nullopt;

    FileNameFormat parsed;
    parsed.prefix = format.substr(0, percent);
    parsed.suffix = format.substr(end + 1);
    std::string spec = format.substr(percent + 1, end - percent - 1);
    size_t i = 0;
    // Leading zeros are the flag, not part of the width: "05" is the flag and width 5.
    while (i < spec.size() && spec[i] == '0') {
        parsed.zeroPad = true;
        ++i;
    }
    // Reads an optional number at i. More than two digits are refused before std::stoi, so it
    // cannot overflow; no digits at all count as 0.
    auto digits = [&spec, &i](int& into) {
        size_t start = i;
        while (i < spec.size() && spec[i] >= '0' && spec[i] <= '9') ++i;
        if (i - start > 2) return false;
        into = start == i ? 0 : std::stoi(spec.substr(start, i - start));
        return into <= kMaximumFieldLength;
    };
    if (!digits(parsed.width)) return std::nullopt;
    // A dot with no digits after it sets precision 0, as in printf.
    if (i < spec.size() && spec[i] == '.') {
        ++i;
        if (!digits(parsed.precision)) return std::nullopt;
    }
    // Anything left over, such as the second dot in "%5.2.1d", makes the format invalid.
    if (i != spec.size()) return std::nullopt;
    return parsed;
}

// The number as printf's %d would write it with that flag, width and precision.
std::string formatNumber(const FileNameFormat& f, int64_t number) {
    bool negative = number < 0;
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose positive value does
    // not fit the signed type.
    uint64_t magnitude = negative ? uint64_t(0) - uint64_t(number) : uint64_t(number);
    // As in printf, precision 0 writes the number 0 as no digits.
    std::string digits = (f.precision == 0 && magnitude == 0) ? "" : std::to_string(magnitude);
    if (f.precision > 0 && int(digits.size()) < f.precision) digits.insert(0, size_t(f.precision) - digits.size(), '0');
    std::string sign = negative ? "-" : "";
    int length = int(sign.size() + digits.size());
    if (length < f.width) {
        size_t pad = size_t(f.width - length);
        // Zeros go between sign and digits, spaces before the sign, and a given precision switches
        // the zero flag off. With "%05d", -42 becomes "-0042"; with "%05.3d", 7 becomes "007"
        // after two spaces.
        if (f.zeroPad && f.precision < 0)
            digits.insert(0, pad, '0');
        else
            sign.insert(0, pad, ' ');
    }
    return f.prefix + sign + digits + f.suffix;
}

void logInvalidValue(const char* key, const pf::Value& value, const char* expected) {
    _KRXLog(3, kKRXSystemLog, "Invalid %@. Expected a %@ but got a %@", std::string(key), std::string(expected),
            std::string(value.typeName()));
}

}  // namespace

// Choice.

pf::Ref<HNTrickPlayAsset> HNTrickPlayAsset::assetForAsset(const pf::IRef<GXMediaAsset>& asset) {
    if (!asset || preference("DisableAllTrickPlay", false)) return nullptr;
    pf::Ref<GXMediaType> type = asset->mediaType();
    GXMerchantInterface* merchant = nullptr;
    pf::IRef<GXMerchantInterface> ownMerchant;
    // Rentals and the media the utility check picks out use the shared merchant; everything else
    // uses its own.
    if (isKind(type, GXMediaType::storeRentalMovie()) || isKind(type, GXMediaType::storeRentalTVShow()) ||
        GXMediaUtilities::isTovrinMediaAsset(*asset)) {
        merchant = GXMerchantInterface::lmrs();
    } else {
        ownMerchant = asset->merchant();
        merchant = ownMerchant.get();
    }
    if (!asset->hasVideoContent()) return nullptr;
    // Music videos are turned away before their frames are looked at, so they get no trick play
    // even with a trick-play URL.
    if (isKind(type, GXMediaType::musicVideo()) || isKind(type, GXMediaType::musicVideoPreview())) return nullptr;
    if (asset->trickPlayURL() || !asset->trickPlayConfig().isNull())
        return pf::make<HNImageTrickPlayAsset>(asset, merchant);
    // Live video gets the plain kind whatever the generic preference says. Having frames on offer
    // was tested first and wins over both.
    if (type && type == GXMediaType::liveVideo()) return pf::make<HNTrickPlayAsset>(asset);
    if (preference("EnableGenericTrickPlay", true)) return pf::make<HNTrickPlayAsset>(asset);
    return nullptr;
}

HNTrickPlayAsset::HNTrickPlayAsset(pf::IRef<GXMediaAsset> asset) : _mediaAsset(std::move(asset)) {}

// Image trick play.

HNImageTrickPlayAsset::HNImageTrickPlayAsset(pf::IRef<GXMediaAsset> asset, GXMerchantInterface* merchant)
    : HNTrickPlayAsset(std::move(asset)), _merchant(merchant) {
    const pf::IRef<GXMediaAsset>& media = mediaAsset();
    if (!media) return;
    // A URL takes precedence over a configuration carried by the media, which is then not read.
    if (std::optional<std::string> url = media->trickPlayURL()) {
        _fetchConfiguration(*url);
        return;
    }
    pf::Value configuration = media->trickPlayConfig();
    // A dictionary is used as it stands, so the frames are set before the constructor returns. Any
    // other form has to be converted by the shared loader, and without one the asset stays not
    // ready.
    if (configuration.isDictionary()) {
        _setTrackConfig(configuration);
    } else if (HNTrickPlayConfigurationLoaderInterface* loader = HNTrickPlayConfigurationLoaderInterface::shared()) {
        pf::Value converted = loader->configurationFromObject(configuration);
        if (converted.isDictionary()) _setTrackConfig(converted);
    }
}

HNImageTrickPlayAsset::~HNImageTrickPlayAsset() {
    std::lock_guard lock(_activeImageRequestMutex);
    _mutableActiveRequestsIndexSet.clear();
}

void HNImageTrickPlayAsset::_fetchConfiguration(const std::string& url) {
    // The load may end after the item changed: it then finds no asset and does nothing.
    pf::Weak<HNImageTrickPlayAsset> weakSelf(this);
    // Both ways of loading end here. A result that is not a dictionary changes nothing, so after a
    // failed load isReady() remains false.
    auto apply = [weakSelf](const pf::Value& configuration) {
        pf::Ref<HNImageTrickPlayAsset> strongSelf = weakSelf.strongRef();
        if (strongSelf && configuration.isDictionary()) strongSelf->_setTrackConfig(configuration);
    };
    if (HNTrickPlayConfigurationLoaderInterface* loader = HNTrickPlayConfigurationLoaderInterface::shared()) {
        loader->loadConfiguration(url, _merchant, apply);
        return;
    }
    // With no shared loader, the document is fetched directly and read as a property list; the
    // merchant plays no part in this path.
    pf::URL parsed = pf::URL::URLWithString(url);
    if (!parsed) return;
    pf::Ref<KRXDocumentLoader> documentLoader =
        KRXDocumentLoader::documentLoaderWithRequestProperties(pf::make<QVURLRequestProperties>(parsed));
    documentLoader->setPostprocessor(pf::make<KRXDocumentPlistDeserializationPostProcessor>());
    documentLoader->loadWithCompletionHandler([apply](pf::Value document, pf::Ref<pf::Error>) {
        // The configuration is applied on the main thread because the fields it writes, unlike the
        // active set, have no lock.
        pf::RunLoop::performOnMainThread([apply, document] { apply(document); });
    });
}

bool HNImageTrickPlayAsset::isAcceptedFileNameFormat(const std::string& format) {
    return parseFileNameFormat(format).has_value();
}

std::optional<std::string> HNImageTrickPlayAsset::fileNameForNumber(const std::string& format, int64_t number) {
    std::optional<FileNameFormat> parsed = parseFileNameFormat(format);
    if (!parsed) return std::nullopt;
    return formatNumber(*parsed, number);
}

// Applies a configuration key by key. Interval, format and multiplier keep their present value
// when the new one is absent or invalid, while the frame list is always rebuilt.
void HNImageTrickPlayAsset::_setTrackConfig(const pf::Value& configuration) {
    pf::Value interval = configuration["frameTimeDifferenceInSeconds"];
    if (interval.isNumber()) {
        double seconds = interval.doubleValue();
        // indexForTime() divides by this value, so zero, negative and non-finite intervals are
        // refused.
        if (std::isfinite(seconds) && seconds > 0)
            _frameTimeDifferenceInSeconds = seconds;
        else
            _KRXLog(3, kKRXSystemLog, "Invalid frameTimeDifferenceInSeconds %@: keeping %@ s", interval,
                    _frameTimeDifferenceInSeconds);
    }

    pf::Value format = configuration["thumbnail-name-format"];
    if (format.isString()) {
        if (isAcceptedFileNameFormat(format.stringValue()))
            _frameFileNameFormat = format.stringValue();
        else
            _KRXLog(3, kKRXSystemLog, "Invalid %@. Expected only one %%d in the string format but got %@.",
                    std::string("thumbnail-name-format"), format.stringValue());
    } else if (!format.isNull()) {
        // An absent key passes silently; only a value of the wrong type is logged.
        logInvalidValue("thumbnail-name-format", format, "string");
    }

    pf::Value multiplier = configuration["x-frame-count-multipler"];
    if (multiplier.isNumber())
        _frameCountMultipler = float(multiplier.doubleValue());
    else if (!multiplier.isNull())
        logInvalidValue("x-frame-count-multipler", multiplier, "number");

    std::string base = configuration["trickplay-url"].stringValue();
    // The slash lets file names be appended directly. An empty base stays empty and does not
    // become "/".
    if (!base.empty() && base.back() != '/') base += '/';
    int64_t count = configuration["trickplay-count"].intValue();
    bool oneBased = configuration["one-based-naming-scheme"].boolValue();

    // Cleared first, so a configuration refused below does not leave the frames of an earlier one
    // behind.
    _frames.reset();
    _indexOfURL.clear();
    // The upper limit bounds the memory and time a configuration can demand.
    if (count >= 0 && count <= kMaximumFrameCount) {
        std::vector<pf::URL> frames;
        frames.reserve(size_t(count));
        bool complete = true;
        for (int64_t i = 0; i < count; ++i) {
            // The number in the name is the scaled position with its fraction cut off: with
            // multiplier 2.5 and zero-based naming, frame 3 gives 7.5 and thus "00007.jpg" in the
            // default format.
            float product = float(oneBased ? i + 1 : i) * _frameCountMultipler;
            std::optional<std::string> name =
                std::isfinite(product) ? fileNameForNumber(_frameFileNameFormat, int64_t(product)) : std::nullopt;
            pf::URL url = name ? pf::URL::URLWithString(base + pf::URL::percentEncode(*name)) : pf::URL();
            // One bad URL discards the whole list. A frame's place in it stands for its time, so
            // skipping an entry would shift all later frames.
            if (!url) {
                complete = false;
                break;
            }
            // With a multiplier below 1, frames can share a URL: at 0.5, frames 0 and 1 are both
            // number 0. emplace keeps the first index.
            _indexOfURL.emplace(url.absoluteString(), uint32_t(i));
            frames.push_back(std::move(url));
        }
        if (complete) _frames = std::move(frames);
        else _indexOfURL.clear();
    } else {
        _KRXLog(3, kKRXSystemLog, "Invalid trickplay-count %@: no frames", count);
    }
    // Ready means that a configuration was applied, not that there are frames; _frames may still
    // be empty. It must be set before the preloading below, as lookups give nothing until then.
    _isReady = true;

    // Spreads early loads over the media: with frames 10 s apart and no interstitials, it asks for
    // frames 2, 16, 30 and so on, up to 75 of them.
    if (preference("DZXShouldPrebufferTrickPlayImages", false))
        firstImageFromURLs(URLsForTimeDirectionWithPreloadedImageURLsCountAtInterval(20.0, 0, 75, 14));
}

// Lookup.

uint32_t HNImageTrickPlayAsset::indexForTime(double seconds) const {
    // Frames are counted in net time, so a position that includes interstitials is converted
    // first.
    if (KRXInterstitialGroupProvider* group = interstitials()) seconds = group->netTimeForGrossTime(seconds);
    double index = std::floor(seconds / _frameTimeDifferenceInSeconds);
    // Written as a negation so that NaN, like negative times, gives frame 0. At 10 s per frame,
    // 125 s gives frame 12.
    if (!(index > 0)) return 0;
    // Capped because converting a larger double to uint32_t is undefined. The result may still lie
    // beyond the last frame; callers must check it.
    return index >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(index);
}

// Collects frame indices from the position outwards, nearest first, until count is reached or the
// frames run out. From frame 12 of 100 with interval 3 and count 3, forward gives 12, 15, 18 and
// backward 12, 9, 6. The count is tested after adding, so even a count of 0 yields one index if a
// frame is there.
std::vector<uint32_t> HNImageTrickPlayAsset::_indicesForTime(double seconds, int direction, int32_t count,
                                                             int32_t interval) const {
    std::vector<uint32_t> indices;
    if (!_isReady) return indices;
    // Signed 64-bit values let the backward loop step below 0 and end, where an unsigned index
    // would wrap.
    const int64_t frameCount = int64_t(this->frameCount());
    // An interval below 1 would keep the loops from moving on.
    const int64_t step = std::max<int32_t>(interval, 1);
    int64_t e = indexForTime(seconds);
    if (direction == 0) {
        for (; e < frameCount; e += step) {
            indices.push_back(uint32_t(e));
            if (int64_t(indices.size()) >= count) break;
        }
    } else {
        for (; e >= 0; e -= step) {
            // A position past the end is walked back to the first existing frame: with 10 frames,
            // index 12 and step 1, the first one taken is 9. Going forward from there gives
            // nothing.
            if (e < frameCount) {
                indices.push_back(uint32_t(e));
                if (int64_t(indices.size()) >= count) break;
            }
        }
    }
    return indices;
}

std::vector<pf::URL> HNImageTrickPlayAsset::URLsForTimeDirectionWithPreloadedImageURLsCountAtInterval(
    double seconds, int direction, int32_t count, int32_t interval) const {
    std::vector<pf::URL> urls;
    // Indices are always below frameCount(), which is 0 without a list, so _frames is set whenever
    // this runs.
    for (uint32_t index : _indicesForTime(seconds, direction, count, interval)) urls.push_back((*_frames)[index]);
    return urls;
}

// Loading.

pf::Ref<KRXImage> HNImageTrickPlayAsset::imageForTimeDirectionWithPreloadedImageURLsCount(double seconds,
                                                                                         int direction,
                                                                                         int32_t count) {
    return firstImageFromURLs(URLsForTimeDirectionWithPreloadedImageURLsCount(seconds, direction, count));
}

void HNImageTrickPlayAsset::_setActive(uint32_t index, bool active) {
    // The mutex is not recursive, so callers must not hold it.
    std::lock_guard lock(_activeImageRequestMutex);
    if (active)
        _mutableActiveRequestsIndexSet.insert(index);
    else
        _mutableActiveRequestsIndexSet.erase(index);
}

// Returns an image only for the first URL, and only if it is already cached. The other URLs are
// there to fill the cache ahead of need, and a null result means trying again later.
pf::Ref<KRXImage> HNImageTrickPlayAsset::firstImageFromURLs(const std::vector<pf::URL>& urls) {
    if (urls.empty()) return nullptr;
    pf::Ref<GXImageManager> cache = GXImageManager::trickPlayManager();
    pf::Ref<KRXImage> first;
    for (size_t i = 0; i < urls.size(); ++i) {
        const pf::URL& url = urls[i];
        // A URL outside this asset's list is still loaded, but not tracked as active.
        auto found = _indexOfURL.find(url.absoluteString());
        std::optional<std::string> name = cache->imageNameFromURL(url);
        bool available = name && cache->isImageAvailable(*name);
        if (available) {
            if (i == 0) first = cache->imageNamed(*name);
            // No completion callback updates the set: a finished load leaves it when a later call
            // finds the image here.
            if (found != _indexOfURL.end()) _setActive(found->second, false);
            continue;
        }
        // The store front's identity goes only to the store's own hosts.
        pf::Value headers;
        if (url.isHTTPSURL() && QVURLBag::URLBagForContext()->isTrustedStoreURL(url))
            headers = QVDevice::currentDevice()->storeFrontHeaders().dictionary();
        cache->writeImageFromImageProxy(*GXURLImageProxy::proxyWithURLHeaderFields(url, headers));
        if (found != _indexOfURL.end()) _setActive(found->second, true);
    }
    return first;
}

void HNImageTrickPlayAsset::cancelPriorImageLoadsFromTimeDirection(double seconds, int direction) {
    if (!_frames) return;
    const uint32_t current = indexForTime(seconds);
    std::vector<uint32_t> behind;
    {
        // Indices are copied out under the lock, which is then released, so the cache is not
        // called while it is held.
        std::lock_guard lock(_activeImageRequestMutex);
        for (uint32_t index : _mutableActiveRequestsIndexSet)
            if (direction != 0 ? index < current : index > current) behind.push_back(index);
    }
    if (behind.empty()) return;
    pf::Ref<GXImageManager> cache = GXImageManager::trickPlayManager();
    // The list may have been replaced by a shorter one since the index was recorded.
    for (uint32_t index : behind)
        if (index < _frames->size()) cache->cancelWriteForImageWithURLImageID((*_frames)[index], std::nullopt);
    std::lock_guard lock(_activeImageRequestMutex);
    for (uint32_t index : behind) _mutableActiveRequestsIndexSet.erase(index);
}

std::vector<uint32_t> HNImageTrickPlayAsset::activeRequests() const {
    std::lock_guard lock(_activeImageRequestMutex);
    // A copy, so the caller can go through it without the lock.
    return {_mutableActiveRequestsIndexSet.begin(), _mutableActiveRequestsIndexSet.end()};
}
