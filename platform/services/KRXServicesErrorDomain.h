#pragma once

// The box services framework's own error domain; the code says what failed.
inline constexpr const char* KRXServicesErrorDomain = "KRXServicesErrorDomain";
