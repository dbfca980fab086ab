/*
 * Defines the items' virtual destructor out of line, in one place.
 */
#include "uictrl/CMenuXPItem.h"

CMenuXPItem::~CMenuXPItem() = default;
