#include "tests/support/FakeOAuth.h"

#include "platform/foundation/JSON.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/store/QVStoreConfiguration.h"
#include "tests/support/ChildProcesses.h"
#include "VimmeraBuildPaths.h"

#include <filesystem>
#include <fstream>

namespace vtest {

FakeOAuth::FakeOAuth(bool tls) {
    // A writable array, because mkdtemp puts the chosen name in place of the X's.
    char pattern[] = "/tmp/vimmera-fakeoauth-XXXXXX";
    if (!mkdtemp(pattern)) return;
    _folder = pattern;
    if (tls) _scheme = "https";
    _pid = startStandIn(VIMMERA_FAKEOAUTH_SCRIPT, _folder, tls ? std::vector<std::string>{"--tls"} : std::vector<std::string>{});
    std::vector<int> ports = waitForStandInPorts(_pid, _folder);
    if (!ports.empty()) _port = ports[0];
    // Only now, since a service that has reported its port is there to be trusted.
    if (tls && _port) QVStoreConfiguration::setExtraTrustAnchorFile(_folder + "/ca.pem");
}

FakeOAuth::~FakeOAuth() {
    // Takes the trust file back before its folder is deleted; the child is ended before that too,
    // so it no longer writes there.
    if (_scheme == "https") QVStoreConfiguration::setExtraTrustAnchorFile({});
    endChild(_pid);
    if (!_folder.empty()) std::filesystem::remove_all(_folder);
}

std::string FakeOAuth::url(const std::string& path) const {
    return _scheme + "://127.0.0.1:" + std::to_string(_port) + path;
}

void FakeOAuth::setScript(const pf::Value& script) {
    auto text = pf::JSONStringWithObject(script);
    // Written aside and renamed, so the service reads either the old script or the whole new one,
    // never half of it.
    std::string temporary = _folder + "/script.json.tmp";
    std::ofstream(temporary) << (text ? *text : "{}");
    std::filesystem::rename(temporary, _folder + "/script.json");
}

void FakeOAuth::release() { std::ofstream(_folder + "/release") << "go\n"; }

bool FakeOAuth::decide(const std::string& userCode, bool approve) {
    pf::URLRequest request(pf::URL::URLWithString(url("/device?user_code=" + userCode + "&approve=" + (approve ? "1" : "0"))),
                           pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 10);
    // This request does not go through the store's configuration, so it needs the CA file itself.
    if (_scheme == "https") request.setExtraTrustAnchorFile(_folder + "/ca.pem");
    auto loader = pf::make<pf::URLLoader>(nullptr, nullptr);
    pf::Ref<pf::HTTPURLResponse> response;
    pf::Ref<pf::Error> error;
    // Blocks the calling thread, with the request's timeout at 10 s. A failed connection and any
    // status but 200 both give false.
    auto body = loader->sendSynchronousRequest(request, &response, &error);
    return body && response && response->statusCode() == 200;
}

std::vector<FakeOAuth::Request> FakeOAuth::requests() const {
    std::vector<Request> result;
    for (const pf::Value& entry : standInJournal(_folder))
        result.push_back({entry["method"].stringValue(), entry["path"].stringValue(),
                          entry["content_type"].stringValue(), entry["body"].stringValue()});
    return result;
}

std::vector<FakeOAuth::Request> FakeOAuth::requestsTo(const std::string& path) const {
    std::vector<Request> result;
    // Cuts at the question mark: "/token?a=1" matches "/token". Without one, find gives npos and
    // the whole path is compared.
    for (auto& request : requests())
        if (request.path.substr(0, request.path.find('?')) == path) result.push_back(request);
    return result;
}

}  // namespace vtest
