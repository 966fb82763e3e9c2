/*
 * Turns the XML of one Flickr REST reply into plain fields. parseReply runs the parser over the
 * bytes with a fresh delegate, and the perform methods look up a selector in a table and call its
 * handler. Start handlers read attributes, end handlers read the text in characters() or close a
 * set. Order matters for photo sets: a title is stored only between the start and the end of a set
 * that was kept. The image path methods choose among the sizes gathered in _sizes.
 */
#include "photos/KRXFlickrParserDelegate.h"

#include "photos/KRXFlickrURLFactory.h"
#include "platform/base/Date.h"
#include "platform/base/Strings.h"
#include "platform/foundation/XMLParser.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// An attribute that is present but empty comes back as an empty string and so counts as given;
// only a missing or non-string one yields nothing.
std::optional<std::string> attribute(const pf::Value& attributes, const char* name) {
    const pf::Value& value = attributes[name];
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

// timegm reads the parts as UTC, so the result does not shift with the device's time zone:
// "1970-01-02 00:00:00" gives 86400. Text left over after the seconds, or a month of 00, yields no
// date.
std::optional<pf::Date> dateTaken(const std::string& text) {
    struct tm parts {};
    const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &parts);
    if (!end || *end) return std::nullopt;
    return pf::Date::dateWithTimeIntervalSince1970(double(timegm(&parts)));
}

// Text that does not start with a number gives 0, digits followed by other text give the digits
// ("12px" is 12), and strtoll clamps a number too large for it.
int64_t integer(const std::string& text) {
    std::string trimmed = pf::trim(text);
    char* end = nullptr;
    long long value = std::strtoll(trimmed.c_str(), &end, 10);
    return end == trimmed.c_str() ? 0 : int64_t(value);
}

int64_t longerSide(const pf::Value& size) {
    return std::max(integer(size["width"].stringValue()), integer(size["height"].stringValue()));
}

}  // namespace

KRXFlickrParserDelegate::KRXFlickrParserDelegate() = default;
KRXFlickrParserDelegate::~KRXFlickrParserDelegate() = default;

pf::Ref<KRXFlickrParserDelegate> KRXFlickrParserDelegate::parserDelegate() { return pf::make<KRXFlickrParserDelegate>(); }

// An error reply that is well-formed XML still yields a delegate, with errInfo() filled; a failed
// parse yields none, whatever the handlers had stored by then.
pf::Ref<KRXFlickrParserDelegate> KRXFlickrParserDelegate::parseReply(const pf::Bytes& data) {
    pf::Ref<pf::XMLParser> parser = pf::XMLParser::initWithData(data);
    if (!parser) return nullptr;
    pf::Ref<KRXFlickrParserDelegate> delegate = parserDelegate();
    parser->setDelegate(delegate.get());
    parser->setShouldProcessNamespaces(true);
    bool parsed = parser->parse();
    // The parser was given a bare pointer, and on failure the delegate is released before the
    // parser, since locals go in reverse order. Clearing it leaves no stale pointer behind.
    parser->setDelegate(nullptr);
    return parsed ? delegate : nullptr;
}

bool KRXFlickrParserDelegate::performStartSelector(const std::string& selector, const pf::Value& attributes) {
    using Handler = void (KRXFlickrParserDelegate::*)(const pf::Value&);
    // Both tables live until the process ends: a worker may still be reading a reply while the
    // exit handlers run, and a table freed under it would send its lookup through freed nodes.
    static const auto& handlers = *new std::map<std::string, Handler>{
        {"startErrWithAttributes:", &KRXFlickrParserDelegate::startErrWithAttributes},
        {"startUserWithAttributes:", &KRXFlickrParserDelegate::startUserWithAttributes},
        {"startPersonWithAttributes:", &KRXFlickrParserDelegate::startPersonWithAttributes},
        {"startPhotosWithAttributes:", &KRXFlickrParserDelegate::startPhotosWithAttributes},
        {"startPhotoWithAttributes:", &KRXFlickrParserDelegate::startPhotoWithAttributes},
        {"startSizeWithAttributes:", &KRXFlickrParserDelegate::startSizeWithAttributes},
        {"startPhotosetWithAttributes:", &KRXFlickrParserDelegate::startPhotosetWithAttributes},
        {"startContactWithAttributes:", &KRXFlickrParserDelegate::startContactWithAttributes},
    };
    auto found = handlers.find(selector);
    if (found == handlers.end()) return false;
    (this->*found->second)(attributes);
    return true;
}

