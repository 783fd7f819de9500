// Common controls: list view, combo box, progress bar, slider and date-time picker.
#include "Ctrls.h"
#include "WndInternal.h"

namespace platform::ui {

QWidget* CreateCommonControlWidget(HWND, QWidget*) { return nullptr; }

LRESULT CommonControlProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return GenericProc(h, msg, w, l); }

} // namespace platform::ui
