#include "platform/speech/WAVSpeechSink.h"

#include "platform/speech/SpeechError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pf {

namespace {

void putLittle(unsigned char* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

Ref<Error> outputError(const std::string& path) {
    Ref<Error> underlying = Error::posix(errno, path);
    return Error::errorWithDomainCodeUserInfo(
        PFSpeechErrorDomain, kPFSpeechErrorOutputFailed,
        Value(Value::Dictionary{{PFUnderlyingErrorKey, Value(Ref<Object>(underlying))}}));
}

}  // namespace

WAVSpeechSink::WAVSpeechSink(std::string path) : _path(std::move(path)) {}

WAVSpeechSink::~WAVSpeechSink() {
    if (_file) std::fclose(_file);
}

double WAVSpeechSink::fileSeconds() const {
    std::lock_guard lock(_mutex);
    return _fileRate > 0 ? static_cast<double>(_dataBytes) / 2 / _fileRate : 0;
}

bool WAVSpeechSink::doBegin(int sampleRate, Ref<Error>* error) {
    std::lock_guard lock(_mutex);
    if (_file) return true;
    int fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, outputError(_path));
        return false;
    }
    _file = ::fdopen(fd, "wb");
    if (!_file) {
        setError(error, outputError(_path));
        ::close(fd);
        return false;
    }
    _fileRate = sampleRate;
    _dataBytes = 0;
    return writeHeader(error);
}

bool WAVSpeechSink::writeHeader(Ref<Error>* error) {
    // The canonical 44-byte header of a PCM file.
    unsigned char header[44];
    std::memcpy(header, "RIFF", 4);
    putLittle(header + 4, static_cast<uint32_t>(36 + _dataBytes), 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    putLittle(header + 16, 16, 4);
    putLittle(header + 20, 1, 2);  // PCM
    putLittle(header + 22, 1, 2);  // mono
    putLittle(header + 24, static_cast<uint32_t>(_fileRate), 4);
    putLittle(header + 28, static_cast<uint32_t>(_fileRate * 2), 4);
    putLittle(header + 32, 2, 2);
    putLittle(header + 34, 16, 2);
    std::memcpy(header + 36, "data", 4);
    putLittle(header + 40, static_cast<uint32_t>(_dataBytes), 4);
    if (std::fseek(_file, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, _file) != sizeof header ||
        std::fseek(_file, 0, SEEK_END) != 0 || std::fflush(_file) != 0) {
        setError(error, outputError(_path));
        return false;
    }
    return true;
}

bool WAVSpeechSink::doWrite(const int16_t* samples, size_t count, Ref<Error>* error) {
    std::lock_guard lock(_mutex);
    if (!_file) return false;
    // The header's sizes are 32-bit; a file stops growing before they would wrap.
    if (_dataBytes + count * 2 > 0xFFFFFF00u) {
        errno = EFBIG;
        setError(error, outputError(_path));
        return false;
    }
    unsigned char buffer[4096];
    size_t done = 0;
    while (done < count) {
        size_t n = std::min(count - done, sizeof buffer / 2);
        for (size_t i = 0; i < n; ++i) putLittle(buffer + 2 * i, static_cast<uint16_t>(samples[done + i]), 2);
        if (std::fwrite(buffer, 2, n, _file) != n) {
            setError(error, outputError(_path));
            return false;
        }
        done += n;
    }
    _dataBytes += count * 2;
    return true;
}

bool WAVSpeechSink::doFinish(Ref<Error>* error) {
    std::lock_guard lock(_mutex);
    if (!_file) return false;
    return writeHeader(error);
}

void WAVSpeechSink::doCancel() {
    std::lock_guard lock(_mutex);
    // What was written stays in the file; the header counts it so the file stays readable.
    if (_file) (void)writeHeader(nullptr);
}

}  // namespace pf
