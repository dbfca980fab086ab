// A separator line of a CMenuXP.
#pragma once

#include "uictrl/CMenuXPItem.h"

class UTRIX_API CMenuXPSeparator : public CMenuXPItem {
public:
    CMenuXPSeparator() { m_bSeparator = true; }
};
