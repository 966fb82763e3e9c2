#include "ui/lists/GXActionShelfControl.h"

#include "platform/base/IndexPath.h"
#include "ui/lists/GXProviderDataSourceAdapter.h"

GXActionShelfControl::GXActionShelfControl() = default;
GXActionShelfControl::~GXActionShelfControl() = default;

void GXActionShelfControl::setDataSource(pf::Ref<GXProviderDataSourceAdapter> source) {
    _dataSource = std::move(source);
}

pf::Ref<GXProviderDataSourceAdapter> GXActionShelfControl::delegate() const { return _delegate.strongRef(); }

void GXActionShelfControl::setDelegate(GXProviderDataSourceAdapter* delegate) {
    _delegate = pf::Weak<GXProviderDataSourceAdapter>(delegate);
}

void GXActionShelfControl::reloadData() { _calls.push_back("reloadData"); }
void GXActionShelfControl::updatePersistentSavedSelection() { _calls.push_back("update"); }
void GXActionShelfControl::restorePersistentSavedSelection() { _calls.push_back("restore"); }

void GXActionShelfControl::setFocusedIndexPath(pf::Ref<pf::IndexPath> path) {
    _focusedIndexPath = std::move(path);
}
