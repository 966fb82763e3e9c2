/*
 * Follows the loading of one stream: it rewrites playlists on their way to the demuxer and
 * collects what they, the transfers and the timed metadata tell about the stream. A process-wide
 * registry finds the context for a requested URL by its origin, and readPlaylist() adds the
 * origins a playlist refers to, so later requests lead back to the same context. Facts, transfers
 * and tags are guarded by _mutex; the change observer is called after it is released. Segment
 * starts taken from playlists later place the timed tags.
 */
#include "platform/media/MediaLoadContext.h"

#include "platform/media/AssetCache.h"
#include "platform/media/PFAssetResourceLoader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>

namespace pf {

namespace {

// Both live for the process: a streaming thread of the media framework may still look a
// context up while the process exits, after function statics were destroyed.
std::mutex& registryMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<Weak<MediaLoadContext>>& registry() {
    static auto* contexts = new std::vector<Weak<MediaLoadContext>>;
    return *contexts;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// "2026-12-27T05:00:00.000Z" or with an offset; none when it does not parse.
std::optional<Date> parseISODate(const std::string& text) {
    std::tm tm{};
    int year, month, day, hour, minute;
    double second = 0;
    char rest[16] = {0};
    int n = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lf%15s", &year, &month, &day, &hour, &minute, &second, rest);
    // The zone may be missing, so six fields are enough. A second of 60 is let through for leap
    // seconds.
    if (n < 6 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second >= 61)
        return std::nullopt;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // timegm() reads the fields as UTC, whatever the local time zone. The seconds are left out of
    // tm and added below, which keeps their fraction.
    time_t whole = timegm(&tm);
    double offset = 0;
    std::string zone = rest;
    if (!zone.empty() && (zone[0] == '+' || zone[0] == '-')) {
        int hours = 0, minutes = 0;
        std::sscanf(zone.c_str() + 1, "%d:%d", &hours, &minutes);
        offset = (hours * 3600 + minutes * 60) * (zone[0] == '-' ? -1 : 1);
    }
    // The offset is subtracted to reach UTC: 05:00 with "+02:00" has an offset of 7200 seconds and
    // becomes 03:00. "Z" or no zone leaves it at 0.
    return Date::dateWithTimeIntervalSince1970(double(whole) + second - offset);
}

// `uri` resolved against `base`, with `base`'s query when inheriting and `uri` has none.
std::string inheritQuery(const URL& base, const std::string& uri) {
    // A reference with a query of its own keeps it unchanged. The result is still relative if
    // `uri` was; resolving it is left to the caller.
    if (!base.hasQuery() || uri.find('?') != std::string::npos) return uri;
    size_t hash = uri.find('#');
    std::string head = hash == std::string::npos ? uri : uri.substr(0, hash);
    std::string tail = hash == std::string::npos ? "" : uri.substr(hash);
    // The query goes before the fragment: "seg.ts#a" with the base query "k=1" becomes
    // "seg.ts?k=1#a".
    return head + "?" + base.query() + tail;
}

}  // namespace

bool isPlaylistURL(const URL& url, const std::string& contentType) {
    std::string extension = url.pathExtension();
    // std::tolower() is undefined for negative values, which a plain char above 127 can have,
    // hence the cast.
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == "m3u8" || extension == "m3u" || contentType == "application/vnd.apple.mpegurl" ||
           contentType == "application/x-mpegurl" || contentType == "audio/mpegurl" || contentType == "audio/x-mpegurl";
}

// Walks the list one NAME=value pair at a time and gives a dictionary of strings. Numbers stay
// text for the caller to convert, and quoted and unquoted values can't be told apart afterwards.
// Text after the last pair that has no "=" is ignored.
Value parsePlaylistAttributes(std::string_view text) {
    Value attributes = Value::dictionary();
    size_t i = 0;
    while (i < text.size()) {
        size_t equals = text.find('=', i);
        if (equals == std::string_view::npos) break;
        std::string key(text.substr(i, equals - i));
        key.erase(0, key.find_first_not_of(' '));
        size_t j = equals + 1;
        std::string value;
        // A quoted value may hold commas: in NAME="A, B",LANGUAGE=en the value ends at the closing
        // quote, and the search for the next comma starts after it. Without a closing quote the
        // value runs to the end of the text.
        if (j < text.size() && text[j] == '"') {
            size_t close = text.find('"', j + 1);
            if (close == std::string_view::npos) close = text.size();
            value = std::string(text.substr(j + 1, close - j - 1));
            j = close + 1;
        } else {
            size_t comma = text.find(',', j);
            if (comma == std::string_view::npos) comma = text.size();
            value = std::string(text.substr(j, comma - j));
            j = comma;
        }
        if (!key.empty()) attributes.setObjectForKey(value, key);
        size_t comma = text.find(',', j);
        if (comma == std::string_view::npos) break;
        i = comma + 1;
    }
    return attributes;
}

namespace {
std::mutex trustAnchorMutex;
std::string extraTrustAnchors;
}  // namespace

void MediaLoadContext::setExtraTrustAnchorFile(std::string path) {
    std::lock_guard lock(trustAnchorMutex);
    extraTrustAnchors = std::move(path);
}

std::string MediaLoadContext::extraTrustAnchorFile() {
    // The setting is shared by the whole process. The lock covers the copying of the string, so a
    // reader does not see one half replaced.
    std::lock_guard lock(trustAnchorMutex);
    return extraTrustAnchors;
}

MediaLoadContext::MediaLoadContext(URL url, Options options) : _url(std::move(url)), _options(std::move(options)) {
    // The stream's own origin is known from the start, so a registered context can be found before
    // any playlist has been read.
    _origins.push_back(originOf(_url));
}

MediaLoadContext::~MediaLoadContext() = default;

std::string MediaLoadContext::originOf(const URL& url) {
    return url.scheme() + "://" + url.host() + ":" + std::to_string(url.port());
}

void MediaLoadContext::registerContext(const Ref<MediaLoadContext>& context) {
    std::lock_guard lock(registryMutex());
    auto& list = registry();
    // Entries whose context is gone are dropped on each registration, which keeps the list from
    // growing with dead ones. The new context goes to the end, where contextForURL() looks first.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.isNull(); }), list.end());
    list.push_back(Weak<MediaLoadContext>(context));
}

void MediaLoadContext::unregisterContext(const MediaLoadContext* context) {
    std::lock_guard lock(registryMutex());
    auto& list = registry();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& w) { return w.isNull() || w.unsafePtr() == context; }),
               list.end());
}

