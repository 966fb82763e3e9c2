// qmk-probe: the watch-list client by hand, against the store stand-in only.
//
//   qmk-probe sandbox config    starts the stand-in in a root of its own, fetches the service's
//                               configuration and prints the request, the base URL, the route
//                               keys and the expiration
//   qmk-probe sandbox route KEY NAME=VALUE...
//                               sends one request of the route KEY with those parameters and
//                               prints its request line and status
//   qmk-probe sandbox report BUNDLE CONTENT CHANNEL SECONDS
//                               reports one on-demand play of CONTENT (CHANNEL's item, SECONDS long,
//                               played to its end) and prints the requests, the report's status
//                               and protoc --decode_raw of the body the stand-in kept
//   qmk-probe topshelf FILE [HEIGHT]
//                               reads a top-shelf JSON document and prints its shelf, its items
//                               and their poster URLs at HEIGHT pixels (323 when not given)
//   qmk-probe schedule FILE DATE
//                               reads a live schedule (JSON, its "data" or the whole document) and
//                               prints the event on the air at DATE (milliseconds since 1970, or
//                               ISO 8601), the events adjacent to it and the next one

#include "UniversalQueuemark/QMDPlaybackReporter.h"
#include "UniversalQueuemark/QMKNetworkRequestOperation.h"
#include "UniversalQueuemark/QMKEvent.h"
#include "UniversalQueuemark/QMKPlaybackSummary.h"
#include "UniversalQueuemark/QMKSchedule.h"
#include "UniversalQueuemark/QMKServerConfiguration.h"
#include "UniversalQueuemark/QMKServerConfigurationResponse.h"
#include "UniversalQueuemark/QMKSupportDirectory.h"
#include "UniversalQueuemark/TVAppTopShelfData.h"
#include "UniversalQueuemark/TVAppTopShelfItem.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVURLBag.h"
#include "platform/base/Date.h"
#include "platform/base/Format.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TestRoot.h"
#include "tests/support/fakestore/FakeStore.h"

#include <unicode/uloc.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace {

// Returns the exit code for bad arguments, so that a caller can write "return usage()". The text
// goes to stderr and leaves stdout to the results.
int usage() {
    fprintf(stderr, "usage: qmk-probe sandbox config\n       qmk-probe sandbox route KEY [NAME=VALUE...]\n"
                    "       qmk-probe sandbox report BUNDLE CONTENT CHANNEL SECONDS\n"
                    "       qmk-probe topshelf FILE [HEIGHT]\n       qmk-probe schedule FILE DATE\n");
    return 2;
}

