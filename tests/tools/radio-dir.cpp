// By hand: the internet-radio directory as the shell's data client lists it.
//   radio-dir --serve FOLDER [--genre NAME]
//   radio-dir --url URL [--trust CA.pem] [--genre NAME]
// With --serve it answers the directory itself on 127.0.0.1 over https with a certificate of its
// own, from FOLDER's root.xml (the genres) and stations-N.xml (the stations of menu N), as in
// standins/radiodirectory. It makes a media core with the real tuner, connects
// VQInternetRadioDataClient and prints the genres (ID, name), or with --genre the stations of
// that genre (name, playback URL, description), as the client answers its queries.

#include "mediacore/net/LMHTTPClient.h"
#include "mediacore/radiotuner/RadioDirectoryClient.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "sharing/library/VQInternetRadioDataClient.h"
#include "sharing/library/VQLumoraCoreMessageCallback.h"
#include "tests/support/LoopbackCertificate.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace {

// Returns 2 so that main can end with `return usage()`; a run that starts and then fails ends with
// 1 instead.
int usage() {
    std::fprintf(stderr, "usage: radio-dir (--serve FOLDER | --url URL [--trust CA.pem]) [--genre NAME]\n");
    return 2;
}

// A file that can't be opened gives an empty string and no error, which fixtureReply turns into a
// 404.
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The menu a request asks for: "1" the genres, else a genre's menu ID; only digits are taken, so
// no request names another file.
std::string tuningIDOf(const std::string& target) {
    // The 10 added below is the length of "tuning_id=". "/dir?tuning_id=27&x=1" gives "27"; a
    // value that starts with anything but a digit gives "", the same as no parameter.
    size_t at = target.find("tuning_id=");
    if (at == std::string::npos) return "";
    std::string id;
    for (size_t i = at + 10; i < target.size() && target[i] >= '0' && target[i] <= '9'; ++i) id += target[i];
    return id;
}

vtest::HTTPReply fixtureReply(const std::string& folder, const std::string& target) {
    std::string id = tuningIDOf(target);
    vtest::HTTPReply reply;
    // With FOLDER "f", ID "1" reads f/root.xml and ID "27" reads f/stations-27.xml. Without an ID
    // no file is read, so the empty body leads to the 404 below, as a missing or empty file does.
    reply.body = id.empty() ? "" : read(folder + "/" + (id == "1" ? std::string("root.xml") : "stations-" + id + ".xml"));
    if (reply.body.empty()) {
        reply.status = 404;
        return reply;
    }
    // The match is on the exact, case-sensitive text of the XML declaration. A file without it is
    // labelled ISO-8859-1 in the header, so its bytes aren't taken for UTF-8.
    bool utf8 = reply.body.find("encoding=\"UTF-8\"") != std::string::npos;
    reply.headers = {{"Content-Type", utf8 ? "text/xml" : "text/xml; charset=ISO-8859-1"}};
    return reply;
}

// Main run-loop passes with the media core's idle work until `done`, for at most a minute.
bool pump(AppContext* context, const std::function<bool()>& done) {
    // The limit counts passes, not time: 60000 passes of up to 0.001 s make 60 s of waiting, and
    // the idle work comes on top. `done` is tested before each pass, so a condition that already
    // holds costs nothing.
    for (int i = 0; i < 60000 && !done(); ++i) {
        LMContextIdle(context);
        pf::RunLoop::main()->runOnce(0.001);
    }
    // Asked once more so that a condition met in the very last pass still counts.
    return done();
}

// The query's results once it ended; null when it failed or never ended.
pf::Value run(AppContext* context, KRXDataClient& client, const pf::Ref<KRXDataQuery>& query) {
    // The flag is shared, not a plain local, because the handler may still run after pump gave up
    // and this function returned.
    auto ended = std::make_shared<bool>(false);
    client.submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, pf::DispatchQueue::main(),
                                                                       [ended] { *ended = true; });
    // The handler only tells that the query ended, not how, so the status decides whether there
    // are results. It is read only once the flag is set.
    if (!pump(context, [&] { return *ended; }) || query->status() != kKRXDataQueryStatusFinished) return {};
    return query->results();
}

// An absent property prints as "-", so a line keeps its number of tab-separated columns. Values
// that aren't strings print through their description.
std::string text(const KRXDataObject& object, const char* property) {
    pf::Value value = object.valueForProperty(property);
    if (value.isNull()) return "-";
    return value.isString() ? value.stringValue() : value.description();
}

}  // namespace