bool KRXFlickrParserDelegate::performEndSelector(const std::string& selector) {
    using Handler = void (KRXFlickrParserDelegate::*)();
    static const auto& handlers = *new std::map<std::string, Handler>{
        {"endRealname", &KRXFlickrParserDelegate::endRealname},
        {"endCount", &KRXFlickrParserDelegate::endCount},
        {"endPhotoset", &KRXFlickrParserDelegate::endPhotoset},
        {"endTitle", &KRXFlickrParserDelegate::endTitle},
    };
    auto found = handlers.find(selector);
    if (found == handlers.end()) return false;
    (this->*found->second)();
    return true;
}

void KRXFlickrParserDelegate::startErrWithAttributes(const pf::Value& attributes) {
    // The dictionary is made even when the element has neither code nor message, so a non-null
    // _errInfo by itself marks an error reply.
    if (!_errInfo.isDictionary()) _errInfo = pf::Value::dictionary();
    if (auto code = attribute(attributes, "code")) _errInfo.setObjectForKey(*code, "code");
    if (auto message = attribute(attributes, "msg")) _errInfo.setObjectForKey(*message, "msg");
}

void KRXFlickrParserDelegate::startUserWithAttributes(const pf::Value& attributes) {
    if (_userNSID) return;
    _userNSID = attribute(attributes, "nsid");
}

void KRXFlickrParserDelegate::startPersonWithAttributes(const pf::Value& attributes) {
    // Server and farm belong together: once either is set, later persons are ignored, so the pair
    // never mixes values of two elements.
    if (_userIconServer || _userIconFarm) return;
    _userIconServer = attribute(attributes, "iconserver");
    _userIconFarm = attribute(attributes, "iconfarm");
}

void KRXFlickrParserDelegate::endRealname() {
    // Trimmed like a title: the text since the person began carries the reply's layout.
    if (!_userRealName) _userRealName = pf::trim(characters().value_or(""));
}

void KRXFlickrParserDelegate::endCount() { _photoCount = integer(characters().value_or("")); }

void KRXFlickrParserDelegate::startPhotosWithAttributes(const pf::Value& attributes) {
    // Shares _photoCount with endCount(), and the later of the two stands. It is the number the
    // service states, not the number of entries kept in _photoInfos.
    if (auto total = attribute(attributes, "total")) _photoCount = integer(*total);
}

void KRXFlickrParserDelegate::startPhotoWithAttributes(const pf::Value& attributes) {
    pf::Value info = pf::Value::dictionary();
    for (const char* name : {"id", "secret", "farm", "server"}) {
        std::optional<std::string> value = attribute(attributes, name);
        // One missing part drops the whole photo before anything is stored, so each entry in
        // _photoInfos has all four.
        if (!value) return;
        info.setObjectForKey(*value, name);
    }
    // A date that does not parse only leaves out its key; the photo stays.
    if (auto taken = attribute(attributes, "datetaken"))
        if (auto date = dateTaken(*taken)) info.setObjectForKey(pf::Value(*date), "dateTaken");
    if (auto title = attribute(attributes, "title")) info.setObjectForKey(*title, "title");
    _photoInfos.push_back(std::move(info));
}

void KRXFlickrParserDelegate::startSizeWithAttributes(const pf::Value& attributes) {
    auto label = attribute(attributes, "label");
    auto source = attribute(attributes, "source");
    auto width = attribute(attributes, "width");
    auto height = attribute(attributes, "height");
    if (!label || !source || !width || !height) return;
    // The box fetches only what the service's own image hosts serve.
    if (!KRXFlickrURLFactory::isServiceImageURL(*source)) return;
    _sizes[*label] = pf::Value::dictionary({{"width", *width}, {"height", *height}, {"source", *source}});
}

