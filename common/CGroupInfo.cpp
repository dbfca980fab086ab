#include "common/CGroupInfo.h"

// Out of line, so the class has one home for its virtual table.
CGroupInfo::~CGroupInfo() = default;
