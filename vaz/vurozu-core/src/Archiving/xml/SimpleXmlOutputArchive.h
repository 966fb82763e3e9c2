#pragma once

#include "vaz/vurozu-core/src/Archiving/OutputArchive.h"

#include <memory>
#include <sstream>
#include <string>

namespace duzuraz::archiving::xml {

// Writes entities as compact XML: each record one element named "<ns>:<record name>", its
// attributes from the record, its content whatever the record writes, with nothing added.
class SimpleXmlOutputArchive : public OutputArchive {
public:
    explicit SimpleXmlOutputArchive(const std::string& ns);

    using OutputArchive::operator<<;
    OutputArchive& operator<<(const bool& value) override;
    OutputArchive& operator<<(const float& value) override;
    OutputArchive& operator<<(const signed char& value) override;
    OutputArchive& operator<<(const short& value) override;
    OutputArchive& operator<<(const int& value) override;
    OutputArchive& operator<<(const long long& value) override;
    OutputArchive& operator<<(const unsigned char& value) override;
    OutputArchive& operator<<(const unsigned short& value) override;
    OutputArchive& operator<<(const unsigned int& value) override;
    OutputArchive& operator<<(const unsigned long long& value) override;
    OutputArchive& operator<<(const std::string& value) override;
    OutputArchive& operator<<(const IRecord& record) override;

    std::string getXml() const { return xml; }

    template <typename T>
    std::string convertToString(const T& value) {
        std::stringstream& out = conversionStream();
        out << std::boolalpha << value;
        std::string word;
        out >> word;
        out.clear();
        return word;
    }

private:
    std::string generateAttributeString(const IRecord& record);
    // Made on first use: most archives only hold nested records, and a stream is costly to make.
    std::stringstream& conversionStream();

    std::string xml;
    std::string ns;
    std::unique_ptr<std::stringstream> stream;
};

}  // namespace duzuraz::archiving::xml
