/*
 * Searches a music library as the user types, querying it for the first character and narrowing
 * those answers in memory for longer terms. A pass sends one query each for artists, albums,
 * playlists and songs. Their answers wait in a table until they can be released in display order,
 * are cached under the first character, and are then posted or filtered for the full term by a
 * task. Filtered groups return through a task notification, are wrapped again as titled providers
 * and posted. The cache, the in-flight table and the in-progress flag tie these steps together, so
 * a new pass resets all three before its first query goes out.
 */
#include "music/MusicSearchAgent.h"

#include "music/MusicControlFactory.h"
#include "music/MusicController.h"
#include "music/MusicPlayersInterface.h"
#include "music/PlayHandler.h"
#include "platform/base/Strings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "ui/core/foundation/GXAsyncTask.h"
#include "ui/core/foundation/GXAsyncTaskContext.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXDividerProvider.h"
#include "ui/lists/GXMediaObjectProvider.h"
#include "ui/lists/GXNullProvider.h"
#include "ui/widgets/KRXSearchController.h"

#include <algorithm>

namespace {

constexpr int kQueryPriority = 1;
// Keys of the plain dictionaries that carry a group to the filtering task and back.
// groupsOfResults and filterGroupsForSearchTerm write them, and _searchFilteringComplete reads
// them.
constexpr const char* kGroupNameKey = "name";
constexpr const char* kGroupObjectsKey = "objects";
constexpr const char* kSearchBehavior = "search";

// This table and kGroupTitles are both indexed by Group, so an entry has to keep the same position
// in both and in the enum.
const char* const kProviderNames[] = {MusicSearchAgent::kArtistsProviderName, MusicSearchAgent::kAlbumsProviderName,
                                      MusicSearchAgent::kPlaylistsProviderName, MusicSearchAgent::kSongsProviderName};
const char* const kGroupTitles[] = {"MusicArtistsMenuItem", "MusicAlbumsMenuItem", "MusicPlaylistsMenuItem",
                                    "MusicSongsMenuItem"};

// The group of a provider name; kGroupCount for names the agent does not make.
int groupNamed(const std::string& name) {
    // The literal 4 has to agree with the length of the tables and with kGroupCount, because
    // callers test the result against kGroupCount.
    for (int group = 0; group < 4; ++group)
        if (name == kProviderNames[group]) return group;
    return 4;
}

// A group that finished without results, in the in-flight table and in cached result lists.
const pf::Value& nullMarker() {
    static const pf::Value marker{pf::Ref<pf::Object>(GXNullProvider::sharedInstance())};
    return marker;
}
// Compares identity with the one shared null provider. The marker keeps "answered with nothing"
// apart from "not answered yet", which is a missing key in the in-flight table.
bool isNullMarker(const pf::Value& entry) { return entry.objectValue().get() == nullMarker().objectValue().get(); }

// Lower case for matching, into a buffer kept between names: plain ASCII by hand, anything else
// through the locale-free rules.
void foldForSearch(const std::string& text, std::string& out) {
    // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 character would be
    // negative there and pass as below 0x80.
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; });
    if (!ascii) {
        out = pf::lowercase(text);
        return;
    }
    out.assign(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

// Counts what the user sees as characters: an "e" followed by a combining accent is one entry, so
// such a term still counts as a one-character search.
std::vector<std::string> characters(const std::string& term) { return pf::composedCharacterSequences(term); }

// The music context menu on a search result, as the player layer offers it: the same menu as
// the library's rows have, for a song as for an artist, album or playlist, but without the
// speakers entry, which the menu of a search result leaves off.
class ContextMenuUtility final : public KRXSearchContextMenuUtility {
public:
    pf::IRef<GXProvider> contextMenuProviderForObject(const pf::Value& object, Selection selection) override {
        auto* players = MusicPlayersInterface::shared();
        pf::Ref<KRXDataObject> item = object.objectValueAs<KRXDataObject>();
        // Null means no menu: either no player layer is installed or the result is not a library
        // object.
        if (!players || !item) return nullptr;
        // The selection receives a bare pointer taken from the sender, so it should take its own
        // reference if it needs the object after the call.
        return players->contextMenuProviderForItem(item, false, [selection = std::move(selection)](const pf::Value& sender) {
            if (selection) selection(sender.objectValue().get());
        });
    }
    void handleSelectionForObjectSenderContext(const pf::Value& object, pf::Object* sender,
                                               const pf::Value& context) override {
        auto* players = MusicPlayersInterface::shared();
        if (auto item = object.objectValueAs<KRXDataObject>(); players && item)
            players->handleContextMenuSelection(item, pf::Value(pf::Ref<pf::Object>(sender)), context);
    }
};

// Contains is wider than the final match: for "a" it also lets "Banana" through, which
// filterDataForSearchTerm drops later because no word in it starts with "a".
pf::Ref<KRXDataQueryFilter> nameFilter(const std::string& initial) {
    return KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyName, kKRXDataQueryFilterOpContains,
                                                         pf::Value(initial));
}

