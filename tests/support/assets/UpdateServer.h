#pragma once

#include "platform/base/Value.h"

#include <cstdio>
#include <string>

namespace vtest {

// An update server on 127.0.0.1 for one test: a test CA, an Ed25519 signing key and an https
// server over a folder of its own, all made when the object is. Payload archives are made with
// python's tarfile and catalogues are signed with the openssl tool, as the real server would.
class UpdateServer {
public:
    UpdateServer();
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // "https://127.0.0.1:<port>/<path>".
    std::string url(const std::string& path) const;
    const std::string& caFile() const { return _caFile; }
    // The PEM public key of the signing key, and of another key that signs nothing here.
    std::string publicKeyPEM() const;
    std::string otherPublicKeyPEM() const;

    // Writes `bytes` at `path` under the served folder.
    void publish(const std::string& path, const std::string& bytes);
    // A tar archive at `path`: `entriesJSON` as updateserver.py's tar command takes it.
    // Answers the archive's bytes.
    std::string publishArchive(const std::string& path, const std::string& entriesJSON);
    // The catalogue {"Assets": entries} at `path`, and its signature at `path` + ".sig"; with
    // `signedRight` false the signature is of other bytes.
    void publishCatalogue(const std::string& path, const pf::Value& entries, bool signedRight = true);

    static std::string sha256Hex(const std::string& bytes);

private:
    std::string _folder;
    std::string _caFile;
    int _port = 0;
    FILE* _process = nullptr;
};

}  // namespace vtest