// Matches by scheme, host and port, not by path. When several live contexts share an origin, the
// one registered last wins.
Ref<MediaLoadContext> MediaLoadContext::contextForURL(const URL& url) {
    std::string origin = originOf(url);
    std::vector<Weak<MediaLoadContext>> list;
    {
        std::lock_guard lock(registryMutex());
        // The list is copied so that the registry lock is free again before a context's own lock
        // is taken; the two are not held together here.
        list = registry();
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Ref<MediaLoadContext> context = it->strongRef();
        if (!context) continue;
        // Declared after `context`, so the lock is released before the reference is dropped, which
        // could be the last one.
        std::lock_guard lock(context->_mutex);
        if (std::find(context->_origins.begin(), context->_origins.end(), origin) != context->_origins.end())
            return context;
    }
    return nullptr;
}

bool MediaLoadContext::setChosenRendition(const std::string& type, const std::string& groupID, const std::string& url) {
    std::lock_guard lock(_mutex);
    // The key joins type and group with a space, such as "AUDIO aud1", the form readPlaylist()
    // looks up. A new choice has an effect when a playlist is next read, and the answer tells
    // whether anything changed.
    std::string& chosen = _chosenRenditions[type + " " + groupID];
    if (chosen == url) return false;
    chosen = url;
    return true;
}

