/*
 * Supplies the module's helpers: OpenSSL error reporting, random bytes, instrumentation settings,
 * hex and dump formatting, time stamps and file saving. The formatters build on toHexString, and
 * the short form takes its layout from Env. Saving an instrumentation file joins several of them:
 * uniqueTime completes the name and save creates the file.
 */
#include "vaz/vurozu-core/src/RODO/RodoSupport.h"

#include "platform/foundation/FileSystem.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <locale>
#include <sstream>

namespace rodo {

OpenSSLException::~OpenSSLException() = default;

void OpenSSLException::throw_message(const std::string& step, const char*, int, const char*) {
    std::string errors;
    if (BIO* bio = BIO_new(BIO_s_mem())) {
        // Moves the queued OpenSSL errors of this thread into the memory buffer as text.
        ERR_print_errors(bio);
        char* text = nullptr;
        const long length = BIO_get_mem_data(bio, &text);
        // The text belongs to the BIO, so it is copied before BIO_free.
        if (length > 0 && text) errors.assign(text, static_cast<size_t>(length));
        BIO_free(bio);
    }
    // Still needed when BIO_new fails: the queue has then not been read, and old errors would show
    // up in a later report.
    ERR_clear_error();
    throw OpenSSLException(step, errors);
}

bool Random::init_ = false;

Bytes Random::next(unsigned long n) {
    if (!init_) throw OpenSSLException("Random must be initialized before use");
    Bytes bytes(n);
    // A request for 0 bytes skips the generator and returns an empty vector. Any result but 1
    // throws, so a buffer that was not filled is never returned.
    if (n > 0 && RAND_bytes(bytes.data(), static_cast<int>(n)) != 1) RODO_THROW("RAND_bytes");
    return bytes;
}

Env* Env::instance_ = nullptr;
std::string Env::insDir_ = "/var/vaz/instrumentation";
std::map<Component, bool> Env::insComponents_;

Env& Env::instance() {
    if (!instance_) instance_ = new Env();
    return *instance_;
}

bool Env::getInstrumentation(Component component) {
    // A component not seen before is entered as false, and an existing setting is left alone. A
    // query can therefore add to the map.
    return insComponents_.try_emplace(component, false).first->second;
}

duzuraz::DURAdiroz::Mutex Util::sMutex;

namespace {
constexpr char kDigits[] = "0123456789abcdef";
}

// Two digits, high half first: 5 gives "05", while the 32-bit overload gives "5". The argument's
// type thus decides the padding.
std::string Util::toHexString(uint8_t byte) { return {kDigits[byte >> 4], kDigits[byte & 0x0F]}; }

std::string Util::toHexString(uint32_t number) {
    std::string text;
    // The lowest digit is taken first and each later one goes in front: 500 yields 4, f, 1 and so
    // "1f4". The test comes last so that 0 gives "0" and not an empty text.
    do {
        text.insert(text.begin(), kDigits[number & 0x0F]);
        number >>= 4;
    } while (number);
    return text;
}

std::string Util::toHexString(const uint8_t* data, size_t length, const std::string& separator) {
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        if (i) text += separator;
        text += toHexString(data[i]);
    }
    return text;
}

std::string Util::toBinaryString(uint8_t byte) {
    std::string text;
    for (int bit = 7; bit >= 0; --bit) text += (byte >> bit) & 1 ? '1' : '0';
    return text;
}

// A power of two has one bit set, which number - 1 clears: 8 & 7 is 0, but 6 & 5 is 4. Zero is
// excluded first, as it would pass the bit test.
bool Util::isPowerOf2(uint32_t number) { return number && !(number & (number - 1)); }

char Util::toAlpha(uint8_t byte) { return byte >= 32 && byte <= 126 ? static_cast<char>(byte) : '.'; }

