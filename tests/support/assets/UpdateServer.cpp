/*
 * Sets up keys with the openssl tool, runs a python https server as a child process, and publishes
 * by writing files below www in a temporary folder. The constructor makes the keys first, since
 * signing a catalogue needs them, then waits for the server's port file. The destructor stops the
 * server before it removes the folder.
 */
#include "tests/support/assets/UpdateServer.h"

#include "platform/base/Digest.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace vtest {
namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The assertion returns from this function only: a failed command marks the test as failed, but
// the caller goes on with its next step.
void run(const std::string& command) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    ASSERT_EQ(status, 0) << command;
}

// Holds only for text that has no single quote in it.
std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

// Without a folder nothing is started: the port stays 0 and the destructor finds nothing to undo.
UpdateServer::UpdateServer() {
    char folder[] = "/tmp/vimmera-updateserver-XXXXXX";
    if (!mkdtemp(folder)) return;
    _folder = folder;
    _caFile = _folder + "/ca.pem";
    run("openssl genpkey -algorithm ed25519 -out " + shellQuoted(_folder + "/signing.key"));
    run("openssl pkey -in " + shellQuoted(_folder + "/signing.key") + " -pubout -out " + shellQuoted(_folder + "/signing.pub"));
    run("openssl genpkey -algorithm ed25519 -out " + shellQuoted(_folder + "/other.key"));
    run("openssl pkey -in " + shellQuoted(_folder + "/other.key") + " -pubout -out " + shellQuoted(_folder + "/other.pub"));
    // With exec the shell becomes python, so pclose waits for the server itself. Write mode gives
    // the server a stdin that stays open until then.
    _process = popen(("exec python3 " + shellQuoted(VIMMERA_UPDATESERVER_SCRIPT) + " serve " + shellQuoted(_folder)).c_str(), "w");
    // Certificates take the server a moment; it writes its port file last.
    for (int i = 0; i < 600 && !std::filesystem::exists(_folder + "/port"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The wait gives up after 600 turns of 50 ms, about 30 seconds. A missing file reads as empty
    // text, which atoi turns into 0, and the check below then fails the test.
    _port = std::atoi(readAll(_folder + "/port").c_str());
    EXPECT_GT(_port, 0) << "update server did not start";
}

UpdateServer::~UpdateServer() {
    if (_process) pclose(_process);  // closing its stdin stops it
    if (!_folder.empty()) std::filesystem::remove_all(_folder);
}

std::string UpdateServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(_port) + "/" + path;
}

std::string UpdateServer::publicKeyPEM() const { return readAll(_folder + "/signing.pub"); }
std::string UpdateServer::otherPublicKeyPEM() const { return readAll(_folder + "/other.pub"); }

void UpdateServer::publish(const std::string& path, const std::string& bytes) {
    writeAll(_folder + "/www/" + path, bytes);
}

// The entries go to the script through a file on its stdin, so the JSON needs no shell quoting.
// That file lies outside www, and the next call overwrites it.
std::string UpdateServer::publishArchive(const std::string& path, const std::string& entriesJSON) {
    std::string spec = _folder + "/entries.json";
    writeAll(spec, entriesJSON);
    std::string out = _folder + "/www/" + path;
    std::filesystem::create_directories(std::filesystem::path(out).parent_path());
    run("python3 " + shellQuoted(VIMMERA_UPDATESERVER_SCRIPT) + " tar " + shellQuoted(out) + " < " + shellQuoted(spec));
    return readAll(out);
}

// The signature covers the exact bytes published, so they are serialised once and used for both
// files. For a wrong signature one space is added to the signed copy: the signature is well formed
// and made with the right key, but does not match the catalogue.
void UpdateServer::publishCatalogue(const std::string& path, const pf::Value& entries, bool signedRight) {
    auto document = pf::dataWithPropertyList(pf::Value::dictionary({{"Assets", entries}}), pf::PropertyListFormat::XML);
    ASSERT_TRUE(document);
    std::string bytes(document->begin(), document->end());
    publish(path, bytes);
    std::string signedFile = _folder + "/tosign";
    writeAll(signedFile, signedRight ? bytes : bytes + " ");
    // Ed25519 signs the message itself and not a digest made beforehand, hence -rawin.
    run("openssl pkeyutl -sign -rawin -inkey " + shellQuoted(_folder + "/signing.key") + " -in " + shellQuoted(signedFile) +
        " -out " + shellQuoted(_folder + "/www/" + path + ".sig"));
}

std::string UpdateServer::sha256Hex(const std::string& bytes) { return pf::hexString(pf::sha256(bytes)); }

}  // namespace vtest
