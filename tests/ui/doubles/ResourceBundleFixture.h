#pragma once

#include "platform/foundation/Bundle.h"
#include "tests/support/TestRoot.h"

#include <filesystem>
#include <fstream>
#include <string>

// A main bundle in a temporary root, with files written by the test.
class ResourceBundleFixture {
public:
    ResourceBundleFixture() : _path(_root.path() + "/Vimmera.app") {
        std::filesystem::create_directories(_path);
        pf::Bundle::setMainBundlePath(_path);
    }
    ~ResourceBundleFixture() { pf::Bundle::setMainBundlePath(""); }

    const std::string& bundlePath() const { return _path; }
    std::string write(const std::string& relative, const std::string& content) const {
        std::string path = _path + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

private:
    vtest::TestRoot _root;
    std::string _path;
};
