#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace mctest {

// Standard output of a shell command (its exit status in `status`).
inline std::string runCommand(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, n);
    int result = pclose(pipe);
    if (status) *status = result;
    return output;
}

// A temporary file holding `bytes`, removed with the object.
class TempBytesFile {
public:
    explicit TempBytesFile(const std::vector<uint8_t>& bytes) {
        char name[] = "/tmp/vimmera-sharing-XXXXXX";
        int fd = mkstemp(name);
        _path = name;
        if (fd >= 0) {
            if (!bytes.empty()) (void)!write(fd, bytes.data(), bytes.size());
            close(fd);
        }
    }
    ~TempBytesFile() { unlink(_path.c_str()); }
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

}  // namespace mctest
