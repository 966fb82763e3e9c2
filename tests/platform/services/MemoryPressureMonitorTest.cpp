#include "platform/services/MemoryPressureMonitor.h"

#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class MemoryPressureMonitorTest : public testing::Test {
protected:
    void SetUp() override { monitor->setRoot(root.pathFor("machine")); }
    void write(const std::string& relative, const std::string& text) {
        fs::path path = root.pathFor("machine/" + relative);
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    vtest::TestRoot root;
    pf::Ref<pf::MemoryPressureMonitor> monitor = pf::make<pf::MemoryPressureMonitor>();
};

TEST_F(MemoryPressureMonitorTest, ThePressureFigureWinsOverTheFreeMemory) {
    struct Case {
        const char* name;
        const char* pressure;  // null: no file
        const char* meminfo;   // null: no file
        std::optional<bool> under;
    };
    const Case cases[] = {
        {"high pressure", "some avg10=12.00 avg60=1.00 avg300=0.00 total=9\n", nullptr, true},
        {"low pressure", "some avg10=0.50 avg60=1.00 avg300=0.00 total=9\n", "MemTotal: 1000 kB\nMemAvailable: 10 kB\n", false},
        {"at the threshold", "some avg10=10.00 avg60=0 avg300=0 total=9\n", nullptr, false},
        {"unreadable pressure, little free", "garbage\n", "MemTotal: 1000 kB\nMemAvailable: 99 kB\n", true},
        {"no pressure file, enough free", nullptr, "MemTotal: 1000 kB\nMemAvailable: 100 kB\n", false},
        {"nothing to read", nullptr, nullptr, std::nullopt},
        {"meminfo without total", nullptr, "MemAvailable: 1 kB\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root.pathFor("machine"));
        if (c.pressure) write("proc/pressure/memory", c.pressure);
        if (c.meminfo) write("proc/meminfo", c.meminfo);
        EXPECT_EQ(monitor->isUnderPressure(), c.under);
    }
}

TEST_F(MemoryPressureMonitorTest, EachRiseIsToldOnceAndTheMachinesFilesAreRead) {
    int warnings = 0;
    monitor->startWithWarning([&] { ++warnings; });
    write("proc/pressure/memory", "some avg10=50.00 avg60=0 avg300=0 total=9\n");
    monitor->sample();
    monitor->sample();
    EXPECT_EQ(warnings, 1);
    write("proc/pressure/memory", "some avg10=1.00 avg60=0 avg300=0 total=9\n");
    monitor->sample();
    write("proc/pressure/memory", "some avg10=50.00 avg60=0 avg300=0 total=9\n");
    monitor->sample();
    EXPECT_EQ(warnings, 2);
    monitor->stop();

    // This machine has one of the two files.
    monitor->setRoot("/");
    EXPECT_TRUE(monitor->isUnderPressure().has_value());
}

}  // namespace
