#include "ui/lists/GXProviderDataSourceAdapter.h"

#include "ui/lists/GXProvider.h"

GXProviderDataSourceAdapter::GXProviderDataSourceAdapter() = default;
GXProviderDataSourceAdapter::~GXProviderDataSourceAdapter() = default;
