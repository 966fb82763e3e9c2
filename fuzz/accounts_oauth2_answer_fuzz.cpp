// A token endpoint's answer from any bytes: reading never crashes, never both grants access and
// carries an error, and grants only with a non-empty access token.
#include "accounts/KRXOAuth2TokenResponse.h"
#include "platform/base/Check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::Bytes body(data, data + size);
    for (int32_t status : {200, 400}) {
        auto answer = KRXOAuth2TokenResponse::tokenResponseFromResponseData(status, body);
        if (answer->grantsAccess()) {
            PF_CHECK(status == 200 && !answer->error());
            PF_CHECK(answer->accessToken() && !answer->accessToken()->empty());
        }
    }
    return 0;
}
