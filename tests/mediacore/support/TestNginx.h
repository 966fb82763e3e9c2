#pragma once

#include "tests/support/LoopbackCertificate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace vtest {

// nginx serving https on 127.0.0.1 with a certificate made for the test (openssl req -x509),
// for tests of clients that check certificates; or plain http, for players that take no test
// certificate, serving what the locations name (also files below the test's private root).
// `locations` is the text of the server block's location directives.
class TestNginx {
public:
    TestNginx(const std::string& folder, const std::string& locations, bool tls = true) : _folder(folder), _tls(tls) {
        std::string key = folder + "/test-key.pem";
        if (tls) {
            _certificate = folder + "/test-ca.pem";
            if (!vtest::makeLoopbackCertificate(_certificate, key)) return;
        }
        const std::string listen = tls ? " ssl;\n  ssl_certificate " + _certificate + ";\n  ssl_certificate_key " + key + ";\n"
                                       : ";\n";
        // A port found free can be taken by a test beside this one before nginx binds it; nginx
        // then ends at once, and another port is tried.
        for (int attempt = 0; attempt < 5 && _pid <= 0; ++attempt) {
            _port = freePort();
            start(locations, listen);
        }
    }
    ~TestNginx() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    bool isRunning() const { return _pid > 0 && accepts(); }
    int port() const { return _port; }
    const std::string& certificate() const { return _certificate; }
    std::string url(const std::string& path, const std::string& userInfo = "") const {
        return (_tls ? "https://" : "http://") + userInfo + "127.0.0.1:" + std::to_string(_port) + path;
    }

    static int freePort() {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in in = {};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&in), sizeof(in));
        socklen_t length = sizeof(in);
        getsockname(s, reinterpret_cast<sockaddr*>(&in), &length);
        close(s);
        return ntohs(in.sin_port);
    }

private:
    void start(const std::string& locations, const std::string& listen) {
        const std::string& folder = _folder;
        std::string config = folder + "/nginx.conf";
        // Plain http serves files of the test's root, which only the test's own user may read:
        // one process, no workers switching to another user.
        const std::string processes = _tls ? "" : "master_process off;\n";
        std::ofstream(config) << processes << "daemon off;\npid " << folder << "/nginx.pid;\nerror_log " << folder
                              << "/error.log;\nevents {}\nhttp {\n access_log off;\n client_body_temp_path " << folder
                              << "/body;\n proxy_temp_path " << folder << "/proxy;\n fastcgi_temp_path " << folder
                              << "/fastcgi;\n uwsgi_temp_path " << folder << "/uwsgi;\n scgi_temp_path " << folder
                              << "/scgi;\n server {\n  listen 127.0.0.1:" << _port << listen << locations << "\n }\n}\n";
        _pid = fork();
        if (_pid == 0) {
            execlp("nginx", "nginx", "-e", (folder + "/error.log").c_str(), "-p", folder.c_str(), "-c", config.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        // Started means accepting. On a loaded machine that can take many seconds, so the wait ends
        // on that or on nginx ending (a port taken since it was chosen, a refused configuration: the
        // reason is in error.log); the bound only keeps a hung nginx from holding the test forever.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (_pid > 0 && !accepts() && std::chrono::steady_clock::now() < giveUp) {
            if (waitpid(_pid, nullptr, WNOHANG) == _pid) _pid = -1;
            else std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    bool accepts() const {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in in = {};
        in.sin_family = AF_INET;
        in.sin_port = htons(uint16_t(_port));
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = connect(s, reinterpret_cast<sockaddr*>(&in), sizeof(in)) == 0;
        close(s);
        return ok;
    }

    std::string _folder;
    bool _tls = true;
    std::string _certificate;
    int _port = 0;
    pid_t _pid = -1;
};

}  // namespace vtest
