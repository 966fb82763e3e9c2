#pragma once

#include "platform/foundation/FileSystem.h"
#include "platform/network/SystemFiles.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vtest {

// Kernel files written into a test root, which the network and power layers read instead of
// the machine's while the object lives.
class SystemFilesFixture {
public:
    SystemFilesFixture() { pf::SystemFiles::setRootForTesting(_root.pathFor("sys-root")); }
    ~SystemFilesFixture() { pf::SystemFiles::setRootForTesting(""); }
    SystemFilesFixture(const SystemFilesFixture&) = delete;
    SystemFilesFixture& operator=(const SystemFilesFixture&) = delete;

    // `systemPath` as the kernel names it ("/proc/net/dev").
    void write(const std::string& systemPath, const std::string& contents) {
        std::string path = pf::SystemFiles::path(systemPath);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(pf::writeFileAtomically(path, contents));
    }
    void remove(const std::string& systemPath) { std::filesystem::remove(pf::SystemFiles::path(systemPath)); }

private:
    TestRoot _root;
};

}  // namespace vtest
