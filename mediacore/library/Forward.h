#pragma once

struct AppContext;
struct LMDatabase;
struct LMLibrarySettings;
struct LMStringPool;
struct SearchCriteriaList;
class LMLibraryServices;
