#pragma once

#include <cstdlib>
#include <string>

namespace vtest {

// Writes a self-signed certificate for 127.0.0.1 and its key (openssl), for a test's https server
// and the trust file its client is given; false when openssl failed.
inline bool makeLoopbackCertificate(const std::string& certificate, const std::string& key) {
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                             "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + certificate +
                             " >/dev/null 2>&1";
    return std::system(make.c_str()) == 0;
}

}  // namespace vtest