std::string Util::toSpacedHexString(uint32_t number, size_t width) {
    std::string text = toHexString(number);
    // Pads on the left and never cuts: 255 at width 6 becomes four spaces and "ff".
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string Util::toFormatString(const std::string& title, int, int level, int size) {
    // level * size must not be negative, because it is converted to an unsigned length.
    return std::string(static_cast<size_t>(level * size), ' ') + title + ":\n";
}

std::string Util::toFormatHexString(const uint8_t* data, size_t length, const std::string& title, int width,
                                    int level, const std::string& separator, int size) {
    const std::string unit(static_cast<size_t>(size), ' ');
    std::string prefix;
    for (int i = 0; i < level; ++i) prefix += unit;
    // Returning here also keeps length - 1 below from wrapping round at zero.
    if (length == 0) return prefix + title + ":  (NULL)";
    // The length of the one-line form, where 3 stands for the colon and two spaces. Level 1, size
    // 2, title "Key" and 4 bytes with ":" give 2 + 8 + 3 + 3 + 3 = 19, so a width of 20 is needed.
    const size_t oneLine = static_cast<size_t>(level * size) + 2 * length + title.size() +
                           separator.size() * (length - 1) + 3;
    if (oneLine < static_cast<size_t>(width))
        return prefix + title + ":  " + toHexString(data, length, separator) + "\n";
    std::string text = prefix + title + ":\n";
    const int room = width - size * (level + 1);
    // Each byte is counted with a separator. Width 20, size 2 and level 1 leave room for 16
    // characters, so a one-character separator gives 16 / 3 = 5 bytes a line.
    size_t per = room > 0 ? static_cast<size_t>(room) / (separator.size() + 2) : 1;
    // A separator wider than the room gives 0, and the loop below would then never advance.
    if (per == 0) per = 1;
    for (size_t offset = 0; offset < length; offset += per)
        text += prefix + unit + toHexString(data + offset, std::min(per, length - offset), separator) + "\n";
    return text;
}

std::string Util::toFormatHexString(const Bytes& data, const std::string& title) {
    const Env& env = Env::instance();
    return toFormatHexString(data, title, env.lineWidth, env.indentLevel, env.separator, env.indentSize);
}

std::string Util::hexAsciiDump(const uint8_t* data, size_t length, size_t perLine, const std::string& separator) {
    std::string text;
    if (perLine == 0) return text;
    for (size_t offset = 0; offset < length; offset += perLine) {
        const size_t count = std::min(perLine, length - offset);
        text += toSpacedHexString(static_cast<uint32_t>(offset), 6) + ": " +
                toHexString(data + offset, count, separator);
        // Keeps the text column aligned on a short last row, given a one-character separator: 10
        // bytes of 16 take 29 characters, and 18 more make the 47 of a full row.
        text.append(3 * (perLine - count), ' ');
        text += "    ";
        for (size_t i = 0; i < count; ++i) text += toAlpha(data[offset + i]);
        text.append(perLine - count, ' ');
        text += "\n";
    }
    return text;
}

std::string Util::currentTime() {
    std::ostringstream out;
    // The classic locale keeps digit grouping out of the number, whatever the global locale is.
    out.imbue(std::locale::classic());
    out << duzuraz::DURAdiroz::Time::now().ms() / 1000;
    return out.str();
}

std::string Util::uniqueTime() {
    static std::string last;
    static unsigned counter = 0;
    sMutex.lock();
    const std::string now = currentTime();
    // Calls within one second are told apart by the counter: 1000.0, 1000.1, then 1000.0 style
    // numbering restarts at 0 for second 1001. The clock is read under the lock, so that last and
    // counter belong to the same reading.
    counter = now == last ? counter + 1 : 0;
    last = now;
    const std::string result = now + "." + std::to_string(counter);
    sMutex.unlock();
    return result;
}

bool Util::save(const std::string& path, const Bytes& data) {
    // O_EXCL and O_NOFOLLOW make this fail on a name that already exists, links included, so
    // nothing is overwritten. Only the owner may read or write the new file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < data.size()) {
        // write may accept only part of the data, so the loop goes on from where it stopped. An
        // error or a zero result ends it, and the size comparison then returns false.
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    ::close(fd);
    return written == data.size();
}

bool Util::saveInstrumentationFile(const std::string& name, const Bytes& data) {
    if (name.empty()) return false;
    const std::string folder = pf::boxPath(Env::insDir_);
    // The time suffix gives repeated saves under one name separate files, which save needs because
    // it refuses existing ones.
    const std::string file = pf::childPath(folder, name + "." + uniqueTime());
    if (folder.empty() || file.empty()) return false;
    std::error_code ignored;
    // Only the parents are made here, with default permissions; the folder itself is made by mkdir
    // so that it is private to the owner. Errors are ignored because an existing folder is the
    // normal case.
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ignored);
    ::mkdir(folder.c_str(), 0700);
    save(file, data);
    return true;
}

}  // namespace rodo
