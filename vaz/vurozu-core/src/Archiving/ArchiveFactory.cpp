#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"

#include "vaz/vurozu-core/src/Archiving/xml/SimpleXmlOutputArchive.h"
#include "vaz/vurozu-core/src/Archiving/xml/XmlInputArchive.h"
#include "vaz/vurozu-core/src/XML/ExpatParser.h"

namespace duzuraz::archiving {

namespace {

class BufferedXmlOutputArchive : public ArchiveFactory::BufferedOutputArchive {
public:
    explicit BufferedXmlOutputArchive(std::shared_ptr<xml::SimpleXmlOutputArchive> archive)
        : mArchive(std::move(archive)) {}

    using OutputArchive::operator<<;
    OutputArchive& operator<<(const bool& v) override { return forward(v); }
    OutputArchive& operator<<(const float& v) override { return forward(v); }
    OutputArchive& operator<<(const signed char& v) override { return forward(v); }
    OutputArchive& operator<<(const short& v) override { return forward(v); }
    OutputArchive& operator<<(const int& v) override { return forward(v); }
    OutputArchive& operator<<(const long long& v) override { return forward(v); }
    OutputArchive& operator<<(const unsigned char& v) override { return forward(v); }
    OutputArchive& operator<<(const unsigned short& v) override { return forward(v); }
    OutputArchive& operator<<(const unsigned int& v) override { return forward(v); }
    OutputArchive& operator<<(const unsigned long long& v) override { return forward(v); }
    OutputArchive& operator<<(const std::string& v) override { return forward(v); }
    OutputArchive& operator<<(const IRecord& v) override { return forward(v); }
    std::string getBuffer() const override { return mArchive->getXml(); }

private:
    template <typename T>
    OutputArchive& forward(const T& value) {
        *mArchive << value;
        return *this;
    }
    std::shared_ptr<xml::SimpleXmlOutputArchive> mArchive;
};

class InputArchiveWrapper : public InputArchive {
public:
    explicit InputArchiveWrapper(std::unique_ptr<duzuraz::xml::INode> parsed) : root(std::move(parsed)) {
        if (root) archive = std::make_shared<xml::XmlInputArchive>(root.get(), ArchiveFactory::kNamespace);
    }
    // The archive points into the tree, so it goes first.
    ~InputArchiveWrapper() override { archive.reset(); }

    bool operator>>(bool& v) override { return forward(v); }
    bool operator>>(float& v) override { return forward(v); }
    bool operator>>(signed char& v) override { return forward(v); }
    bool operator>>(short& v) override { return forward(v); }
    bool operator>>(int& v) override { return forward(v); }
    bool operator>>(long long& v) override { return forward(v); }
    bool operator>>(unsigned char& v) override { return forward(v); }
    bool operator>>(unsigned short& v) override { return forward(v); }
    bool operator>>(unsigned int& v) override { return forward(v); }
    bool operator>>(unsigned long long& v) override { return forward(v); }
    bool operator>>(std::string& v) override { return forward(v); }
    bool operator>>(IRecord& v) override { return forward(v); }

private:
    template <typename T>
    bool forward(T& value) {
        return archive ? (*archive >> value) : false;
    }
    std::unique_ptr<duzuraz::xml::INode> root;
    std::shared_ptr<xml::XmlInputArchive> archive;
};

}  // namespace

std::shared_ptr<ArchiveFactory::BufferedOutputArchive> ArchiveFactory::getBufferedOutputArchive() {
    return std::make_shared<BufferedXmlOutputArchive>(std::make_shared<xml::SimpleXmlOutputArchive>(kNamespace));
}

std::shared_ptr<InputArchive> ArchiveFactory::getInputArchive(const std::string& text) {
    duzuraz::xml::ExpatParser parser;
    return std::make_shared<InputArchiveWrapper>(parser.parse(text));
}

}  // namespace duzuraz::archiving
