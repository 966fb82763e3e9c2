#pragma once

#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-device/velorn/DeviceLib.h"

#include "tests/support/TestRoot.h"
#include "tests/vaz/support/ProtectedStore.h"
#include "tests/vaz/support/TestHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vaztest {

// The client's device layer and system control in a temporary root, as the library brings them
// up; the configuration and system data are created by the test when it wants them.
class LibraryFixture : public ::testing::Test {
protected:
    LibraryFixture() { start(); }
    ~LibraryFixture() override { stop(); }

    void start() {
        duzuraz::device::DeviceLib::init();
        duzuraz::systemcontrol::SystemControlRegistry::setSystemControl(
            std::make_shared<duzuraz::systemcontrol::SystemControl>());
    }
    void stop() {
        duzuraz::config::SystemDataRegistry::instance().reset();
        duzuraz::config::Configuration::cleanup();
        duzuraz::systemcontrol::SystemControlRegistry::setSystemControl(nullptr);
        duzuraz::device::DeviceLib::cleanup();
    }
    void restart() {
        stop();
        start();
    }
    void startSystemData() {
        duzuraz::config::SystemDataRegistry::instance().reset(std::make_unique<duzuraz::config::SystemData>());
    }
    duzuraz::config::SystemData& systemData() { return *duzuraz::config::SystemDataRegistry::instance().get(); }

    std::string vazFile(const std::string& name) const { return root.pathFor("Library/Duzuraz/var/vaz/" + name); }
    // The protected map as the device system keeps it, in its keychain item.
    std::optional<std::string> protectedItem() const { return readProtectedItem(vazFile("protectedData")); }
    void setProtectedItem(const std::string& content) const {
        ASSERT_TRUE(writeProtectedItem(vazFile("protectedData"), content));
    }
    static std::string readFile(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }
    static void writeFile(const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }

    vtest::TestRoot root;
    ScopedTestHost host;
};

}  // namespace vaztest
