// A shared library's DMAP replies as the Lanshare reader takes them from another computer: any
// bytes, read whole, then every element's integer and text taken as the library reader does.
#include "platform/services/KRXDMAPReader.h"

#include <cstddef>
#include <cstdint>

static void visit(const KRXDMAPReader::Element& element) {
    (void)element.unsignedValue();
    (void)element.integerOf("miid");
    (void)element.stringOf("minm");
    for (const auto& child : element.children) visit(child);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string reason;
    auto reader = KRXDMAPReader::readerWithData(pf::Bytes(data, data + size), &reason);
    if (!reader) return 0;
    for (const auto& element : reader->elements()) visit(element);
    return 0;
}
