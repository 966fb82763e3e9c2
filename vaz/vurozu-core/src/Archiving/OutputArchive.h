#pragma once

#include <string>

namespace duzuraz::archiving {

class IRecord;

class OutputArchive {
public:
    virtual ~OutputArchive() = default;
    virtual OutputArchive& operator<<(const bool& value) = 0;
    virtual OutputArchive& operator<<(const float& value) = 0;
    virtual OutputArchive& operator<<(const signed char& value) = 0;
    virtual OutputArchive& operator<<(const short& value) = 0;
    virtual OutputArchive& operator<<(const int& value) = 0;
    virtual OutputArchive& operator<<(const long long& value) = 0;
    virtual OutputArchive& operator<<(const unsigned char& value) = 0;
    virtual OutputArchive& operator<<(const unsigned short& value) = 0;
    virtual OutputArchive& operator<<(const unsigned int& value) = 0;
    virtual OutputArchive& operator<<(const unsigned long long& value) = 0;
    virtual OutputArchive& operator<<(const std::string& value) = 0;
    virtual OutputArchive& operator<<(const IRecord& record) = 0;

    // A literal would otherwise be written as the bool "true".
    OutputArchive& operator<<(const char* value) { return *this << std::string(value ? value : ""); }
    OutputArchive& operator<<(const long& value) { return *this << static_cast<long long>(value); }
    OutputArchive& operator<<(const unsigned long& value) { return *this << static_cast<unsigned long long>(value); }
};

class InputArchive {
public:
    virtual ~InputArchive() = default;
    // True when a value was read; false (the target unchanged) when there was none.
    virtual bool operator>>(bool& value) = 0;
    virtual bool operator>>(float& value) = 0;
    virtual bool operator>>(signed char& value) = 0;
    virtual bool operator>>(short& value) = 0;
    virtual bool operator>>(int& value) = 0;
    virtual bool operator>>(long long& value) = 0;
    virtual bool operator>>(unsigned char& value) = 0;
    virtual bool operator>>(unsigned short& value) = 0;
    virtual bool operator>>(unsigned int& value) = 0;
    virtual bool operator>>(unsigned long long& value) = 0;
    virtual bool operator>>(std::string& value) = 0;
    virtual bool operator>>(IRecord& record) = 0;
};

}  // namespace duzuraz::archiving
