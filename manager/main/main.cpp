// Manzor: the device list, the viewer's change notices, the program password
// and the remote setup of devices.
#include "manager/main/CManagerApp.h"

int main(int argc, char** argv) {
    CManagerApp app;
    return app.InitInstance(argc, argv);
}
