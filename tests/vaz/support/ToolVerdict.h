#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace vaztest {

// True when `command FILE` exits 0 for a file holding the text. Each call writes its own
// file: the cases of one program run side by side under ctest, and a shared name let one
// case's text be checked by another's tool.
inline bool toolAccepts(const std::string& command, const std::string& text) {
    std::string path = testing::TempDir() + "/tool-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    const bool accepted = written && std::system((command + " '" + path + "' > /dev/null 2>&1").c_str()) == 0;
    unlink(path.c_str());
    return accepted;
}

// Every JSON value in the text reads.
inline bool jqAccepts(const std::string& json) { return toolAccepts("jq -e .", json); }

// The text is a well-formed XML document.
inline bool xmllintAccepts(const std::string& xml) { return toolAccepts("xmllint --noout", xml); }

}  // namespace vaztest
