/*
 * Keeps the last few item listings so that a repeated request can be answered without running its
 * query again. The request is first turned into a key; a lookup under that key comes before the
 * query is submitted, and the finished reply is filed under the key and revisions taken at that
 * time. One set of revisions covers the whole list, so both steps empty it when theirs differ.
 * List order is order of use, and the byte total must change with each entry added or removed.
 */
#include "sharing/server/KRXServerDAAPReadyAnswers.h"

#include "mediacore/runtime/LMServerInterface.h"
#include "mediacore/sharing/KRXServerRequest.h"
#include "platform/services/KRXDMAPResponse.h"
#include "platform/services/KRXDataLibrary.h"

#include <algorithm>

namespace {

// Each part is written with its length first, so that no two different requests meet in one key.
void addPart(std::string& key, const std::string& part) {
    // "ab" becomes 2:ab, so the parts "a", "bc" give 1:a2:bc and "ab", "c" give 2:ab1:c, where
    // plain joining gives abc twice.
    key += std::to_string(part.size());
    key += ':';
    key += part;
}

void addNumber(std::string& key, int64_t number) { addPart(key, std::to_string(number)); }

}  // namespace

std::string KRXServerDAAPReadyAnswers::keyForRequest(KRXServerRequest* request) {
    const int32_t kind = LMServerRequestGetKind(request);
    const uint64_t database = LMServerRequestGetDatabaseID(request);
    if ((kind != 153 && kind != 156) || (database != 1 && database != 3)) return {};
    bool present = false;
    SearchCriteriaList* criteria = LMServerRequestGetQueryCriteria(request, &present);
    pf::Value queryText = LMServerRequestGetQueryText(request);
    // Criteria whose text is unknown cannot be told from other criteria.
    if (criteria && !queryText.isString()) return {};
    std::string key;
    addNumber(key, kind);
    addNumber(key, int64_t(database));
    // Kind 153 gets a fixed 0, so a stray container ID cannot split equal requests over two keys.
    addNumber(key, kind == 156 ? int64_t(LMServerRequestGetContainerID(request)) : 0);
    // The q tells criteria with an empty text from no criteria at all.
    addPart(key, criteria ? "q" + queryText.stringValue() : "-");
    pf::Value names = LMServerRequestGetMetadataKeys(request);
    if (names.isArray()) {
        addNumber(key, int64_t(names.count()));
        for (const auto& name : names.arrayValue()) addPart(key, name.isString() ? "s" + name.stringValue() : "-");
    } else {
        addPart(key, "-");
    }
    addNumber(key, LMServerRequestGetSortType(request));
    addNumber(key, LMServerRequestGetSortDescending(request));
    addNumber(key, LMServerRequestGetIncludeSortHeaders(request));
    addNumber(key, LMServerRequestGetIndexStart(request));
    addNumber(key, LMServerRequestGetIndexEnd(request));
    addNumber(key, request->indexRangeIsOpen());
    return key;
}

void KRXServerDAAPReadyAnswers::dropUnless(const Revisions& now) {
    if (_revisions == now) return;
    clear();
    _revisions = now;
}

pf::Ref<KRXDMAPResponse> KRXServerDAAPReadyAnswers::find(const std::string& key, const Revisions& now) {
    // Without the library it was read from, nothing tells when an answer goes stale.
    if (key.empty() || !now.library) return nullptr;
    dropUnless(now);
    auto at = std::find_if(_answers.begin(), _answers.end(), [&](const Answer& answer) { return answer.key == key; });
    if (at == _answers.end()) return nullptr;
    // Splicing relinks the node to the front without copying the answer.
    _answers.splice(_answers.begin(), _answers, at);
    return _answers.front().response;
}

void KRXServerDAAPReadyAnswers::keep(const std::string& key, const Revisions& at,
                                     const pf::Ref<KRXDMAPResponse>& answer) {
    if (key.empty() || !at.library || !answer || answer->httpStatusCode() != 200) return;
    // Read from a value that lives here: the temporary's bytes would be copied out of it.
    const pf::Value body = answer->responseBodyValue();
    const size_t bytes = body.dataValue().size();
    // Refused before anything is dropped, so an oversized answer does not push out the kept ones.
    if (bytes > kMaximumBytes) return;
    dropUnless(at);
    auto same = std::find_if(_answers.begin(), _answers.end(), [&](const Answer& kept) { return kept.key == key; });
    if (same != _answers.end()) {
        // The replaced entry's size must go first, or it would count twice.
        _bytes -= same->bytes;
        _answers.erase(same);
    }
    _answers.push_front({key, answer, bytes});
    _bytes += bytes;
    // The new front entry fits the byte limit alone, so this loop ends before removing it; a fifth
    // answer pushes out the last one.
    while (_answers.size() > kMaximumAnswers || _bytes > kMaximumBytes) {
        _bytes -= _answers.back().bytes;
        _answers.pop_back();
    }
}

void KRXServerDAAPReadyAnswers::clear() {
    _answers.clear();
    _bytes = 0;
}
