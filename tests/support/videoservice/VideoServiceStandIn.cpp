#include "tests/support/videoservice/VideoServiceStandIn.h"

#include "platform/base/Strings.h"
#include "platform/foundation/JSON.h"
#include "platform/videoservice/YTServiceConfiguration.h"
#include "tests/support/ChildProcesses.h"
#include "VimmeraBuildPaths.h"

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <strings.h>

namespace vtest {

namespace {

std::string headerIn(const pf::Value& headers, const char* name) {
    // HTTP header names carry no case, so "authorization" is found as "Authorization"; a missing
    // header gives an empty string.
    for (const auto& key : headers.allKeys())
        if (strcasecmp(key.c_str(), name) == 0) return headers[key].stringValue();
    return {};
}

std::string bodyOf(const pf::Value& entry) {
    auto bytes = pf::base64Decode(entry["body"].stringValue());
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

VideoServiceStandIn::VideoServiceStandIn() {
    char pattern[] = "/tmp/vimmera-videoservice-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    if (!mkdtemp(pattern)) return;
    _folder = pattern;
    _pid = startStandIn(VIMMERA_VIDEOSERVICE_SCRIPT, _folder);
    auto ports = waitForStandInPorts(_pid, _folder);
    if (ports.empty()) return;
    _port = ports.front();
    YTServiceConfiguration::installDeployment(pf::Value::dictionary({{"serviceURL", url()},
                                                                     {"clientID", "vimmera-test-client"},
                                                                     {"scope", "videos"}}));
    YTServiceConfiguration::setExtraTrustAnchorFile(caFile());
}

VideoServiceStandIn::~VideoServiceStandIn() {
    if (_port) {
        YTServiceConfiguration::installDeployment(pf::Value::dictionary());
        YTServiceConfiguration::setExtraTrustAnchorFile({});
    }
    endChild(_pid);
    if (!_folder.empty()) std::filesystem::remove_all(_folder);
}

std::string VideoServiceStandIn::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(_port) + path;
}

void VideoServiceStandIn::setScript(const pf::Value& script) {
    std::string temporary = _folder + "/script.json.tmp";
    // The unnamed stream closes at the end of this statement, so the rename puts a complete file
    // in place and a reader never meets half a script.
    std::ofstream(temporary) << pf::JSONStringWithObject(script).value_or("{}");
    std::filesystem::rename(temporary, _folder + "/script.json");
}

std::vector<VideoServiceStandIn::Request> VideoServiceStandIn::requests() const {
    std::vector<Request> result;
    for (const pf::Value& entry : standInJournal(_folder))
        result.push_back({entry["method"].stringValue(), entry["path"].stringValue(),
                          headerIn(entry["headers"], "Authorization"), bodyOf(entry)});
    return result;
}

std::vector<VideoServiceStandIn::Request> VideoServiceStandIn::requestsTo(const std::string& path) const {
    std::vector<Request> result;
    // "/videos?id=1" counts as "/videos"; without a '?' find gives npos and the whole path is
    // compared.
    for (auto& request : requests())
        if (request.path.substr(0, request.path.find('?')) == path) result.push_back(request);
    return result;
}

}  // namespace vtest