void KRXFlickrParserDelegate::startPhotosetWithAttributes(const pf::Value& attributes) {
    auto identifier = attribute(attributes, "id");
    auto photos = attribute(attributes, "photos");
    // A skipped set does not open, so once the set before it has closed, the skipped one's title
    // cannot overwrite the earlier title.
    if (!identifier || !photos) return;
    pf::Value info = pf::Value::dictionary({{"photosetID", *identifier}, {"photosCount", *photos}});
    auto primary = attribute(attributes, "primary");
    auto secret = attribute(attributes, "secret");
    auto farm = attribute(attributes, "farm");
    auto server = attribute(attributes, "server");
    // All four or nothing: primary is stored as id, which gives the dictionary the same four keys
    // that an entry of _photoInfos must have.
    if (primary && secret && farm && server)
        info.setObjectForKey(
            pf::Value::dictionary({{"id", *primary}, {"secret", *secret}, {"farm", *farm}, {"server", *server}}),
            "primaryPhotoInfo");
    _photosetInfos.push_back(std::move(info));
    _photosetOpen = true;
}

void KRXFlickrParserDelegate::endPhotoset() { _photosetOpen = false; }

void KRXFlickrParserDelegate::endTitle() {
    if (!_photosetOpen || _photosetInfos.empty()) return;
    // The text since the set began includes the layout's line breaks and indentation.
    std::string title = pf::trim(characters().value_or(""));
    // Only an empty title gets the localized name; a set without a title element has no title key.
    if (title.empty()) title = GXLocalizedString("UnknownAlbum");
    _photosetInfos.back().setObjectForKey(title, "title");
}

void KRXFlickrParserDelegate::startContactWithAttributes(const pf::Value& attributes) {
    pf::Value contact = pf::Value::dictionary();
    if (auto nsid = attribute(attributes, "nsid")) contact.setObjectForKey(*nsid, "nsid");
    if (auto username = attribute(attributes, "username")) contact.setObjectForKey(*username, "username");
    _contactInfos.push_back(std::move(contact));
}

std::vector<pf::Value> KRXFlickrParserDelegate::photosetInfosAlphabetically() const {
    // Sorting a copy leaves photosetInfos() in reply order, and titles that differ only in case
    // keep that order among themselves.
    std::vector<pf::Value> sorted = _photosetInfos;
    std::stable_sort(sorted.begin(), sorted.end(), [](const pf::Value& a, const pf::Value& b) {
        return pf::compareCaseInsensitive(a["title"].stringValue(), b["title"].stringValue()) < 0;
    });
    return sorted;
}

std::optional<std::string> KRXFlickrParserDelegate::sourceOfSize(const std::string& label) const {
    auto found = _sizes.find(label);
    if (found == _sizes.end()) return std::nullopt;
    return found->second["source"].stringValue();
}

std::optional<std::string> KRXFlickrParserDelegate::largeImagePath() const {
    // The limits apply to width and height as given: 1920x1080 passes, while 1080x1920 and
    // 1600x1200 are too high and fall to Large.
    auto original = _sizes.find("Original");
    if (original != _sizes.end() && integer(original->second["width"].stringValue()) <= 1920 &&
        integer(original->second["height"].stringValue()) <= 1080)
        return original->second["source"].stringValue();
    if (auto large = sourceOfSize("Large")) return large;
    return sourceOfSize("Medium");
}

std::optional<std::string> KRXFlickrParserDelegate::imagePathForSizeCrop(pf::Size size, bool) const {
    double target = std::max(size.width, size.height);
    std::optional<std::string> path = sourceOfSize("Thumbnail");
    // Each step overrides the one before. 300 takes Medium; 800 takes Large but keeps Medium when
    // Large is not listed; 2000 asks largeImagePath(), whose answer replaces the earlier one even
    // when it is none.
    if (target > 100) path = sourceOfSize("Medium");
    if (target > 500)
        if (auto large = sourceOfSize("Large")) path = large;
    if (target > 1024) path = largeImagePath();
    // Past this point _sizes has entries, so the loop sets largest at least once and the return
    // below never follows a null pointer.
    if (path || _sizes.empty()) return path;

    // The usual size is missing: the smallest listed one that covers the target, else the largest.
    const pf::Value* covering = nullptr;
    const pf::Value* largest = nullptr;
    for (const auto& [label, entry] : _sizes) {
        int64_t side = longerSide(entry);
        // With only a Small of 240 and an Original of 3000 listed, a target of 300 gives the
        // Original, and so does 4000, which nothing covers. On a tie the first label in map order
        // stays.
        if (side >= target && (!covering || side < longerSide(*covering))) covering = &entry;
        if (!largest || side > longerSide(*largest)) largest = &entry;
    }
    return (covering ? covering : largest)->objectForKey("source").stringValue();
}
