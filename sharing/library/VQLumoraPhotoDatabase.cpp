#include "sharing/library/VQLumoraPhotoDatabase.h"

#include "mediacore/library/LMLibraryServices.h"

VQLumoraPhotoDatabase::~VQLumoraPhotoDatabase() { LMPhotoLibraryDispose(_library); }
