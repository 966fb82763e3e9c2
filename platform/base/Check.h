#pragma once

// PF_CHECK stays in release builds: an invariant whose breach would corrupt data.
// PF_DCHECK is for debug builds only. Neither is ever used on outside input (files, network,
// remote apps, channel pages), which is validated and answered with an error instead.

namespace pf {
[[noreturn]] void checkFailed(const char* expression, const char* file, int line);
}

#define PF_CHECK(cond)                                                                  \
    do {                                                                                \
        if (!(cond)) [[unlikely]]                                                       \
            ::pf::checkFailed(#cond, __FILE__, __LINE__);                               \
    } while (0)

#ifdef NDEBUG
#define PF_DCHECK(cond) \
    do {                \
        (void)sizeof(cond); \
    } while (0)
#define PF_DEBUG_CHECKS 0
#else
#define PF_DCHECK(cond) PF_CHECK(cond)
#define PF_DEBUG_CHECKS 1
#endif

#define PF_NOTREACHED() ::pf::checkFailed("not reached", __FILE__, __LINE__)