// Goes through the text line by line, builds the playlist to hand on, and gathers facts in local
// variables that are merged into the context under one lock at the end. A tag that describes the
// next URI leaves its values in the pending variables, which the URI line uses up.
std::string MediaLoadContext::readPlaylist(const URL& playlistURL, const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    std::string out;
    bool isMedia = false;
    // Negative means that no #EXTINF is waiting; a duration of 0 is a real one and still counts.
    double pendingDuration = -1;
    std::optional<int64_t> pendingBandwidth;
    std::string pendingAudioGroup;  // AUDIO of the variant whose URI comes next
    std::map<std::string, std::string> chosen;
    {
        std::lock_guard lock(_mutex);
        // A copy lets the parsing run without the lock. A choice made meanwhile applies from the
        // next read.
        chosen = _chosenRenditions;
    }
    std::optional<Date> firstDate;
    double total = 0;
    bool endList = false;
    std::string type;
    std::vector<std::string> origins;
    std::vector<int64_t> bandwidths;
    bool iFrameVariant = false;
    std::map<std::string, int64_t> variantBandwidths;
    std::vector<Value> media, sessionData;
    std::map<std::string, double> durations;
    std::map<std::string, double> starts;
    bool inherit = _options.inheritQuery;

    // With a rendition chosen in a group the demuxer is given that one alone: the group's other
    // renditions are left out, and a variant that is itself one of them (audio only) reads the
    // chosen playlist, which is then not named a second time.
    std::map<std::string, std::set<std::string>> renditionsOfGroup;  // AUDIO GROUP-ID → playlist URLs
    std::set<std::string> audioOnlyGroups;
    // This needs a pass of its own, since an #EXT-X-MEDIA line can come before or after the
    // variant that refers to its group, and the main loop must know both when it meets either.
    if (!chosen.empty()) {
        std::istringstream scan(text);
        std::string audioGroup;
        std::vector<std::pair<std::string, std::string>> variants;  // group, URL
        while (std::getline(scan, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (startsWith(line, "#EXT-X-MEDIA:")) {
                Value m = parsePlaylistAttributes(std::string_view(line).substr(13));
                if (m["TYPE"].stringValue() == "AUDIO" && m["URI"].isString())
                    if (URL uri = playlistURL.resolve(m["URI"].stringValue()))
                        renditionsOfGroup[m["GROUP-ID"].stringValue()].insert(uri.absoluteString());
            } else if (startsWith(line, "#EXT-X-STREAM-INF:")) {
                audioGroup = parsePlaylistAttributes(std::string_view(line).substr(18))["AUDIO"].stringValue();
            } else if (!line.empty() && line[0] != '#') {
                if (URL variant = playlistURL.resolve(line); variant && !audioGroup.empty())
                    variants.emplace_back(audioGroup, variant.absoluteString());
                audioGroup.clear();
            }
        }
        // A group counts as audio only when one of its variants has the same URL as one of its
        // renditions. Compared after the scan, when the renditions of the group are complete.
        for (const auto& [group, url] : variants)
            if (renditionsOfGroup[group].count(url)) audioOnlyGroups.insert(group);
    }

    // A URI="…" attribute of a tag, with the query inherited.
    auto rewriteAttributeURI = [&](std::string tagLine) {
        // Lines without a complete quoted URI, such as a key tag with METHOD=NONE, come back as
        // they are.
        size_t at = tagLine.find("URI=\"");
        if (at == std::string::npos) return tagLine;
        size_t start = at + 5;
        size_t end = tagLine.find('"', start);
        if (end == std::string::npos) return tagLine;
        std::string uri = tagLine.substr(start, end - start);
        URL resolved = playlistURL.resolve(uri);
        // The origin is noted even when no query is inherited, so that requests for keys, maps and
        // renditions on other hosts find this context.
        if (resolved) origins.push_back(originOf(resolved));
        if (inherit) tagLine.replace(start, end - start, inheritQuery(playlistURL, uri));
        return tagLine;
    };

    while (std::getline(lines, line)) {
        // std::getline() splits at '\n' only; with CRLF line ends the '\r' would otherwise become
        // part of URIs and attribute values.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string emitted = line;
        if (line.empty()) {
        } else if (line[0] == '#') {
            if (startsWith(line, "#EXTINF:")) {
                isMedia = true;
                // std::atof() stops at the comma, so "#EXTINF:9.009,Title" gives 9.009.
                pendingDuration = std::atof(line.c_str() + 8);
            } else if (startsWith(line, "#EXT-X-STREAM-INF:")) {
                Value attributes = parsePlaylistAttributes(std::string_view(line).substr(18));
                pendingBandwidth = std::atoll(attributes["BANDWIDTH"].stringValue().c_str());
                pendingAudioGroup = attributes["AUDIO"].stringValue();
                bandwidths.push_back(*pendingBandwidth);
            } else if (startsWith(line, "#EXT-X-MEDIA:")) {
                // Noted before the choice is applied, so the facts list the renditions that are
                // left out of the rewritten text too.
                media.push_back(parsePlaylistAttributes(std::string_view(line).substr(13)));
                const Value& m = media.back();
                std::string group = m["GROUP-ID"].stringValue();
                auto choice = chosen.find("AUDIO " + group);
                URL uri = m["URI"].isString() ? playlistURL.resolve(m["URI"].stringValue()) : URL();
                // With "AUDIO aud1" set to the URL of b.m3u8, the lines of the group's other
                // renditions are blanked and the one for b.m3u8 stays. In an audio-only group that
                // one is blanked as well, because the variant itself will read b.m3u8. Renditions
                // without a URI are kept.
                if (m["TYPE"].stringValue() == "AUDIO" && choice != chosen.end() && uri &&
                    (uri.absoluteString() != choice->second || audioOnlyGroups.count(group)))
                    emitted.clear();
                else
                    emitted = rewriteAttributeURI(line);
            } else if (startsWith(line, "#EXT-X-SESSION-DATA:")) {
                sessionData.push_back(parsePlaylistAttributes(std::string_view(line).substr(20)));
            } else if (startsWith(line, "#EXT-X-PROGRAM-DATE-TIME:")) {
                // The first date that parses is kept; later ones in the same playlist are passed
                // over.
                if (!firstDate) firstDate = parseISODate(line.substr(25));
            } else if (startsWith(line, "#EXT-X-ENDLIST")) {
                endList = true;
            } else if (startsWith(line, "#EXT-X-PLAYLIST-TYPE:")) {
                type = line.substr(21);
            } else if (startsWith(line, "#EXT-X-TARGETDURATION") || startsWith(line, "#EXT-X-MEDIA-SEQUENCE")) {
                // These tags mark a media playlist even when it has no segments yet.
                isMedia = true;
            } else if (startsWith(line, "#EXT-X-KEY:") || startsWith(line, "#EXT-X-MAP:") ||
                       startsWith(line, "#EXT-X-I-FRAME-STREAM-INF:")) {
                if (startsWith(line, "#EXT-X-I-FRAME-STREAM-INF:")) iFrameVariant = true;
                emitted = rewriteAttributeURI(line);
            }
        } else {
            URL resolved = playlistURL.resolve(line);
            if (resolved) origins.push_back(originOf(resolved));
            if (inherit) emitted = inheritQuery(playlistURL, line);
            if (pendingBandwidth && !pendingAudioGroup.empty()) {
                auto choice = chosen.find("AUDIO " + pendingAudioGroup);
                URL variant = playlistURL.resolve(line);
                // The variant is compared as the playlist names it, before any query is inherited,
                // because renditionsOfGroup was filled from the same unchanged URIs.
                if (choice != chosen.end() && variant && renditionsOfGroup[pendingAudioGroup].count(variant.absoluteString())) {
                    emitted = inherit ? inheritQuery(playlistURL, choice->second) : choice->second;
                    // The chosen playlist may lie on another host than the variant it replaces, so
                    // its origin is noted too.
                    if (URL replaced = URL::URLWithString(choice->second)) origins.push_back(originOf(replaced));
                }
            }
            // Facts are keyed by the URL as rewritten, since that is the one the demuxer will ask
            // for; noteTimedMetadata() looks segments up by it.
            URL fetched = playlistURL.resolve(emitted);
            if (pendingBandwidth && fetched) variantBandwidths[fetched.absoluteString()] = *pendingBandwidth;
            if (pendingDuration >= 0 && fetched) {
                durations[fetched.absoluteString()] = pendingDuration;
                // Durations of 6, 6 and 4 seconds give the starts 0, 6 and 12 and a total of 16.
                // emplace() does not replace an existing entry, so a file named again keeps its
                // first start.
                starts.emplace(fetched.absoluteString(), total);  // byte ranges of one file: its first
                total += pendingDuration;
            }
            // The values belong to one URI; left in place, they would be counted again for the
            // next one.
            pendingBandwidth.reset();
            pendingAudioGroup.clear();
            pendingDuration = -1;
        }
        // A blanked line still gives an empty line, so the line numbers of the rewritten text
        // match the original. A last line without a line end gains one.
        out += emitted;
        out += '\n';
    }

    // From here the results are merged in one go, so a reader that takes the lock does not see a
    // playlist half entered.
    std::unique_lock lock(_mutex);
    for (const auto& origin : origins)
        if (std::find(_origins.begin(), _origins.end(), origin) == _origins.end()) _origins.push_back(origin);
    // Bandwidths come from #EXT-X-STREAM-INF alone, so this marks a playlist of variants. Reading
    // a media playlist leaves the known variants and renditions as they were.
    if (!bandwidths.empty()) {
        _facts.bandwidths = bandwidths;
        for (auto& [url, bw] : variantBandwidths) _facts.bandwidthOfVariant[url] = bw;
        _facts.media = media;
    }
    if (!sessionData.empty()) _facts.sessionData = sessionData;
    if (iFrameVariant) _facts.sawIFrameVariant = true;
    // A subtitle rendition's playlist is read beside the stream's own: it tells nothing of it.
    bool subtitles = false;
    for (const auto& [group, url] : chosen)
        subtitles = subtitles || (startsWith(group, "SUBTITLES ") && url == playlistURL.absoluteString());
    // For a chosen subtitle playlist the duration, end mark and segment times of the main stream
    // stay untouched, though its origins were added above.
    if (isMedia && !subtitles) {
        _facts.sawMediaPlaylist = true;
        // Segment entries are added to those of earlier reads, while duration, end mark and type
        // are replaced by the latest read. An earlier date stays when this playlist has none.
        for (auto& [url, d] : durations) _facts.segmentDurations[url] = d;
        for (auto& [url, start] : starts) _facts.segmentStarts[url] = start;
        _facts.mediaPlaylistDuration = total;
        _facts.endList = endList;
        _facts.playlistType = type;
        if (firstDate) _facts.programDateTime = firstDate;
    }
    // notifyObserver() takes _mutex itself, so the lock must be given up first.
    lock.unlock();
    notifyObserver();
    return out;
}

void MediaLoadContext::noteTransfer(Transfer transfer) {
    {
        std::lock_guard lock(_mutex);
        _transfers.push_back(std::move(transfer));
    }
    notifyObserver();
}

void MediaLoadContext::setChangeObserver(std::function<void()> observer) {
    std::lock_guard lock(_mutex);
    _observer = std::move(observer);
}

void MediaLoadContext::notifyObserver() {
    std::function<void()> observer;
    {
        std::lock_guard lock(_mutex);
        // The observer is copied and called without the lock, so it may call the getters or set
        // another observer. One that is being replaced on another thread can therefore still be
        // called once more.
        observer = _observer;
    }
    if (observer) observer();
}

void MediaLoadContext::noteTimedMetadata(const URL& resource,
                                         std::vector<std::pair<Bytes, std::optional<double>>> tags,
                                         std::optional<double> firstTime) {
    {
        std::lock_guard lock(_mutex);
        // One clock runs through a presentation's segments: the first segment seen ties it to
        // the timeline (its start in the playlist), later tags are placed by their own times.
        auto start = _facts.segmentStarts.find(resource.absoluteString());
        // If the first segment seen starts at 12 in the playlist and its clock reads 1012, the
        // epoch is 1000, and a tag with clock time 1015 is placed at 15. A segment not found in a
        // playlist counts as starting at 0.
        if (!_streamEpoch && firstTime)
            _streamEpoch = *firstTime - (start != _facts.segmentStarts.end() ? start->second : 0);
        // Tested after the epoch is set, because a segment without tags can still tie the clock to
        // the timeline. No notification follows in this case.
        if (tags.empty()) return;
        for (auto& [bytes, streamTime] : tags) {
            TimedTag tag;
            tag.bytes = std::move(bytes);
            // A tag from before the epoch is moved to 0 rather than given a negative time.
            if (streamTime && _streamEpoch) tag.time = std::max(0.0, *streamTime - *_streamEpoch);
            else if (start != _facts.segmentStarts.end()) tag.time = start->second;  // packed audio: at its segment
            _timedTags.push_back(std::move(tag));
        }
        if (_timedTags.size() > kMaximumTimedTags) {
            size_t excess = _timedTags.size() - kMaximumTimedTags;
            _timedTags.erase(_timedTags.begin(), _timedTags.begin() + std::ptrdiff_t(excess));
            // The oldest tags go first, and counting them here keeps the positions that callers
            // hold valid.
            _timedTagsDropped += excess;
        }
    }
    notifyObserver();
}

// `count` is a position among all tags ever noted, not an index into those still held; pass
// *newCount back in to get just what came since.
std::vector<MediaLoadContext::TimedTag> MediaLoadContext::timedMetadataAfter(size_t count, size_t* newCount) const {
    std::lock_guard lock(_mutex);
    size_t total = _timedTagsDropped + _timedTags.size();
    if (newCount) *newCount = total;
    // With 10 dropped and 50 held the total is 60: a count of 55 starts at index 45 and gives the
    // last 5. A count of 4 starts at 0 and gives the 50 still held, and 60 gives none.
    size_t from = count > _timedTagsDropped ? count - _timedTagsDropped : 0;
    if (from >= _timedTags.size()) return {};
    return std::vector<TimedTag>(_timedTags.begin() + std::ptrdiff_t(from), _timedTags.end());
}

std::vector<MediaLoadContext::Transfer> MediaLoadContext::transfers() const {
    std::lock_guard lock(_mutex);
    return _transfers;
}

MediaLoadContext::PlaylistFacts MediaLoadContext::playlistFacts() const {
    std::lock_guard lock(_mutex);
    return _facts;
}

// Lets a caller check for new transfers without copying the list as transfers() does.
size_t MediaLoadContext::transferCount() const {
    std::lock_guard lock(_mutex);
    return _transfers.size();
}

}  // namespace pf