// Shared by the artist, album and song queries, so that all three are limited to song media in the
// same way. The playlist query does not use it.
void addMediaFilter(KRXDataQuery& query) {
    query.addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyMediaType, kKRXDataQueryFilterOpEqual, pf::Value(kKRXDataTypeSong)));
    MusicController::addLumoraLPFilterToQuery(&query);
}

}  // namespace

const std::vector<std::string>& MusicSearchAgent::defaultProviderPriorityOrder() {
    static const std::vector<std::string> order(std::begin(kProviderNames), std::end(kProviderNames));
    return order;
}

pf::Ref<MusicSearchAgent> MusicSearchAgent::searchAgent(pf::Ref<KRXDataClient> dataClient, uint32_t clientType) {
    return pf::make<MusicSearchAgent>(std::move(dataClient), clientType);
}

MusicSearchAgent::MusicSearchAgent(pf::Ref<KRXDataClient> dataClient, uint32_t clientType)
    : _dataClient(std::move(dataClient)), _clientType(clientType),
      _taskContext(pf::make<GXAsyncTaskContext>(1, kTaskContextName)),
      _fullProviderPriorityOrder(defaultProviderPriorityOrder()) {}

// Observers go first, so that cancelling a task cannot bring a completion notification into an
// agent being destroyed. Query completions need no such care, as they hold only a weak reference.
MusicSearchAgent::~MusicSearchAgent() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    for (auto& query : _groupQueries)
        if (query) query->cancelProcessing();
    for (auto& [key, task] : _tasks) task.first->cancel();
}

pf::Ref<GXController> MusicSearchAgent::searchControllerForClient(const pf::Ref<KRXDataClient>& client,
                                                                  uint32_t clientType) {
    auto screen = KRXSearchController::initWithSearchAgent(searchAgent(client, clientType));
    screen->setHeaderTitle(GXLocalizedString("SearchScreenTitle"));
    std::optional<std::string> history = MusicController::textEntryHistoryClientForClientType(clientType);
    screen->setTextEntryHistoryClientTextEntryBehavior(history, std::string(kSearchBehavior));
    std::vector<std::string> clients;
    // Without a history client for this library type the list stays empty, and the display call is
    // still made with it.
    if (history) clients.push_back(*history);
    screen->displayTextEntryHistoryForClientsTextEntryBehaviors(clients, {kSearchBehavior});
    return screen;
}

// One utility serves all agents. It can be shared because it keeps no state: the object concerned
// comes in with each call. The caller does not own it.
KRXSearchContextMenuUtility* MusicSearchAgent::contextMenuUtility() const {
    static ContextMenuUtility utility;
    return &utility;
}

// Starting another result drops a play request that has not begun yet, so that two quick presses
// do not both start. False means that no handler could be made or that it declined to play.
bool MusicSearchAgent::handlePlayForObject(const pf::Value& object) {
    if (_playHandler) _playHandler->cancelPlayIfNotStarted();
    _playHandler = PlayHandler::initWithObject(object);
    return _playHandler && _playHandler->play();
}