int main(int argc, char** argv) {
    std::string serve, url, trust, genre;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Each option takes a value, so an option in last place is a usage error whatever its
        // name.
        if (i + 1 >= argc) return usage();
        if (option == "--serve") serve = argv[++i];
        else if (option == "--url") url = argv[++i];
        else if (option == "--trust") trust = argv[++i];
        else if (option == "--genre") genre = argv[++i];
        else return usage();
    }
    // True when both are empty or both are given: exactly one source must be named.
    if (serve.empty() == url.empty()) return usage();

    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/radio-dir-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("radio-dir: a scratch folder");
        return 1;
    }
    const std::string scratch = pattern;
    std::unique_ptr<vtest::LoopbackHTTPServer> server;
    if (!serve.empty()) {
        const std::string certificate = scratch + "/cert.pem", key = scratch + "/key.pem";
        if (!vtest::makeLoopbackCertificate(certificate, key)) {
            std::fprintf(stderr, "radio-dir: openssl made no certificate\n");
            return 1;
        }
        server = std::make_unique<vtest::LoopbackHTTPServer>(
            [serve](const vtest::HTTPRequestRecord& request) { return fixtureReply(serve, request.target); },
            certificate, key);
        // From here on a served folder is handled like a remote directory. The server's own
        // certificate replaces whatever --trust named.
        url = server->url("/dir");
        trust = certificate;
    }
    // Set before the media core starts and anything connects, so that the first https request
    // already accepts this certificate.
    if (!trust.empty()) LMHTTPSetExtraTrustAnchorFile(trust);

    AppContext* context = nullptr;
    std::filesystem::create_directories(scratch + "/Media");
    LMContextParams params{};
    params.outContext = &context;
    params.preferenceApplicationID = "com.zelto.dorvane.Lumora";
    params.callback = VQLumoraCoreMessageCallback;
    params.mediaFolder = pf::URL::fileURLWithPath(scratch + "/Media");
    params.softwareVersion = "1.0";
    params.storeUserAgent = "Vimmera/1.0";
    params.deviceName = "radio-dir";
    params.deviceNameNotification = "UserDeviceName";
    // Stays 1 through every failure below; only a printed genre list or an answered stations query
    // sets it to 0.
    int status = 1;
    if (LMContextCreate(&params) != 0 || !context) {
        std::fprintf(stderr, "radio-dir: the media core did not start\n");
    } else if (RadioDirectoryUseLocation(url) != 0) {
        std::fprintf(stderr, "radio-dir: %s is no https URL of a directory\n", url.c_str());
    } else {
        pf::Ref<KRXDataClient> client = VQInternetRadioDataClient::internetRadioDataClientWithAppContext(context);
        client->connect();
        // The result can be ignored: after a timeout the status is still "connecting", which the
        // next test treats like any other failure to connect.
        pump(context, [&] { return client->status() != kKRXDataClientStatusConnecting; });
        pf::Value genres = client->status() == kKRXDataClientStatusConnected
                               ? run(context, *client, pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections))
                               : pf::Value();
        // The printed status tells the two causes apart: "connected" means the genres query
        // failed, any other value that the client didn't connect.
        if (genres.isNull()) std::fprintf(stderr, "radio-dir: no genres (client status %d)\n", client->status());
        // Empty means that no genre matched. The name must match exactly, including case, and if
        // two genres share it the later one wins.
        std::optional<pf::Value> genreID;
        for (const auto& value : genres.arrayValue()) {
            auto object = value.objectValueAs<KRXDataObject>();
            if (genre.empty()) std::printf("%s\t%s\n", text(*object, kKRXDataPropertyID).c_str(), text(*object, kKRXDataPropertyName).c_str());
            else if (object->valueForProperty(kKRXDataPropertyName).stringValue() == genre)
                genreID = object->valueForProperty(kKRXDataPropertyID);
        }
        // A list without entries is still a success; only a null result counts as failure.
        if (!genres.isNull() && genre.empty()) status = 0;
        if (!genres.isNull() && !genre.empty() && !genreID) std::fprintf(stderr, "radio-dir: no genre \"%s\"\n", genre.c_str());
        if (genreID) {
            auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
            // The genre's ID goes into the query under the ID key, which ties the items query to
            // that one genre.
            query->setObjectForKey(*genreID, kKRXDataPropertyID);
            pf::Value stations = run(context, *client, query);
            for (const auto& value : stations.arrayValue()) {
                auto object = value.objectValueAs<KRXDataObject>();
                std::printf("%s\t%s\t%s\n", text(*object, kKRXDataPropertyName).c_str(),
                            text(*object, kKRXDataPropertyMediaItemPlaybackURL).c_str(),
                            text(*object, kKRXDataPropertyDescription).c_str());
            }
            // Null is a failed query. A genre without stations prints nothing and still ends with
            // 0.
            if (stations.isNull()) std::fprintf(stderr, "radio-dir: the stations query failed\n");
            else status = 0;
        }
        // The client was made with this context, so it is disconnected and unregistered before the
        // context is cleaned up.
        client->disconnect();
        KRXDataServer::defaultServer()->unregisterDataClient(client);
        LMContextCleanup(context);
    }
    // The server goes first because its certificate and key lie in the scratch folder removed
    // next.
    server.reset();
    std::filesystem::remove_all(scratch);
    return status;
}
