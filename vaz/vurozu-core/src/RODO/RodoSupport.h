#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace duzuraz::DURAdiroz {
class Mutex;
}

namespace rodo {

using Bytes = std::vector<uint8_t>;

// Raised when an OpenSSL call fails: the message names the step, errors() holds OpenSSL's
// error queue as it stood then.
class OpenSSLException : public std::runtime_error {
public:
    explicit OpenSSLException(const std::string& message) : std::runtime_error(message) {}
    OpenSSLException(const std::string& message, const std::string& errors)
        : std::runtime_error(message), mErrors(errors) {}
    ~OpenSSLException() override;

    const std::string& errors() const { return mErrors; }

    [[noreturn]] static void throw_message(const std::string& step, const char* file, int line,
                                           const char* function);

private:
    std::string mErrors;
};

#define RODO_THROW(step) ::rodo::OpenSSLException::throw_message((step), __FILE__, __LINE__, __func__)

class Random {
public:
    static Bytes next(unsigned long n);
    static bool init_;
};

enum class Component : int { DH = 0 };

class Env {
public:
    static Env& instance();
    static bool getInstrumentation(Component component);

    std::string separator = ":";
    int indentLevel = 1;
    int indentSize = 4;
    int lineWidth = 80;

    // Instrumentation files would go to this folder under the box root (made 0700 when first
    // needed); no switch is ever set, so none is written.
    static std::string insDir_;
    static std::map<Component, bool> insComponents_;

private:
    Env() = default;
    static Env* instance_;
};

class Util {
public:
    static std::string toHexString(uint8_t byte);
    static std::string toHexString(uint32_t number);
    static std::string toHexString(const uint8_t* data, size_t length, const std::string& separator);
    static std::string toHexString(const uint8_t* data, size_t length) { return toHexString(data, length, " "); }
    static std::string toHexString(const Bytes& data) { return toHexString(data.data(), data.size()); }
    static std::string toBinaryString(uint8_t byte);
    static bool isPowerOf2(uint32_t number);
    static char toAlpha(uint8_t byte);
    static std::string toSpacedHexString(uint32_t number, size_t width);
    static std::string toFormatString(const std::string& title, int width, int level, int size);
    static std::string toFormatHexString(const uint8_t* data, size_t length, const std::string& title, int width,
                                         int level, const std::string& separator, int size);
    static std::string toFormatHexString(const Bytes& data, const std::string& title, int width, int level,
                                         const std::string& separator, int size) {
        return toFormatHexString(data.data(), data.size(), title, width, level, separator, size);
    }
    // The same with the process-wide defaults of Env.
    static std::string toFormatHexString(const Bytes& data, const std::string& title);
    static std::string hexAsciiDump(const uint8_t* data, size_t length, size_t perLine, const std::string& separator);
    static std::string currentTime();
    static std::string uniqueTime();
    // Creates the file anew (never through a link, never over an existing one), mode 0600.
    static bool save(const std::string& path, const Bytes& data);
    static bool saveInstrumentationFile(const std::string& name, const Bytes& data);

private:
    static duzuraz::DURAdiroz::Mutex sMutex;
};

}  // namespace rodo
