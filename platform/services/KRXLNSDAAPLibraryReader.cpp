#include "platform/services/KRXLNSDAAPLibraryReader.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/URLError.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLResponse.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXDMAPReader.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLog.h"

#include <condition_variable>
#include <map>
#include <vector>

namespace {

constexpr const char* kContainerMeta =
    "dmap.itemid,dmap.itemname,dmap.itemcount,daap.baseplaylist,com.zelto.lumora.special-playlist";
constexpr int64_t kMusicPlaylistKind = 6;

pf::Ref<pf::Error> readError(const std::string& text) {
    return pf::Error::withDescription(pf::PFURLErrorDomain, pf::PFURLErrorCannotDecodeContentData, text);
}

// One GET whose body may not pass the DMAP reader's limit: its loading stops once it would, and
// it ends exactly once (answer, failure, time-out or overflow) whatever the connection does after.
class BoundedLoad final : public pf::Object, public pf::URLConnectionDelegate {
public:
    std::optional<pf::Bytes> run(const pf::URL& url, int* status, pf::Ref<pf::Error>* error) {
        pf::URLRequest request(url);
        request.setTimeoutInterval(KRXLNSDAAPLibraryReader::kRequestTimeout);
        request.setValueForHTTPHeaderField("3.12", "Client-DAAP-Version");
        auto connection = pf::make<pf::URLConnection>(request, pf::IWeak<pf::URLConnectionDelegate>(this), false);
        connection->setDelegateQueue(pf::DispatchQueue::serial("lanshare.daap"));
        connection->start();
        std::unique_lock lock(_lock);
        // The connection's own time-out ends a load that stalls; this wait is the backstop.
        bool ended = _ended.wait_for(lock, std::chrono::duration<double>(KRXLNSDAAPLibraryReader::kRequestTimeout + 5),
                                     [this] { return _done; });
        if (!ended) {
            _done = true;
            _error = pf::Error::errorWithDomainCodeUserInfo(pf::PFURLErrorDomain, pf::PFURLErrorTimedOut);
        }
        lock.unlock();
        if (!ended || _overflow) connection->cancel();
        std::lock_guard guard(_lock);
        *status = _status;
        if (_error) {
            *error = _error;
            return std::nullopt;
        }
        return std::move(_body);
    }

    void connectionDidReceiveResponse(pf::URLConnection&, const pf::Ref<pf::URLResponse>& response) override {
        std::lock_guard guard(_lock);
        if (auto* http = dynamic_cast<pf::HTTPURLResponse*>(response.get())) _status = http->statusCode();
    }
    void connectionDidReceiveData(pf::URLConnection& connection, const pf::Bytes& data) override {
        std::lock_guard guard(_lock);
        if (_done) return;
        if (data.size() > KRXDMAPReader::kMaxBodyBytes - _body.size()) {
            _overflow = true;
            finish(readError("the reply is too large"));
            return;
        }
        _body.insert(_body.end(), data.begin(), data.end());
    }
    void connectionDidFailWithError(pf::URLConnection&, const pf::Ref<pf::Error>& error) override {
        std::lock_guard guard(_lock);
        finish(error);
    }
    void connectionDidFinishLoading(pf::URLConnection&) override {
        std::lock_guard guard(_lock);
        finish(nullptr);
    }

private:
    ~BoundedLoad() override = default;
    void finish(pf::Ref<pf::Error> error) {
        if (_done) return;
        _done = true;
        _error = std::move(error);
        _ended.notify_all();
    }

