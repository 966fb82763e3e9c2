#pragma once

#include "platform/base/Object.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

class KRXDMAPResponse;
class KRXDataLibrary;
class KRXServerRequest;

// Items replies already given, kept for the next client that asks the same: a remote app or a
// peer box opening a large library asks for the same listing again and again while nothing
// changes. An answer is kept under everything of the request that its bytes depend on, and
// only while the library is the one it was read from: a new server revision, a new library
// revision, another library or a changed item drops every kept answer. Main thread only.
class KRXServerDAAPReadyAnswers {
public:
    // What an answer was read from.
    struct Revisions {
        uint32_t server = 0;     // the sharing server's database revision
        uint32_t announced = 0;  // the last revision the DAAP handler announced
        pf::Ref<KRXDataLibrary> library;
        uint64_t libraryRevision = 0;
        bool operator==(const Revisions& other) const {
            return server == other.server && announced == other.announced && library == other.library &&
                   libraryRevision == other.libraryRevision;
        }
    };

    static constexpr size_t kMaximumAnswers = 4;
    static constexpr size_t kMaximumBytes = 64u << 20;

    // The key of an items request of the cloud databases; empty for any other request, whose
    // answer is not kept.
    static std::string keyForRequest(KRXServerRequest* request);

    // The answer kept under the key, or none. Revisions other than those of the kept answers
    // drop them all first.
    pf::Ref<KRXDMAPResponse> find(const std::string& key, const Revisions& now);
    // Keeps a 200 answer read at `at`; an answer of other revisions than the kept ones replaces
    // them all. The least recently used answers go beyond the limits above.
    void keep(const std::string& key, const Revisions& at, const pf::Ref<KRXDMAPResponse>& answer);
    // Drops every kept answer.
    void clear();

    size_t count() const { return _answers.size(); }

private:
    struct Answer {
        std::string key;
        pf::Ref<KRXDMAPResponse> response;
        size_t bytes = 0;
    };
    void dropUnless(const Revisions& now);

    Revisions _revisions;
    std::list<Answer> _answers;  // most recently used first
    size_t _bytes = 0;
};