// Searching.

void MusicSearchAgent::searchIgnoringCache(const std::string& term, bool ignoringCache) {
    // Works on whole characters, and an empty term leaves the current search and its results as
    // they are.
    std::vector<std::string> chars = characters(term);
    if (chars.empty()) return;
    // Set before the cache lookup, so a one-character term that misses or skips the cache finds
    // itself equal below, and _search then queries the library again.
    if (chars.size() == 1) _initialSearchTerm = term;
    _searchTerm = term;
    // Ignoring the cache skips only the lookup of this very term; a longer term is still narrowed
    // from cached lists.
    if (!ignoringCache) {
        pf::Value cached = cachedResultsForSearchTerm(term);
        if (!cached.isNull()) {
            // A hit may be partial. Going from "ab" back to "a" while songs are still out shows
            // the groups cached so far as incomplete, and the later ones are posted as they
            // arrive.
            _postSearchResults(cached, term, !_dataClientSearchInProgress);
            return;
        }
    }
    // After "a", typing "ab" stays with the answers for "a". Pasting "bc" instead changes the
    // first character to "b" and needs a new pass.
    if (_initialSearchTerm == chars.front()) {
        _search();
        return;
    }
    _initialSearchTerm = chars.front();
    _dataClientSearch();
}

void MusicSearchAgent::_search() {
    if (characters(_searchTerm).size() == 1) {
        _dataClientSearch();
        return;
    }
    // Without the first character's results the pass under way narrows them when its groups come.
    if (!cachedResultsForSearchTerm(_initialSearchTerm).isNull()) _startSearchTask();
}

void MusicSearchAgent::_dataClientSearch() {
    // Cached lists belong to the previous pass and its first character, and would otherwise be
    // served or narrowed as if they were current.
    purgeCache();
    _inFlightQueryResultsByProviderName.clear();
    // The screen's order first, then the other groups in their usual order.
    std::vector<std::string> order;
    // Unknown names and repeats are dropped. An order of songs, songs, "x" becomes songs, artists,
    // albums, playlists, so each group appears exactly once, which the completion count relies on.
    for (const std::string& name : providerPriorityOrder())
        if (groupNamed(name) < kGroupCount && std::find(order.begin(), order.end(), name) == order.end())
            order.push_back(name);
    for (const std::string& name : defaultProviderPriorityOrder())
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    _fullProviderPriorityOrder = order;
    // Has to be set before the loop: without a data client each group completes inside
    // _submitGroupQuery, and the last of them clears the flag.
    _dataClientSearchInProgress = true;
    for (const std::string& name : _fullProviderPriorityOrder) _submitGroupQuery(Group(groupNamed(name)));
}

// Asks for the first character, not the full term, so that one pass can serve each longer term
// that begins with it.
pf::Ref<KRXDataQuery> MusicSearchAgent::_newQueryForGroup(Group group) const {
    pf::Ref<KRXDataQuery> query;
    switch (group) {
    case kArtists:
        query = pf::make<KRXDataQuery>(kKRXDataQueryTypeArtists);
        query->addDataQueryFilter(nameFilter(_initialSearchTerm));
        addMediaFilter(*query);
        query->addProperty(kKRXDataPropertyName);
        query->addProperty(kKRXDataPropertyCollectionCollectionCount);
        break;
    case kAlbums:
        query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
        query->addDataQueryFilter(nameFilter(_initialSearchTerm));
        addMediaFilter(*query);
        MusicController::addPropertiesForAlbumQueryWithDetailedData(query.get(), false);
        break;
    case kPlaylists:
        query = MusicController::newPlaylistsQueryWithProperties(true);
        query->addDataQueryFilter(nameFilter(_initialSearchTerm));
        query->addProperty(kKRXDataPropertyCollectionCount);
        // The cloud library leaves its folders out itself.
        if (_clientType == MusicController::kCloudClientType)
            query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
                kKRXDataPropertyIsFolderPlaylist, kKRXDataQueryFilterOpEqual, pf::Value(int64_t(0))));
        break;
    case kSongs:
        query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
        query->addDataQueryFilter(nameFilter(_initialSearchTerm));
        addMediaFilter(*query);
        MusicController::addPropertiesForSongsQuery(query.get());
        break;
    // Leaves before the hint below is set, since there is no query to set it on.
    case kGroupCount: return nullptr;
    }
    query->setObjectForKey(pf::Value(true), kKRXCloudMediaQueryHintPrefetchName);
    return query;
}