    std::mutex _lock;
    std::condition_variable _ended;
    bool _done = false, _overflow = false;
    int _status = 0;
    pf::Bytes _body;
    pf::Ref<pf::Error> _error;
};

pf::Ref<KRXDataType> typeForMediaKind(uint64_t kind) {
    switch (kind) {
    case 0x2: return kKRXDataTypeMovie;
    case 0x4: return kKRXDataTypePodcast;
    case 0x40: return kKRXDataTypeTVShow;
    case 0x400: return kKRXDataTypeHomeVideo;
    case 0x8002: return kKRXDataTypeMovieRental;
    case 0x8040: return kKRXDataTypeTVShowRental;
    case 0x200000: return kKRXDataTypeLumoraU;
    default: return kKRXDataTypeSong;
    }
}

const KRXDMAPReader::Element* listing(const KRXDMAPReader& reader, const char* code) {
    const auto* top = reader.element(code);
    return top ? top->child("mlcl") : nullptr;
}

pf::Value itemProperties(const KRXDMAPReader::Element& item) {
    pf::Value properties = pf::Value::dictionary({{kKRXDataPropertyID, item.integerOf("miid")}});
    struct Field {
        const char* code;
        const char* property;
    };
    for (const Field& text : {Field{"minm", kKRXDataPropertyName}, Field{"asar", kKRXDataPropertyArtistName},
                              Field{"asal", kKRXDataPropertyCollectionName}, Field{"asgn", kKRXDataPropertyGenre},
                              Field{"aeSN", kKRXDataPropertyShowName}, Field{"asdt", kKRXDataPropertyDescription},
                              Field{"aslc", kKRXDataPropertyLongDescription},
                              Field{"aeCR", kKRXDataPropertyExtendedContentRating}}) {
        if (auto value = item.stringOf(text.code)) properties.setObjectForKey(pf::Value(*value), text.property);
    }
    // Numbers written only when they are set; a missing one stays absent.
    for (const Field& number : {Field{"astn", kKRXDataPropertyTrackNumber}, Field{"aeES", kKRXDataPropertyEpisodeNumber},
                                Field{"aeSU", kKRXDataPropertySeasonNumber}, Field{"aspc", kKRXDataPropertyUserPlayCount},
                                Field{"ascr", kKRXDataPropertyContentRating}, Field{"aeHD", kKRXDataPropertyIsHD},
                                Field{"aeRD", kKRXDataPropertyRentalDurationSeconds},
                                Field{"aeRd", kKRXDataPropertyRentalPlaybackDurationSeconds}}) {
        if (const auto* field = item.child(number.code); field && field->unsignedValue())
            properties.setObjectForKey(pf::Value(int64_t(*field->unsignedValue())), number.property);
    }
    if (const auto* played = item.child("ashp"); played && played->unsignedValue())
        properties.setObjectForKey(pf::Value(*played->unsignedValue() != 0), kKRXDataPropertyHasBeenPlayed);
    if (const auto* album = item.child("asai"); album && album->unsignedValue())
        properties.setObjectForKey(pf::Value(int64_t(*album->unsignedValue())), kKRXDataPropertyAlbumIDForItem);
    // Times in milliseconds on the wire, seconds in the library.
    if (item.child("astm")) properties.setObjectForKey(pf::Value(double(item.integerOf("astm")) / 1000), kKRXDataPropertyDuration);
    if (const auto* bookmark = item.child("asbo"); bookmark && bookmark->unsignedValue())
        properties.setObjectForKey(pf::Value(double(*bookmark->unsignedValue()) / 1000), kKRXDataPropertyBookmarkTime);
    // Dates in seconds since 1970; zero is none.
    for (const Field& date : {Field{"asda", kKRXDataPropertyDateAdded}, Field{"asdr", kKRXDataPropertyDateReleased},
                              Field{"aeRS", kKRXDataPropertyRentalStartDate},
                              Field{"aeRs", kKRXDataPropertyRentalPlaybackStartDate}}) {
        if (const auto* field = item.child(date.code); field && field->unsignedValue() && *field->unsignedValue())
            properties.setObjectForKey(pf::Value(pf::Date::dateWithTimeIntervalSince1970(double(*field->unsignedValue()))),
                                       date.property);
    }
    // The extended kind carries what the one-byte kind cannot (the rentals' kinds).
    const auto* kind = item.child("aeMk");
    if (!kind || !kind->unsignedValue() || !*kind->unsignedValue()) kind = item.child("aeMK");
    properties.setObjectForKey(pf::Value(typeForMediaKind(kind && kind->unsignedValue() ? *kind->unsignedValue() : 1)),
                               kKRXDataPropertyMediaType);
    return properties;
}

}  // namespace

KRXLNSDAAPLibraryReader::KRXLNSDAAPLibraryReader(std::string host, uint16_t port)
    : _host(std::move(host)), _port(port) {}

KRXLNSDAAPLibraryReader::~KRXLNSDAAPLibraryReader() = default;

std::string KRXLNSDAAPLibraryReader::sessionQuery() const {
    std::lock_guard guard(_lock);
    return _session ? "session-id=" + std::to_string(*_session) : std::string();
}

std::optional<pf::Bytes> KRXLNSDAAPLibraryReader::load(const std::string& path, const std::string& query, int* status,
                                                       pf::Ref<pf::Error>* error) const {
    // A bracketed literal keeps an IPv6 host whole.
    const std::string host = _host.find(':') != std::string::npos ? "[" + _host + "]" : _host;
    pf::URL url = pf::URL::URLWithString("http://" + host + ":" + std::to_string(_port) + path +
                                         (query.empty() ? "" : "?" + query));
    if (!url) {
        *error = readError("no address for the library");
        return std::nullopt;
    }
    return pf::make<BoundedLoad>()->run(url, status, error);
}

pf::Ref<KRXDMAPReader> KRXLNSDAAPLibraryReader::fetch(const std::string& path, const std::string& query,
                                                      const char* code, pf::Ref<pf::Error>* error) {
    int status = 0;
    auto body = load(path, query, &status, error);
    if (!body || status != 200) {
        _KRXLog(3, kKRXSystemLog, "Lanshare library %@%@: status %ld, %@", _host, path, long(status), *error);
        if (!*error) *error = pf::Error::errorWithDomainCodeUserInfo(pf::PFURLErrorDomain, pf::PFURLErrorBadServerResponse);
        return nullptr;
    }
    std::string reason;
    auto reader = KRXDMAPReader::readerWithData(std::move(*body), &reason);
    if (!reader || !reader->element(code)) {
        _KRXLog(3, kKRXSystemLog, "Lanshare library %@%@: unreadable reply (%@)", _host, path,
                reason.empty() ? std::string("no '") + code + "'" : reason);
        *error = readError(reason.empty() ? "unexpected reply" : reason);
        return nullptr;
    }
    return reader;
}