// Fetches the configuration and blocks on a condition variable instead of turning the main run
// loop as route and report do. The handler must therefore run inside the call or on another
// thread; one queued to the main thread would never run and the wait has no time limit. Waiting
// also keeps alive the locals that the handler captures by reference.
int config(vtest::FakeStore& store) {
    auto configuration = QMKServerConfiguration::makeForTesting(QMKSupportDirectoryPath());
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    pf::Ref<QMKServerConfigurationResponse> response;
    configuration->fetchConfiguration([&](pf::Ref<QMKServerConfigurationResponse> fetched) {
        std::lock_guard lock(mutex);
        response = fetched;
        finished = true;
        // Notifying while the lock is held matters: the waiter cannot return and destroy the
        // condition variable before this call is over.
        done.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        // The predicate covers a handler that finished before the wait began, as well as wake-ups
        // without a cause.
        done.wait(lock, [&] { return finished; });
    }
    // The requests are printed before the response is looked at, so a failed fetch still shows
    // what was asked for.
    for (const auto& request : store.requestsTo("/uts-")) printf("%s %s\n", request.method.c_str(), request.path.c_str());
    if (!response) {
        printf("no configuration\n");
        return 1;
    }
    printf("base URL: %s\n", configuration->APIBaseURL().absoluteString().c_str());
    for (const auto& key : configuration->serverRoutesDictionary().allKeys()) printf("route: %s\n", key.c_str());
    if (auto expiration = configuration->expirationDate()) printf("expiration: %s\n", expiration->iso8601String().c_str());
    return 0;
}

int route(vtest::FakeStore& store, const std::string& key, int count, char** pairs) {
    pf::Value parameters = pf::Value::dictionary();
    for (int i = 0; i < count; ++i) {
        const char* equals = strchr(pairs[i], '=');
        // The split is at the first equals sign: "a=b=c" gives the name a and the value "b=c", and
        // "a=" gives an empty value. A pair with no sign, or with nothing before it, is a usage
        // error. Every value is passed on as a string, even one that looks like a number.
        if (!equals || equals == pairs[i]) return usage();
        parameters.setObjectForKey(std::string(equals + 1), std::string(pairs[i], size_t(equals - pairs[i])));
    }
    // The configuration is set on the class and not handed to the operation, so it has to be in
    // place before the operation is queued.
    QMKNetworkRequestOperation::setServerConfigurationForTesting(
        QMKServerConfiguration::makeForTesting(QMKSupportDirectoryPath()));
    auto operation = pf::make<QMKNetworkRequestOperation>(key, pf::Value(), parameters);
    bool finished = false;
    // Outcomes come on the main thread: this one runs its loop until it has one.
    operation->setRequestCompletionBlock([&](QMKNetworkRequestOperation*) { finished = true; });
    auto queue = pf::make<pf::OperationQueue>();
    queue->addOperation(operation);
    while (!finished) pf::RunLoop::main()->runOnce(0.1);
    for (const auto& request : store.requestsTo("/uts-api/")) printf("%s %s\n", request.method.c_str(), request.path.c_str());
    QMKFullResponse reply = operation->fullResponse();
    // A status and an error can both be printed. The exit code follows the error alone: a reply
    // without one gives 0 whatever its HTTP status.
    if (reply.response) printf("status: %d\n", reply.response->statusCode());
    if (pf::Ref<pf::Error> error = operation->error()) {
        printf("error: %s %lld: %s\n", error->domain().c_str(), (long long)error->code(),
               error->localizedDescription().c_str());
        return 1;
    }
    return 0;
}

int report(vtest::FakeStore& store, const char* bundle, const char* content, const char* channel, const char* seconds) {
    char* end = nullptr;
    double duration = strtod(seconds, &end);
    // The whole text must be a number above zero. "90s" stops at the s and is refused, and an
    // empty text reads as 0 and is refused too.
    if (!end || *end || duration <= 0) return usage();
    QMKNetworkRequestOperation::setServerConfigurationForTesting(
        QMKServerConfiguration::makeForTesting(QMKSupportDirectoryPath()));
    QMKPlaybackSummary::Fields fields;
    fields.bundleID = bundle;
    fields.contentID = content;
    fields.channelID = channel;
    // The same digits as the account that main makes active, here as text; change both together.
    fields.accountID = "1234567890";
    fields.timestamp = pf::Date::now();
    fields.duration = duration;
    // Elapsed time equals duration, and the completion state below is worked out from the same
    // pair, so the fields agree: for 1800 seconds both are 1800.
    fields.elapsedTime = duration;
    fields.playbackState = QMKPlaybackSummary::Stopped;
    fields.completionState = QMKPlaybackSummary::completionStateForDurationElapsedTime(duration, duration);
    bool finished = false, delivered = false;
    // The completion comes on the main thread: this one runs its loop until it has it.
    pf::make<QMDPlaybackReporter>()->reportPlaybackCompletion(pf::make<QMKPlaybackSummary>(fields),
                                                             [&](bool success, bool) {
                                                                 delivered = success;
                                                                 finished = true;
                                                             });
    while (!finished) pf::RunLoop::main()->runOnce(0.1);
    for (const auto& request : store.requestsTo("/uts-api/")) printf("%s %s\n", request.method.c_str(), request.path.c_str());
    printf("status: %s\n", delivered ? "delivered" : "not delivered");
    std::string kept = store.folder() + "/activity/0001.pb";
    auto decoded = vtest::runCommand("protoc --decode_raw < '" + kept + "'");
    printf("%s", decoded.output.c_str());
    // A missing protoc or a missing body file makes the command fail, so the result can be 1 even
    // though the line above says "delivered".
    return delivered && decoded.status == 0 ? 0 : 1;
}

// Prints the failure itself, so callers just return 1 when the result is empty.
std::optional<pf::Bytes> readFile(const char* file) {
    auto bytes = pf::readFile(file);
    if (!bytes) fprintf(stderr, "qmk-probe: cannot read %s\n", file);
    return bytes;
}

// The pointer leads into the string held by the argument. It is good within the printf call that
// uses it, where temporaries still live, but must not be kept beyond that statement.
const char* text(const std::optional<std::string>& value) { return value ? value->c_str() : "(none)"; }

int topshelf(const char* file, const char* heightText) {
    char* end = nullptr;
    float height = heightText ? strtof(heightText, &end) : 323;
    // Writing !(height > 0) refuses NaN as well as zero and negative heights; height <= 0 would
    // let NaN through.
    if (heightText && (!end || *end || !(height > 0))) return usage();
    auto bytes = readFile(file);
    if (!bytes) return 1;
    auto data = TVAppTopShelfData::initWithJSONData(*bytes);
    // A document that failed to parse is still printed, with a note after the shelf line and
    // whatever items the data holds; the exit code is then 1.
    printf("shelf: %s (version %s, display %s)%s\n", text(data->title()), text(data->version()), text(data->displayType()),
           data->parsed() ? "" : " -- parsing failed");
    for (const auto& item : data->items()) {
        auto poster = item->posterURLForImageHeight(height);
        printf("item %s: %s [%s]\n  url: %s\n  poster at %g: %s\n", text(item->identifier()), text(item->title()),
               text(item->type()), item->URL() ? item->URL().absoluteString().c_str() : "(none)", double(height),
               poster ? poster->absoluteString().c_str() : "(none)");
    }
    return data->parsed() ? 0 : 1;
}

// Gives an event as its id and its start and end in milliseconds since 1970, the unit schedule
// also takes for its date. An event "a" from second 10 to second 20 prints as "a 10000..20000". A
// null event, or a missing start or end, shows as "(none)".
std::string describeEvent(const pf::Ref<QMKEvent>& event) {
    if (!event) return "(none)";
    auto ms = [](const std::optional<pf::Date>& date) {
        return date ? pf::format("%lld", (long long)(date->timeIntervalSince1970() * 1000)) : std::string("(none)");
    };
    return pf::format("%@ %@..%@", event->canonicalID().value_or("(no id)"), ms(event->startDate()), ms(event->endDate()));
}

int schedule(const char* file, const char* dateText) {
    // ISO 8601 is tried first, and text it does not accept is read as milliseconds, then divided
    // to seconds: 1700000000000 becomes 1700000000. The test end == dateText catches an empty
    // text, which the other two tests would let pass as 0.
    std::optional<pf::Date> date = pf::Date::fromISO8601(dateText);
    if (!date) {
        char* end = nullptr;
        double ms = strtod(dateText, &end);
        if (!end || *end || end == dateText) return usage();
        date = pf::Date::dateWithTimeIntervalSince1970(ms / 1000);
    }
    auto bytes = readFile(file);
    if (!bytes) return 1;
    auto json = pf::JSONObjectWithData(*bytes);
    // Text that is not JSON goes on as a null value instead of stopping here; the run ends below
    // if no schedule comes of it.
    pf::Value dictionary = json ? *json : pf::Value();
    // When "data" is absent or is not a dictionary, the document itself is taken as the schedule.
    if (dictionary["data"].isDictionary()) dictionary = dictionary["data"];
    auto parsed = QMKSchedule::initWithDictionary(dictionary);
    if (!parsed) {
        printf("no schedule\n");
        return 1;
    }
    printf("schedule of %s: %zu events\n", text(parsed->channelID()), parsed->events().size());
    // The lines for the event on the air and the next event are printed in any case, with "(none)"
    // when there is no such event, while the adjacent events may give no line at all.
    printf("on the air: %s\n", describeEvent(parsed->eventForDate(*date)).c_str());
    for (const auto& event : parsed->adjacentEventsForDateFuzziness(*date, 2.0))
        printf("adjacent: %s\n", describeEvent(event).c_str());
    printf("next: %s\n", describeEvent(parsed->eventAfterDate(*date)).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && argc <= 4 && strcmp(argv[1], "topshelf") == 0) return topshelf(argv[2], argc == 4 ? argv[3] : nullptr);
    if (argc == 4 && strcmp(argv[1], "schedule") == 0) return schedule(argv[2], argv[3]);
    // Each flag checks argc before it reads argv[2]. The first word is not looked at until the
    // test below, which also replaces a missing argv[1] with an empty text.
    const bool isConfig = argc == 3 && strcmp(argv[2], "config") == 0;
    const bool isRoute = argc >= 4 && strcmp(argv[2], "route") == 0;
    const bool isReport = argc == 7 && strcmp(argv[2], "report") == 0;
    if (strcmp(argc > 1 ? argv[1] : "", "sandbox") != 0 || (!isConfig && !isRoute && !isReport)) return usage();
    vtest::TestRoot root;
    vtest::FakeStore store;
    if (!store.isRunning()) {
        fprintf(stderr, "qmk-probe: the store stand-in did not start\n");
        return 1;
    }
    vtest::TestBagVerifier verifier(store.caPath());
    // The bag keeps the address of a local, so it has to be cleared before main returns. A new
    // early return between here and the clearing call must clear it too.
    QVURLBag::setVerifier(&verifier);
    UErrorCode status = U_ZERO_ERROR;
    // Replaces the process-wide ICU locale, so code that asks ICU for the default gets the same
    // answer on every machine.
    uloc_setDefault("en_US", &status);
    QVDevice::currentDevice()->setStoreFrontIdentifier("143441-1,29");
    auto account = pf::make<QVAccount>("probe", 1234567890);
    QVAccountStore::defaultStore()->setActiveAccount(account);
    // Route gets what follows its key: "qmk-probe sandbox route KEY a=1 b=2" has argc 6, so the
    // count is 2 and the pairs start at argv[4].
    int result = isConfig   ? config(store)
                 : isReport ? report(store, argv[3], argv[4], argv[5], argv[6])
                            : route(store, argv[3], argc - 4, argv + 4);
    QVURLBag::setVerifier(nullptr);
    return result;
}
