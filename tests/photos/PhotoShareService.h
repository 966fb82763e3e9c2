/*
 * Answers photo-service calls from a table of XML replies that a test can change, fail or hold
 * back while calls are in progress. A request is reduced to a text key, logged, possibly kept
 * waiting, and only then looked up. One mutex guards this shared state, so a test takes mutex()
 * around its own access to the public fields while requests may arrive.
 */
#pragma once

#include "platform/base/Strings.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vtest::photoshare {

inline constexpr const char* kKey = "00112233445566778899aabbccddeeff";

// The service's answers by method and user, changeable while the test runs.
class Service {
public:
    // The calls answered, in order, as "method id" (under mutex()).
    std::vector<std::string> methods;
    std::map<std::string, std::string> replies;  // "method user_id/username/photoset_id" → XML
    std::set<std::string> failing;                // the same keys, answered with status 500
    bool holdFindByUsername = false;
    std::set<std::string> heldMethods;            // answered only after release()

    vtest::HTTPReply answer(const vtest::HTTPRequestRecord& request) {
        std::map<std::string, std::string> query;
        // Without a '?', npos + 1 wraps to 0 and the whole target is parsed as the query.
        std::string target = request.target.substr(request.target.find('?') + 1);
        for (const std::string& pair : pf::split(target, "&")) {
            size_t equals = pair.find('=');
            query[pair.substr(0, equals)] = equals == std::string::npos ? "" : pf::percentDecode(pair.substr(equals + 1)).value_or("");
        }
        vtest::HTTPReply reply;
        // Refused calls return before the log, so they never appear in methods.
        if (query["api_key"] != kKey) {
            reply.body = "<rsp stat=\"fail\"><err code=\"100\" msg=\"Invalid API Key\"/></rsp>";
            return reply;
        }
        // Absent parameters add nothing, but the space stays: a call with none of them has the key
        // "method " with a trailing space.
        std::string key = query["method"] + " " + query["user_id"] + query["username"] + query["photoset_id"] + query["text"];
        std::unique_lock lock(_mutex);
        // Logged before the wait, so a test can see that a held call has arrived.
        methods.push_back(key);
        const bool findsUser = query["method"] == "flickr.people.findByUsername";
        // Waiting gives up the mutex, which lets release() in. After 20 seconds the call is
        // answered anyway.
        _changed.wait_for(lock, std::chrono::seconds(20),
                          [&] { return !(findsUser && holdFindByUsername) && !heldMethods.count(query["method"]); });
        // Looked up after the wait, so changes made during a hold take effect.
        if (failing.count(key)) reply.status = 500;
        auto found = replies.find(key);
        reply.body = found != replies.end() ? found->second : "<rsp stat=\"ok\"><photos total=\"0\"/></rsp>";
        return reply;
    }
    // Locks the mutex itself, so the caller must not already hold it.
    void release() {
        std::lock_guard lock(_mutex);
        holdFindByUsername = false;
        heldMethods.clear();
        _changed.notify_all();
    }
    std::mutex& mutex() { return _mutex; }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
};

inline std::string photo(const std::string& identifier) {
    return "<photo id=\"" + identifier + "\" secret=\"ab\" server=\"2\" farm=\"3\" title=\"Harbour " + identifier + "\"/>";
}

}  // namespace vtest::photoshare
