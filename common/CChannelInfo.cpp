#include "common/CChannelInfo.h"

// Out of line, so the class has one home for its virtual table.
CChannelInfo::~CChannelInfo() = default;
