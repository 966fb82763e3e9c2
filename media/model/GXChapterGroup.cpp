/*
 * Turns a feed element or a dictionary into a group of event chapters. Each constructor reads its
 * source into plain Event records, which then share one path that sorts them, fills in missing
 * ends and makes the chapters. Only the refresh URL changes after construction, so it alone is
 * guarded by a lock.
 */
#include "media/model/GXChapterGroup.h"

#include "media/model/GXEventChapter.h"
#include "media/model/KRXFeedEventElementInterface.h"
#include "media/model/KRXFeedEventGroupElementInterface.h"
#include "platform/base/UUID.h"

#include <algorithm>

namespace {

// One event, whichever form it came in.
struct Event {
    // Not optional: both readers drop an event without a start before making a record, which lets
    // the sort compare starts directly.
    pf::Date start;
    std::optional<pf::Date> end;
    std::optional<std::string> title, description, artworkURL;
};

// A value of another kind counts as absent and is not converted to text.
std::optional<std::string> stringFor(const pf::Value& value) {
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

std::optional<pf::Date> dateFor(const pf::Value& value) {
    if (!value.isDate()) return std::nullopt;
    return value.dateValue();
}

// Events without a start make no chapter, so they are left out before the others are ordered and
// cannot become the end of their neighbour.
std::optional<std::vector<pf::Ref<GXEventChapter>>> chaptersFromEvents(std::vector<Event> events) {
    // Stable, so events with equal starts keep the order the feed gave them.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.start < b.start; });
    // The chapters of one build share an identifier prefix that no other build uses.
    const std::string assetID = pf::UUID::random().UUIDString();
    std::vector<pf::Ref<GXEventChapter>> chapters;
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& event = events[i];
        std::optional<pf::Date> end = event.end;
        // An event without an end lasts until the next one starts: with starts at 20:00 and 20:30
        // and no ends, the first chapter ends at 20:30 and the last stays open. This depends on
        // the sort above. An explicit end is kept even if it overlaps the next event.
        if (!end && i + 1 < events.size()) end = events[i + 1].start;
        pf::Ref<GXEventChapter> chapter =
            GXEventChapter::chapterWithAssetIDStartDateEndDate(assetID, event.start, end);
        chapter->setName(event.title);
        chapter->setDescription(event.description);
        chapter->setArtworkURL(event.artworkURL);
        chapters.push_back(std::move(chapter));
    }
    // An empty result becomes nullopt, which chapterCount() reports as 0.
    if (chapters.empty()) return std::nullopt;
    return chapters;
}

std::vector<Event> eventsFromDictionary(const pf::Value& dictionary) {
    std::vector<Event> events;
    for (const pf::Value& item : dictionary["events"].arrayValue()) {
        std::optional<pf::Date> start = dateFor(item["start"]);
        if (!start) continue;
        // The fields follow the declaration order of Event; everything but the start may be
        // missing.
        events.push_back({*start, dateFor(item["end"]), stringFor(item["title"]),
                          stringFor(item["description"]), stringFor(item["artwork-url"])});
    }
    return events;
}

std::vector<Event> eventsFromElement(const KRXFeedEventGroupElementInterface& group) {
    std::vector<Event> events;
    for (const auto& element : group.events()) {
        if (!element) continue;
        std::optional<pf::Date> start = element->startDate();
        if (!start) continue;
        events.push_back({*start, element->endDate(), element->title(), element->eventDescription(),
                          element->imageURL()});
    }
    return events;
}

// A flag that is YES unless the page sets it; a value of the wrong kind reads NO.
bool flagDefaultingToYes(const pf::Value& dictionary, const char* key) {
    return dictionary.containsKey(key) ? dictionary[key].boolValue() : true;
}

}  // namespace

// The document is read through the member because the parameter has already been moved from. This
// relies on _feedElement being declared before _feedDocument in the class, since members are
// initialized in declaration order.
GXChapterGroup::GXChapterGroup(pf::IRef<KRXFeedEventGroupElementInterface> feedElement)
    : _feedElement(std::move(feedElement)),
      _feedDocument(_feedElement ? _feedElement->ownerDocumentObject() : nullptr) {
    // A null element leaves the defaults: no name, no chapters, no refresh and both flags true.
    if (!_feedElement) return;
    _groupName = _feedElement->title();
    // A negative interval becomes 0, meaning no reload; cast directly, -5 would turn into
    // 4294967291.
    _refreshIntervalInSeconds = uint32_t(std::max(0, _feedElement->refreshIntervalSec()));
    _startDate = _feedElement->startDate();
    _showChapterMarkers = _feedElement->showChapterMarkers();
    _showDescriptionOnChapterSkip = _feedElement->showDescriptionOnChapterSkip();
    _chapters = chaptersFromEvents(eventsFromElement(*_feedElement));
}

GXChapterGroup::GXChapterGroup(const pf::Value& feedDictionary)
    : GXChapterGroup(stringFor(feedDictionary["title"]), feedDictionary) {}

// The name passed in is used as it is, even when null; the dictionary's "title" is not consulted
// here.
GXChapterGroup::GXChapterGroup(std::optional<std::string> groupName, const pf::Value& feedDictionary)
    : _groupName(std::move(groupName)), _feedDictionary(feedDictionary) {
    const pf::Value& interval = feedDictionary["refresh-interval-sec"];
    // A missing or non-numeric interval reads as 0, which turns reloading off.
    _refreshIntervalInSeconds = interval.isNumber() ? uint32_t(interval.intValue()) : 0;
    _startDate = dateFor(feedDictionary["event-start"]);
    _showChapterMarkers = flagDefaultingToYes(feedDictionary, "show-event-marks");
    _showDescriptionOnChapterSkip =
        flagDefaultingToYes(feedDictionary, "show-description-on-chapter-skip");
    _chapters = chaptersFromEvents(eventsFromDictionary(feedDictionary));
}

GXChapterGroup::~GXChapterGroup() = default;

// Returns a copy made under the lock, since a reference could be read while setRefreshURL()
// replaces the string.
std::optional<std::string> GXChapterGroup::refreshURL() const {
    std::lock_guard lock(_refreshURLLock);
    return _refreshURL;
}

void GXChapterGroup::setRefreshURL(std::optional<std::string> url) {
    std::lock_guard lock(_refreshURLLock);
    _refreshURL = std::move(url);
}
