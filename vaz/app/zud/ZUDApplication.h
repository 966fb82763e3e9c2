#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace duzuraz::zud {

class ZUDLauncher;

// The one bridge application of the process: the facade constructs it, launches the client
// library on the launcher thread and reaches the running bridge through server()->zud().
class ZUDApplication {
public:
    enum LogLevel : int32_t { Trace = 10, Debug = 20, Info = 30, Warn = 40, Error = 50, Fatal = 60 };

    ZUDApplication();
    virtual ~ZUDApplication();
    ZUDApplication(const ZUDApplication&) = delete;
    ZUDApplication& operator=(const ZUDApplication&) = delete;
    static ZUDApplication* instance();

    // False when the configuration is incomplete or the launcher thread could not be created.
    bool launch();
    void shutdownServer();
    bool isLocalVAZ() const;
    bool isLaunched() const;
    ZUDLauncher* server() const { return mServer; }

    // Bytes of the platform's secure random source; empty when it gives none.
    static std::vector<uint8_t> generateSecret(unsigned long length);
    // Into the client's log once launched; before that, a console line. Level 10 logs nothing.
    static void log(LogLevel level, const std::string& message, int traceArea,
                    const std::map<std::string, std::string>& tags = {}, int type = 0);
    static std::string stringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    virtual void event(int type, const std::string& data);

protected:
    virtual void onEventType3(const std::string&) {}
    virtual void onEventType1(const std::string&) {}
    virtual void onEventType2() {}
    virtual void onEventType8() {}
    virtual void onEventType4() {}
    virtual void onEventType6(const std::string&) {}
    virtual void onEventType5(const std::string&) {}

private:
    ZUDLauncher* mServer = nullptr;
};

}  // namespace duzuraz::zud
