#include "ui/lists/GXNullProvider.h"

#include "ui/lists/GXControlFactory.h"

pf::Ref<GXNullProvider> GXNullProvider::sharedInstance() {
    // A function-local static is made once, thread-safely, and lives until exit.
    static const pf::Ref<GXNullProvider>& instance = pf::neverDestroyed(pf::make<GXNullProvider>());
    return instance;
}
