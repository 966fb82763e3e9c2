#pragma once

#include <optional>
#include <string>

class GXApplication;

namespace vimmera {

// `--run-test NAME`: runs the application's named performance test and stands in for the
// platform's test harness: each report prints one line on stdout ("started NAME", "finished
// NAME", "failed NAME RESULTS") and the end of the test ends the program's run.
void startPerformanceTest(GXApplication& application, const std::string& name);

// Once the test has ended: 0 after it finished, 1 after it failed, 2 when no test has the name.
std::optional<int> performanceTestExitStatus();

}  // namespace vimmera
