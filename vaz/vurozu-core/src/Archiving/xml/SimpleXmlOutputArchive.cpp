#include "vaz/vurozu-core/src/Archiving/xml/SimpleXmlOutputArchive.h"

#include "vaz/vurozu-core/src/Archiving/IRecord.h"
#include "vaz/vurozu-core/src/XML/SimpleXmlEncoder.h"

#include <locale>

namespace duzuraz::archiving::xml {

SimpleXmlOutputArchive::SimpleXmlOutputArchive(const std::string& ns) : ns(ns) {}

std::stringstream& SimpleXmlOutputArchive::conversionStream() {
    if (!stream) {
        stream = std::make_unique<std::stringstream>();
        stream->imbue(std::locale::classic());
    }
    return *stream;
}

OutputArchive& SimpleXmlOutputArchive::operator<<(const bool& value) {
    xml += convertToString(value);
    return *this;
}
OutputArchive& SimpleXmlOutputArchive::operator<<(const float& value) {
    xml += convertToString(static_cast<double>(value));
    return *this;
}
OutputArchive& SimpleXmlOutputArchive::operator<<(const signed char& value) {
    xml += convertToString(static_cast<int>(value));
    return *this;
}
OutputArchive& SimpleXmlOutputArchive::operator<<(const short& value) {
    xml += convertToString(value);
    return *this;
}
OutputArchive& SimpleXmlOutputArchive::operator<<(const int& value) {
    xml += convertToString(value);
    return *this;
}
OutputArchive& SimpleXmlOutputArchive::operator<<(const long long& value) {
    xml += convertToString(value);
    return *this;
}
OutputArchive& SimpleXmlOutputArchive::operator<<(const unsigned char& value) {
    xml += convertToString(static_cast<unsigned int>(value));
    return *this;
}
OutputArchive& SimpleXmlOutputArchive::operator<<(const unsigned short& value) {
    xml += convertToString(value);
    return *this;
}
OutputArchive& SimpleXmlOutputArchive::operator<<(const unsigned int& value) {
    xml += convertToString(value);
    return *this;
}
OutputArchive& SimpleXmlOutputArchive::operator<<(const unsigned long long& value) {
    xml += convertToString(value);
    return *this;
}
OutputArchive& SimpleXmlOutputArchive::operator<<(const std::string& value) {
    xml += duzuraz::xml::SimpleXmlEncoder::encode(value);
    return *this;
}

std::string SimpleXmlOutputArchive::generateAttributeString(const IRecord& record) {
    std::string text;
    for (const auto& [name, value] : record.getAttributes()) {
        text += ' ';
        text += name;
        text += "=\"";
        text += duzuraz::xml::SimpleXmlEncoder::encode(value);
        text += '"';
    }
    return text;
}

OutputArchive& SimpleXmlOutputArchive::operator<<(const IRecord& record) {
    const std::string name = ns.empty() ? record.getRecordName() : ns + ":" + record.getRecordName();
    SimpleXmlOutputArchive child(ns);
    record.writeValue(child);
    xml += '<';
    xml += name;
    xml += generateAttributeString(record);
    if (child.xml.empty()) {
        xml += "/>";
    } else {
        xml += '>';
        xml += child.xml;
        xml += "</";
        xml += name;
        xml += '>';
    }
    return *this;
}

}  // namespace duzuraz::archiving::xml
