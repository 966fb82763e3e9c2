#include "app/vimmera/PerformanceTestRun.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"
#include "shell/app/GXApplication.h"

#include <cstdio>

namespace vimmera {
namespace {

std::optional<int>& exitStatus() {
    static std::optional<int> status;
    return status;
}

// The results on the line of their report, their description's lines joined by single blanks.
std::string oneLine(const pf::Value& results) {
    std::string line;
    bool blank = false;
    for (char c : results.description()) {
        if (c == '\n' || c == ' ') {
            blank = !line.empty();
            continue;
        }
        if (blank) line += ' ';
        blank = false;
        line += c;
    }
    return line;
}

void printLine(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void end(int status) {
    if (exitStatus()) return;
    exitStatus() = status;
    pf::RunLoop::main()->stop();
}

}  // namespace

void startPerformanceTest(GXApplication& application, const std::string& name) {
    application.setTestHarness([](GXApplication::TestReport report, const std::string& test, const pf::Value& results) {
        switch (report) {
        case GXApplication::TestReport::Started:
            printLine("started " + test);
            break;
        case GXApplication::TestReport::Finished:
            printLine("finished " + test);
            end(0);
            break;
        case GXApplication::TestReport::Failed:
            printLine("failed " + test + (results.isNull() ? std::string() : " " + oneLine(results)));
            end(1);
            break;
        }
    });
    if (application.runTest(name, pf::Value::dictionary())) return;
    _KRXLog(1, kKRXSystemLog, "No test is named %@", name);
    end(2);
}

std::optional<int> performanceTestExitStatus() { return exitStatus(); }

}  // namespace vimmera
