#pragma once

#include "vaz/vurozu-core/src/RODO/OpenSSLLib.h"
#include "vaz/vurozu-device/velorn/FileSystem.h"

#include "tests/support/TestRoot.h"
#include "tests/vaz/support/ProtectedStore.h"
#include "tests/vaz/support/TestHost.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vaztest {

// What the bridge's launcher has done before it makes the library: a box root, an installed
// host and OpenSSL seeded once with 64 bytes. The services themselves are left to VazLib.
class LibraryLauncher : public ::testing::Test {
protected:
    LibraryLauncher() {
        static const bool seeded =
            duzuraz::crypto::OpenSSLLib::init(std::vector<uint8_t>(64, 0x2A)) == duzuraz::DZErr_OK;
        EXPECT_TRUE(seeded);
    }

    std::string vazFile(const std::string& name) const { return root.pathFor("Library/Duzuraz/var/vaz/" + name); }
    duzuraz::device::ISystem::Map systemDataEntries() const {
        return duzuraz::device::FileSystem::readMapFile(vazFile("systemData"));
    }
    duzuraz::device::ISystem::Map protectedEntries() const {
        auto item = readProtectedItem(vazFile("protectedData"));
        return item ? duzuraz::device::FileSystem::parseMap(*item) : duzuraz::device::ISystem::Map();
    }

    vtest::TestRoot root;
    ScopedTestHost host;
};

}  // namespace vaztest
