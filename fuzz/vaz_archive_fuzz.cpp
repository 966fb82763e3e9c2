// The Duzuraz client's XML input archive from any text: reading records, text and numbers out of
// whatever parsed never crashes.
#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/Archiving/IRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace duzuraz::archiving;

// Reads a nested record of each of a few names, to the depth the input offers.
class AnyRecord : public Entity {
public:
    AnyRecord(const std::string& name, int depth) : Entity(name), mDepth(depth) {}
    void writeValue(OutputArchive&) const override {}
    bool readValue(InputArchive& archive) override {
        std::string text;
        long long number = 0;
        unsigned char byte = 0;
        archive >> text;
        archive >> number;
        archive >> byte;
        if (mDepth < 8) {
            for (const char* name : {"a", "b", "item"}) {
                AnyRecord child(name, mDepth + 1);
                while (archive >> child) {}
            }
        }
        return true;
    }

private:
    int mDepth;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto archive = ArchiveFactory::getInputArchive(std::string(reinterpret_cast<const char*>(data), size));
    for (const char* name : {"a", "b", "item"}) {
        AnyRecord record(name, 0);
        (void)(*archive >> record);
    }
    return 0;
}
