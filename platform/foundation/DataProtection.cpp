#include "platform/foundation/DataProtection.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"

#include <cerrno>
#include <charconv>
#include <sys/stat.h>

namespace pf {

std::optional<int> dataProtectionVersion(int fd, Ref<Error>* error) {
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        setError(error, Error::posix(fd < 0 ? EBADF : errno, ""));
        return std::nullopt;
    }
    const std::string path = boxPath(kPFDataProtectionVersionPath);
    if (!fileExists(path)) return kPFCurrentDataProtectionVersion;
    // A number and a line end at most: anything longer is not a version.
    auto text = readRegularFileNoFollow(path, 64);
    if (!text) {
        setError(error, Error::posix(EIO, path));
        return std::nullopt;
    }
    std::string_view digits(reinterpret_cast<const char*>(text->data()), text->size());
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r' || digits.back() == ' '))
        digits.remove_suffix(1);
    int version = 0;
    auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
    if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size() || version < 0) {
        setError(error, Error::posix(EINVAL, path));
        return std::nullopt;
    }
    return version;
}

}  // namespace pf
