#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

class GXControl;
class GXMediaMenuView;
class KRXDataItem;

// The preview of one movie or rental beside a shared library's video list: its artwork, title,
// summary, rating and the lines cast, director, producer, genre and duration that it has. It
// reuses the menu view's metadata preview when one is shown.
pf::Ref<GXControl> VideoItemMetadataPreview(GXMediaMenuView& view, const pf::Ref<KRXDataItem>& item);
