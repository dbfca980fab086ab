/*
 * Defines the virtual destructor out of line, which anchors the vtable here.
 */
#include "player/scan/CFileEntry.h"

CFileEntry::~CFileEntry() = default;
