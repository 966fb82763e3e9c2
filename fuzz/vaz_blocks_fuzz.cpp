// Block-encoded values from any bytes, as the service's messages carry them: decoding never
// crashes, and what decodes encodes back to a form that decodes to the same value; the service's
// Diffie-Hellman public key is read from the same bytes.
#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/RODO/Asn1.h"
#include "vaz/vurozu-core/src/RODO/DiffieHellman.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const rodo::Bytes bytes(data, data + size);
    if (auto key = rodo::DHPubKey::decodeB64(duzuraz::DURAdiroz::Base64::encode(bytes))) {
        PF_CHECK(key->version() == 2 || (key->version() == 1 && key->key().size() >= 125 && key->key().size() <= 129));
        rodo::Buffer out;
        PF_CHECK(key->encode(out));
    }
    rodo::Buffer in(bytes);
    rodo::UInt32 number;
    rodo::UInt8 byte;
    (void)in.nextUInt8(byte);
    (void)in.nextUInt32(number);
    for (int i = 0; i < 4; ++i) {
        rodo::OctetString value;
        if (!in.nextOctetString(value)) break;
        rodo::Buffer out;
        PF_CHECK(out.put(value));
        rodo::Buffer again(out.toByteArray());
        rodo::OctetString back;
        PF_CHECK(again.nextOctetString(back));
        PF_CHECK(back.toByteArray() == value.toByteArray());
        PF_CHECK(again.unread() == 0);
    }
    return 0;
}
