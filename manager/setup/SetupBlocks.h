// The blocks of one remote setup session, one per page, with each page's
// loaded flag (the Record page has two). The session loads and saves them;
// the page widgets show and edit them.
#pragma once

#include "manager/setup/CommSetupBlock.h"
#include "manager/setup/EventSetupBlock.h"
#include "manager/setup/RecordSetupBlock.h"
#include "manager/setup/ScreenSetupBlock.h"
#include "manager/setup/SystemSetupBlock.h"
#include "manager/setup/WebInfoBlock.h"

struct SetupBlocks {
    ScreenSetupBlock screen;
    RecordSetupBlock record;  // keeps its own two flags
    EventSetupBlock event;
    CommSetupBlock comm;
    SystemSetupBlock system;
    WebInfoBlock basic;
    bool screenLoaded = false;
    bool eventLoaded = false;
    bool commLoaded = false;
    bool systemLoaded = false;
    bool basicLoaded = false;
};
