#pragma once

#include "vaz/vurozu-core/src/Archiving/OutputArchive.h"

#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace duzuraz::xml {
class INode;
}

namespace duzuraz::archiving::xml {

// Reads entities from a parsed tree. Each record read takes the first untaken child element of
// the wanted name ("<ns>:<record name>", compared as written), so repeated reads of one name walk
// a list in document order. The tree belongs to the caller and outlives the archive.
class XmlInputArchive : public InputArchive {
public:
    XmlInputArchive(const duzuraz::xml::INode* node, const std::string& ns);

    bool operator>>(bool& value) override { return readValue(value); }
    bool operator>>(float& value) override { return readValue(value); }
    bool operator>>(signed char& value) override;
    bool operator>>(short& value) override { return readValue(value); }
    bool operator>>(int& value) override { return readValue(value); }
    bool operator>>(long long& value) override { return readValue(value); }
    bool operator>>(unsigned char& value) override;
    bool operator>>(unsigned short& value) override { return readValue(value); }
    bool operator>>(unsigned int& value) override { return readValue(value); }
    bool operator>>(unsigned long long& value) override { return readValue(value); }
    bool operator>>(std::string& value) override;
    bool operator>>(IRecord& record) override;

    static void initializeIndexVector(std::vector<unsigned>& indexes, unsigned count);

private:
    // True when the element had text; the target changes only when the text held a value.
    template <typename T>
    bool readValue(T& value) {
        std::string text;
        if (!currentText(text)) return false;
        std::istringstream stream(text);
        stream.imbue(std::locale::classic());
        T parsed{};
        stream >> std::boolalpha >> parsed;
        if (!stream.fail()) value = parsed;
        consumed = true;
        return true;
    }
    bool currentText(std::string& text) const;

    const duzuraz::xml::INode* node;
    bool consumed = false;
    std::string ns;
    std::vector<unsigned> unread;
};

}  // namespace duzuraz::archiving::xml