void MusicSearchAgent::_submitGroupQuery(Group group) {
    pf::Ref<KRXDataQuery> query = _newQueryForGroup(group);
    // A new pass replaces the group's query of the last one.
    if (pf::Ref<KRXDataQuery> replaced = std::exchange(_groupQueries[group], query)) replaced->cancelProcessing();
    if (!_dataClient) {
        // Nothing can answer: the group finishes empty.
        _groupQueryComplete(group, query);
        return;
    }
    pf::Weak<MusicSearchAgent> weakThis(this);
    // The handler captures the query itself, which lets _groupQueryComplete tell this pass's
    // answer from that of a replaced query. The weak reference lets the agent go away while the
    // query is out.
    _dataClient->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kQueryPriority, pf::DispatchQueue::main(), [weakThis, group, query] {
            if (auto agent = weakThis.strongRef()) agent->_groupQueryComplete(group, query);
        });
}

void MusicSearchAgent::_groupQueryComplete(Group group, const pf::Ref<KRXDataQuery>& query) {
    // A query that a later pass replaced was cancelled: its answer belongs to no pass.
    if (_groupQueries[group] != query) return;
    // Posting results can run code that releases the agent, so it is held until the method ends.
    pf::Ref<MusicSearchAgent> protectedThis(this);
    _groupQueries[group] = nullptr;
    // A failed query counts as an empty group. It still has to be recorded, because a group that
    // never finishes would hold back those after it in the order.
    pf::Value results = query->status() == kKRXDataQueryStatusFinished ? query->results() : pf::Value::array();
    if (group == kPlaylists && (_clientType & MusicController::kSharedLibraryClientBit) &&
        !query->objectForKey(kFoldersFilteredKey).boolValue()) {
        // A shared library lists its folders among the playlists; they hold no songs to play.
        pf::Value::Array playlists;
        for (const pf::Value& result : results.arrayValue()) {
            auto playlist = result.objectValueAs<KRXDataObject>();
            if (playlist && playlist->valueForProperty(kKRXDataPropertyIsFolderPlaylist).intValue() == 0)
                playlists.push_back(result);
        }
        results = pf::Value(std::move(playlists));
        query->setResults(results);
        // The trimmed list is stored back in the query, and this mark keeps the folder check from
        // running on it again.
        query->setObjectForKey(pf::Value(true), kFoldersFilteredKey);
    }
    // Filters even a one-character search, because the query matched the character anywhere in a
    // name, and puts names that start with it first.
    pf::Value matching = filterDataForSearchTerm(results, _initialSearchTerm);
    _providerNamedCompletedWithResults(kProviderNames[group],
                                       matching.count() ? _providerForSearchResults(matching, kProviderNames[group])
                                                        : pf::Value());
}

