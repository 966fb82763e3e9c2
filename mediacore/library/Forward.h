#pragma once

struct LMStringPool;
struct SearchCriteriaList;
class LMLibraryServices;
