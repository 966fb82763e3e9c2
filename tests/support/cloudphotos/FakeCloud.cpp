/*
 * Runs a python service as a child process and deals with it through a shared temporary folder:
 * the test writes the fixture and script there, and reads back the port, the request journal and
 * the account state. The constructor returns once the port is known, or with port 0 if the service
 * ended or took too long. Reads go to the files anew on each call, so a result shows only what the
 * service had written by then.
 */
#include "tests/support/cloudphotos/FakeCloud.h"

#include "platform/foundation/JSON.h"
#include "tests/support/ChildProcesses.h"
#include "VimmeraBuildPaths.h"

#include <openssl/evp.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vtest {

namespace {

// The decoder counts three bytes for every four characters, padding included, so the padding is
// taken off afterwards: "TQ==" gives 3, less 2, which leaves the one byte "M". Malformed text
// gives an empty string.
std::string fromBase64(const std::string& text) {
    std::string out(text.size(), '\0');
    int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                 reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (length < 0) return {};
    size_t padding = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++padding;
    out.resize(size_t(length) - padding);
    return out;
}

}  // namespace

FakeCloud::FakeCloud(const pf::Value& fixture) {
    char pattern[] = "/tmp/vimmera-fakecloud-XXXXXX";
    if (!mkdtemp(pattern)) return;
    _folder = pattern;
    // Written before the fork, so the service finds its fixture as soon as it starts.
    writeJSON("fixture.json", fixture);
    std::string fixturePath = _folder + "/fixture.json";
    std::string script = VIMMERA_FAKECLOUD_SCRIPT;
    _pid = fork();
    if (_pid == 0) {
        // Has the kernel stop the service if the test dies without running the destructor. The
        // setting survives the exec below.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int log = open((_folder + "/service.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (log >= 0) {
            // The copies made by dup2 stay open across exec, while the log's first descriptor
            // closes there.
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        execlp("python3", "python3", script.c_str(), "--fixture", fixturePath.c_str(), "--dir", _folder.c_str(),
               static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers and buffered output that the
        // child inherited from the test program.
        _exit(127);
    }
    // Up to 300 turns of 50 ms, about 15 seconds. A port file that is missing or still empty
    // leaves the port at 0 and the loop going.
    for (int i = 0; i < 300 && !_port; ++i) {
        std::ifstream in(_folder + "/port");
        if (in >> _port) break;
        _port = 0;
        if (waitpid(_pid, nullptr, WNOHANG) == _pid) {
            // The child has been reaped, so its number may pass to another process; -1 keeps the
            // destructor from signalling it.
            _pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

FakeCloud::~FakeCloud() {
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        // Waiting here means the service can no longer write into the folder when it is removed.
        waitpid(_pid, nullptr, 0);
    }
    if (!_folder.empty()) std::filesystem::remove_all(_folder);
}

std::string FakeCloud::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

// The rename replaces the old file in one step, so the service reads either the old text or the
// new, never half of it. A value that cannot be serialised is written as an empty object.
void FakeCloud::writeJSON(const std::string& name, const pf::Value& value) {
    auto text = pf::JSONStringWithObject(value);
    std::string temporary = _folder + "/" + name + ".tmp";
    std::ofstream(temporary) << (text ? *text : "{}");
    std::filesystem::rename(temporary, _folder + "/" + name);
}

void FakeCloud::setFixture(const pf::Value& fixture) { writeJSON("fixture.json", fixture); }
void FakeCloud::setScript(const pf::Value& script) { writeJSON("script.json", script); }

void FakeCloud::writeFile(const std::string& name, const pf::Bytes& contents) {
    std::ofstream(_folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(contents.data()), std::streamsize(contents.size()));
}

std::string FakeCloud::Request::header(const std::string& name) const {
    for (const auto& key : headers.allKeys())
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return headers[key].stringValue();
    return {};
}

std::vector<FakeCloud::Request> FakeCloud::requests() const {
    std::vector<Request> result;
    for (const pf::Value& entry : standInJournal(_folder))
        result.push_back({entry["method"].stringValue(), entry["path"].stringValue(), entry["headers"],
                          fromBase64(entry["body"].stringValue())});
    return result;
}

// A state file that is absent or does not parse gives "", just as an unknown token does.
std::string FakeCloud::channelOfIssuedToken(const std::string& token) const {
    std::ifstream in(_folder + "/account-state.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<pf::Value> state = pf::JSONObjectWithData(pf::Bytes(text.begin(), text.end()));
    if (!state) return "";
    const pf::Value& channel = (*state)["channelTokens"][token]["channel"];
    return channel.isString() ? channel.stringValue() : "";
}

std::vector<FakeCloud::Request> FakeCloud::requestsEndingWith(const std::string& suffix) const {
    std::vector<Request> result;
    // The length is compared first because the sizes are unsigned: a path of 3 characters less a
    // suffix of 5 would wrap to a huge offset.
    for (auto& request : requests())
        if (request.path.size() >= suffix.size() &&
            request.path.compare(request.path.size() - suffix.size(), suffix.size(), suffix) == 0)
            result.push_back(request);
    return result;
}

}  // namespace vtest
