// Form feed and line feed of the printer engine: empty until the engine's operations
// land (the engine replaces this file).
#include "VellMFCApp.h"

void CVellMFCApp::Print_FF() {}
void CVellMFCApp::Print_LF() {}
