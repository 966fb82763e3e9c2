#pragma once

namespace duzuraz {

// Base of the client's classes that own threads, locks or registrations and must not be copied.
class Noncopyable {
protected:
    Noncopyable() = default;
    ~Noncopyable() = default;

public:
    Noncopyable(const Noncopyable&) = delete;
    Noncopyable& operator=(const Noncopyable&) = delete;
};

}  // namespace duzuraz
