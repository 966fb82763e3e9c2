#pragma once

#include "platform/base/Value.h"
#include "platform/foundation/JSON.h"
#include "vaz/vurozu-core/src/Base/Base64.h"
#include "VimmeraBuildPaths.h"

#include <csignal>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VAZ_ZADO_STUB_SCRIPT
#error "VAZ_ZADO_STUB_SCRIPT names standins/zado/zado_stub.py"
#endif

namespace vaztest {

// The control-protocol service's stand-in (standins/zado/zado_stub.py) as a child process:
// HTTPS on 127.0.0.1 and 127.0.0.2 on one port, with the certificate and key it is given. It is
// told what to answer per request name and reports every post it took, over its stdin and stdout.
class ZadoStub {
public:
    struct Record {
        std::string host;
        int port = 0;
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;  // after gunzip
        bool hmacOk = false;
        std::string payload;  // the text of the body's payload, opened; "" when none
        bool sealed = false;  // whether that payload came encrypted
        std::vector<std::string> logLines;  // of a "logblob": its log text, decoded

        std::optional<std::string> header(const std::string& name) const {
            for (const auto& [key, value] : headers)
                if (::strcasecmp(key.c_str(), name.c_str()) == 0) return value;
            return std::nullopt;
        }
    };

    ZadoStub(const std::string& chainFile, const std::string& keyFile) {
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0) return;
        if (::pipe2(fromChild, O_CLOEXEC) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        mPid = ::fork();
        if (mPid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(toChild[0], STDIN_FILENO);
            ::dup2(fromChild[1], STDOUT_FILENO);
            // The test's own sockets (listeners of its servers) stay with the test.
            if (::close_range(3, ~0u, 0) != 0)
                for (int fd = 3; fd < 1024; ++fd) ::close(fd);
            ::execlp("python3", "python3", VAZ_ZADO_STUB_SCRIPT, "--cert", chainFile.c_str(), "--key",
                     keyFile.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        mIn = toChild[1];
        mOut = ::fdopen(fromChild[0], "r");
        if (mPid < 0) return;
        std::optional<pf::Value> hello = readLine();
        if (hello) mPort = static_cast<int>((*hello)["port"].intValue());
    }

    ~ZadoStub() {
        (void)send(pf::Value::dictionary({{"cmd", "quit"}}));
        if (mIn >= 0) ::close(mIn);
        if (mOut) ::fclose(mOut);
        if (mPid > 0) {
            ::kill(mPid, SIGTERM);
            ::waitpid(mPid, nullptr, 0);
        }
    }

    ZadoStub(const ZadoStub&) = delete;
    ZadoStub& operator=(const ZadoStub&) = delete;

    bool running() const { return mPort > 0; }
    int port() const { return mPort; }
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return "https://" + host + ":" + std::to_string(mPort) + path;
    }

    // The answers to posts named `name`, in order; the last one stays for further posts.
    void script(const std::string& name, std::vector<pf::Value> answers) {
        pf::Value list = pf::Value::array();
        for (pf::Value& answer : answers) list.append(std::move(answer));
        (void)send(pf::Value::dictionary({{"cmd", "script"}, {"name", name}, {"answers", list}}));
    }

    // An answer reporting failure with that action id (code 1, description "d").
    static pf::Value error(int actionId) {
        return pf::Value::dictionary(
            {{"error", pf::Value::dictionary({{"code", 1}, {"description", "d"}, {"actionid", actionId}})}});
    }

    std::vector<Record> records() {
        std::vector<Record> out;
        std::optional<pf::Value> reply = send(pf::Value::dictionary({{"cmd", "records"}}));
        if (!reply) return out;
        for (const pf::Value& entry : (*reply)["records"].arrayValue()) {
            Record record;
            record.host = entry["host"].stringValue();
            record.port = static_cast<int>(entry["port"].intValue());
            record.path = entry["path"].stringValue();
            const pf::Value& headers = entry["headers"];
            for (const std::string& name : headers.allKeys()) record.headers.emplace_back(name, headers[name].stringValue());
            record.body = duzuraz::DURAdiroz::Base64::decode(entry["body64"].stringValue());
            record.hmacOk = entry["hmacOk"].boolValue();
            record.payload = entry["payload"].stringValue();
            record.sealed = entry["sealed"].boolValue();
            for (const pf::Value& line : entry["logLines"].arrayValue()) record.logLines.push_back(line.stringValue());
            out.push_back(std::move(record));
        }
        return out;
    }
    size_t count() { return records().size(); }

    void reset() { (void)send(pf::Value::dictionary({{"cmd", "reset"}})); }

    // An answer that waits for release(): the n-th such post is answered at the n-th release,
    // at once when that release came before it.
    static pf::Value held() { return pf::Value::dictionary({{"held", true}}); }
    void release() { (void)send(pf::Value::dictionary({{"cmd", "release"}})); }

    // The Diffie-Hellman group (PEM) of the service's key exchange.
    void setGroup(const std::string& pem) { (void)send(pf::Value::dictionary({{"cmd", "dh"}, {"pem", pem}})); }
    // The keys the service derived, one pair per key exchange, in order.
    std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> keys() {
        std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> out;
        std::optional<pf::Value> reply = send(pf::Value::dictionary({{"cmd", "keys"}}));
        if (!reply) return out;
        for (const pf::Value& entry : (*reply)["keys"].arrayValue())
            out.emplace_back(fromHex(entry["kce"].stringValue()), fromHex(entry["kch"].stringValue()));
        return out;
    }
    // Keys the device holds already, which the service then knows too.
    void addCredentials(const std::vector<uint8_t>& encryptionKey, const std::vector<uint8_t>& hmacKey) {
        (void)send(pf::Value::dictionary({{"cmd", "credentials"}, {"kce", toHex(encryptionKey)}, {"kch", toHex(hmacKey)}}));
    }
    // An "authenticationrenewal" success carrying a new ticket and the service's public value.
    static pf::Value renewed(const std::string& cticket, uint64_t expiration, std::vector<std::string> omit = {}) {
        return pf::Value::dictionary({{"renewed", pf::Value::dictionary({{"cticket", cticket},
                                                                          {"expiration", static_cast<int64_t>(expiration)},
                                                                          {"omit", names(omit)}})}});
    }
    // A provisioning success carrying the service's public value ("omit": "rs", "provisionresponsedata").
    static pf::Value provisioned(std::vector<std::string> omit = {}) {
        return pf::Value::dictionary({{"provisioned", pf::Value::dictionary({{"omit", names(omit)}})}});
    }
    // A "deviceduzurazid" success carrying the pair ("omit": "duzurazid", "secureduzurazid", "duzurazidpair").
    static pf::Value deviceId(const std::string& id, const std::string& secureId, std::vector<std::string> omit = {}) {
        return pf::Value::dictionary({{"deviceid", pf::Value::dictionary({{"duzurazid", id},
                                                                          {"secureduzurazid", secureId},
                                                                          {"omit", names(omit)}})}});
    }
    // A "register" success carrying a ticket, a cookie pair and the service's public value.
    static pf::Value registered(const std::string& cticket, uint64_t expiration, const std::string& id,
                                const std::string& secureId, std::vector<std::string> omit = {}) {
        return pf::Value::dictionary({{"registered", pf::Value::dictionary({{"cticket", cticket},
                                                                             {"expiration", static_cast<int64_t>(expiration)},
                                                                             {"duzurazid", id},
                                                                             {"secureduzurazid", secureId},
                                                                             {"omit", names(omit)}})}});
    }

private:
    static pf::Value names(const std::vector<std::string>& list) {
        pf::Value out = pf::Value::array();
        for (const std::string& name : list) out.append(name);
        return out;
    }
    static std::string toHex(const std::vector<uint8_t>& bytes) {
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (uint8_t byte : bytes) {
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        }
        return out;
    }
    static std::vector<uint8_t> fromHex(const std::string& text) {
        std::vector<uint8_t> out;
        for (size_t at = 0; at + 1 < text.size(); at += 2)
            out.push_back(static_cast<uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16)));
        return out;
    }

