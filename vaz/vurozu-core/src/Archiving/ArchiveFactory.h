#pragma once

#include "vaz/vurozu-core/src/Archiving/OutputArchive.h"

#include <memory>
#include <string>

namespace duzuraz::archiving {

// Where the control protocol gets its archives; both use the namespace prefix "zado".
class ArchiveFactory {
public:
    class BufferedOutputArchive : public OutputArchive {
    public:
        virtual std::string getBuffer() const = 0;
    };

    static std::shared_ptr<BufferedOutputArchive> getBufferedOutputArchive();
    // An archive over the parsed text; every read fails when the text does not parse.
    static std::shared_ptr<InputArchive> getInputArchive(const std::string& text);

    static constexpr const char* kNamespace = "zado";
};

}  // namespace duzuraz::archiving