void MusicSearchAgent::_providerNamedCompletedWithResults(const std::string& name, pf::Value provider) {
    _inFlightQueryResultsByProviderName[name] = provider.isNull() ? nullMarker() : provider;
    // Groups are shown in order: one that came early waits for those before it.
    pf::Value::Array finished;
    // Stops at the first group still missing. With the usual order, if artists and songs have
    // answered but albums have not, only artists are released; songs follow once albums and
    // playlists are in.
    for (const std::string& next : _fullProviderPriorityOrder) {
        auto entry = _inFlightQueryResultsByProviderName.find(next);
        if (entry == _inFlightQueryResultsByProviderName.end()) break;
        finished.push_back(entry->second);
    }
    if (finished.size() == _fullProviderPriorityOrder.size()) _dataClientSearchInProgress = false;
    // Nothing new to show while the first group of the order is still out.
    if (finished.empty()) return;
    pf::Value results(std::move(finished));
    // Each completion overwrites the entry with a longer list, so while the pass runs, the entry
    // for the first character holds the groups released so far.
    cacheResultsForSearchTerm(results, _initialSearchTerm);
    if (_initialSearchTerm == _searchTerm) _postSearchResults(results, _searchTerm, !_dataClientSearchInProgress);
    else _startSearchTask();
}

// Narrowing in memory.

pf::Value MusicSearchAgent::filterDataForSearchTerm(const pf::Value& objects, const std::string& term) {
    static const std::string nameProperty(kKRXDataPropertyName);
    pf::Value::Array starting, wordStarting;
    // The term is folded once, each name once: this runs over whole cached groups.
    std::string folded, name;
    foldForSearch(term, folded);
    // Only a space starts a new word. For "the", "The Wall" matches at the start and "Over the
    // Hill" at a word, while "Bathe" and "Semi-the" do not match.
    const std::string wordStart = " " + folded;
    for (const pf::Value& object : objects.arrayValue()) {
        pf::Ref<pf::Object> held = object.objectValue();
        auto* data = dynamic_cast<const KRXDataObject*>(held.get());
        pf::Value value = data ? data->valueForProperty(nameProperty) : pf::Value();
        if (value.isString()) foldForSearch(value.stringValue(), name);
        else name.clear();
        if (name.starts_with(folded)) starting.push_back(object);
        else if (name.find(wordStart) != std::string::npos) wordStarting.push_back(object);
    }
    // Names that start with the term come before those where a later word does; within each part
    // the incoming order is kept.
    starting.insert(starting.end(), wordStarting.begin(), wordStarting.end());
    return pf::Value(std::move(starting));
}

// Undoes _providerForSearchResults: looks through the divider to the media provider and takes its
// name and objects. Entries of another shape, or without a name, are left out.
pf::Value MusicSearchAgent::groupsOfResults(const pf::Value& results) {
    pf::Value::Array groups;
    for (const pf::Value& entry : results.arrayValue()) {
        if (isNullMarker(entry)) continue;
        auto divider = entry.objectValueAs<GXDividerProvider>();
        auto* inner = divider ? dynamic_cast<GXMediaObjectProvider*>(divider->provider().get()) : nullptr;
        if (!inner || !inner->name()) continue;
        groups.push_back(pf::Value::dictionary({{kGroupNameKey, *inner->name()}, {kGroupObjectsKey, inner->mediaObjects()}}));
    }
    return pf::Value(std::move(groups));
}

pf::Value MusicSearchAgent::filterGroupsForSearchTerm(const pf::Value& groups, const std::string& term) {
    pf::Value::Array narrowed;
    for (const pf::Value& group : groups.arrayValue()) {
        if (!group[kGroupNameKey].isString() || groupNamed(group[kGroupNameKey].stringValue()) >= kGroupCount) continue;
        pf::Value objects = filterDataForSearchTerm(group[kGroupObjectsKey], term);
        // A group left empty is dropped, not marked, so narrowed lists contain no null markers.
        // The remaining groups keep their order.
        if (objects.count() == 0) continue;
        narrowed.push_back(pf::Value::dictionary({{kGroupNameKey, group[kGroupNameKey]}, {kGroupObjectsKey, objects}}));
    }
    return pf::Value(std::move(narrowed));
}