    std::optional<pf::Value> send(const pf::Value& command) {
        std::lock_guard guard(mMutex);
        if (mIn < 0 || !mOut || mPort <= 0) return std::nullopt;
        // Writing to a service that has gone would end the test program with SIGPIPE.
        if (const pid_t ended = ::waitpid(mPid, nullptr, WNOHANG); ended != 0) {
            if (ended == mPid) mPid = -1;
            mPort = 0;
            return std::nullopt;
        }
        std::optional<std::string> text = pf::JSONStringWithObject(command);
        if (!text) return std::nullopt;
        *text += "\n";
        for (size_t done = 0; done < text->size();) {
            const ssize_t n = ::write(mIn, text->data() + done, text->size() - done);
            if (n <= 0) return std::nullopt;
            done += static_cast<size_t>(n);
        }
        return readLine();
    }

    std::optional<pf::Value> readLine() {
        char* line = nullptr;
        size_t capacity = 0;
        const ssize_t length = ::getline(&line, &capacity, mOut);
        std::optional<pf::Value> value;
        if (length > 0) value = pf::JSONObjectWithData(std::string_view(line, static_cast<size_t>(length)));
        ::free(line);
        return value;
    }

    std::mutex mMutex;
    pid_t mPid = -1;
    int mIn = -1;
    FILE* mOut = nullptr;
    int mPort = 0;
};

}  // namespace vaztest