pf::Ref<KRXDataLibrary> KRXLNSDAAPLibraryReader::readLibrarySynchronously(pf::Ref<pf::Error>* error) {
    pf::Ref<pf::Error> failure;
    auto fail = [&]() -> pf::Ref<KRXDataLibrary> {
        if (error) *error = failure;
        return nullptr;
    };
    if (!fetch("/server-info", "", "msrv", &failure)) return fail();
    auto login = fetch("/login", "", "mlog", &failure);
    if (!login) return fail();
    {
        std::lock_guard guard(_lock);
        _session = login->element("mlog")->integerOf("mlid");
    }
    const std::string session = sessionQuery();
    auto databases = fetch("/databases", session, "avdb", &failure);
    if (!databases) return fail();
    const auto* list = listing(*databases, "avdb");
    const auto* first = list && !list->children.empty() ? &list->children.front() : nullptr;
    if (!first) {
        failure = readError("the share lists no database");
        return fail();
    }
    const std::string database = "/databases/" + std::to_string(first->integerOf("miid"));

    auto items = fetch(database + "/items", session + "&type=music&meta=" + kItemMeta, "adbs", &failure);
    if (!items) return fail();
    auto library = pf::make<KRXDataLibrary>();
    std::vector<int64_t> songs;
    if (const auto* found = listing(*items, "adbs")) {
        for (const auto& item : found->children) {
            if (item.code != "mlit") continue;
            pf::Value properties = itemProperties(item);
            const bool song = properties[kKRXDataPropertyMediaType] == pf::Value(kKRXDataTypeSong);
            const int64_t id = library->addItem(std::move(properties));
            if (song) songs.push_back(id);
        }
    }

    auto containers = fetch(database + "/containers", session + "&meta=" + kContainerMeta, "aply", &failure);
    if (!containers) return fail();
    struct Container {
        int64_t id;
        pf::Value properties;
        bool base;
    };
    std::vector<Container> found;
    bool hasMusicPlaylist = false;
    if (const auto* list = listing(*containers, "aply")) {
        for (const auto& container : list->children) {
            if (container.code != "mlit") continue;
            pf::Value properties = pf::Value::dictionary({{kKRXDataPropertyName, container.stringOf("minm").value_or("")}});
            if (container.child("aePS")) {
                properties.setObjectForKey(pf::Value(container.integerOf("aePS")), kKRXDataPropertyPlaylistKind);
                hasMusicPlaylist |= container.integerOf("aePS") == kMusicPlaylistKind;
            }
            found.push_back({container.integerOf("miid"), std::move(properties), container.integerOf("abpl") != 0});
        }
    }
    for (auto& container : found) {
        if (container.base) {
            // The base playlist holds the whole share; without a music playlist it stands for one.
            if (hasMusicPlaylist) continue;
            container.properties.setObjectForKey(pf::Value(kMusicPlaylistKind), kKRXDataPropertyPlaylistKind);
            (void)library->addPlaylist(std::move(container.properties), songs);
            continue;
        }
        auto members = fetch(database + "/containers/" + std::to_string(container.id) + "/items",
                             session + "&meta=dmap.itemid", "apso", &failure);
        if (!members) return fail();
        std::vector<int64_t> ids;
        if (const auto* list = listing(*members, "apso"))
            for (const auto& member : list->children)
                if (member.code == "mlit") ids.push_back(member.integerOf("miid"));
        (void)library->addPlaylist(std::move(container.properties), std::move(ids));
    }
    return library;
}

void KRXLNSDAAPLibraryReader::readLibrary(pf::Ref<pf::DispatchQueue> queue, Completion completion) {
    pf::Ref<KRXLNSDAAPLibraryReader> protectedThis(this);
    pf::DispatchQueue::global()->async([protectedThis, queue, completion = std::move(completion)] {
        pf::Ref<pf::Error> error;
        auto library = protectedThis->readLibrarySynchronously(&error);
        queue->async([completion, library, error] { completion(library, error); });
    });
}

void KRXLNSDAAPLibraryReader::logout() {
    const std::string session = sessionQuery();
    if (session.empty()) return;
    {
        std::lock_guard guard(_lock);
        _session.reset();
    }
    pf::Ref<KRXLNSDAAPLibraryReader> protectedThis(this);
    pf::DispatchQueue::global()->async([protectedThis, session] {
        pf::Ref<pf::Error> ignored;
        int status = 0;
        (void)protectedThis->load("/logout", session, &status, &ignored);
    });
}