void MusicSearchAgent::_startSearchTask() {
    const std::string term = _searchTerm;
    std::vector<std::string> chars = characters(term);
    pf::Value source;
    // A shorter term's results are the narrowest start, once the pass they came from had ended.
    if (chars.size() > 1 && !_dataClientSearchInProgress) {
        // For "abc" this looks up "ab". Nothing is lost by starting there, since a name or word
        // starting with "abc" also starts with "ab".
        chars.pop_back();
        source = cachedResultsForSearchTerm(pf::join(chars, ""));
    }
    // Falls back to the first character's list, which is also the one that grows while a pass is
    // under way.
    if (source.isNull() || source.count() == 0) source = cachedResultsForSearchTerm(_initialSearchTerm);
    // The worker gets plain copies of the lists, never the providers the screen shows.
    pf::Value groups = groupsOfResults(source);
    // The work uses a static function and a copied term and does not capture the agent, so it
    // neither reads state that changes as the user types nor keeps the agent alive.
    auto task = GXAsyncTask::taskWithSelectorOnTargetWithObjectWithContext(
        "_filterExistingResultsForSearchTerm:", nullptr,
        [term](const pf::Value& object) { return filterGroupsForSearchTerm(object, term); }, groups, _taskContext);
    // Completeness is recorded now, not when the task ends: the pass may finish in between, yet
    // this task's input would still lack the later groups.
    _tasks[task.get()] = {task, Filtering{term, !_dataClientSearchInProgress}};
    // Registered before the task runs, so that even an immediate completion is seen.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &MusicSearchAgent::_searchFilteringComplete, GXTaskCompleteNotification, task.get());
    task->run();
}

void MusicSearchAgent::_searchFilteringComplete(pf::Notification* notification) {
    auto found = _tasks.find(static_cast<const GXAsyncTask*>(notification->object()));
    if (found == _tasks.end()) return;
    pf::Ref<MusicSearchAgent> protectedThis(this);
    // Copied out before the erase, so the task stays alive and its pointer can still name the
    // observer to remove.
    auto [task, filtering] = found->second;
    _tasks.erase(found);
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXTaskCompleteNotification, task.get());
    pf::Value::Array providers;
    for (const pf::Value& group : notification->userInfo()[GXTaskResultKey].arrayValue())
        providers.push_back(_providerForSearchResults(group[kGroupObjectsKey], group[kGroupNameKey].stringValue()));
    pf::Value results(std::move(providers));
    // Results narrowed from a pass still under way lack its later groups: they are not kept.
    if (filtering.complete) cacheResultsForSearchTerm(results, filtering.term);
    // Complete only when narrowed from a finished pass: a later group's narrowing is still to come.
    if (filtering.term == _searchTerm) _postSearchResults(results, filtering.term, filtering.complete);
}

// Results.

pf::Value MusicSearchAgent::_providerForSearchResults(const pf::Value& objects, const std::string& name) const {
    int group = groupNamed(name);
    auto factory = pf::make<MusicControlFactory>(_dataClient, _clientType);
    auto inner = GXMediaObjectProvider::providerWithMediaObjectsControlFactory(
        objects, pf::IRef<GXControlFactory>(factory));
    // The name is what groupsOfResults later reads to recognise the group; without it the group
    // would drop out of any narrowing.
    inner->setName(name);
    auto divider = GXDividerProvider::providerWithProvider(pf::IRef<GXProvider>(inner));
    // The title comes from the table, and a name outside the known groups serves as its own title
    // key.
    divider->addDividerWithLabel(GXLocalizedString(group < kGroupCount ? kGroupTitles[group] : name.c_str()));
    return pf::Value(pf::Ref<pf::Object>(divider));
}

void MusicSearchAgent::_postSearchResults(const pf::Value& results, const std::string& term, bool complete) {
    std::vector<pf::IRef<GXProvider>> shown;
    for (const pf::Value& entry : results.arrayValue()) {
        if (isNullMarker(entry)) continue;
        if (auto divider = entry.objectValueAs<GXDividerProvider>()) shown.emplace_back(divider);
    }
    // Posts even when no provider is left, so the screen learns that the term has no results, or
    // none so far if the search is not complete.
    postSearchComplete(term, shown, complete);
}
