#pragma once
// The application framework in one include: windows, dialogs, controls, drawing,
// the application object and the collections.
#include "App.h"
#include "Coll.h"
#include "Ctrls.h"
#include "Dlg.h"
#include "Gdi.h"
#include "Wnd.h"
