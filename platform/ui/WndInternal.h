#pragma once
// The layer's window records (private to platform/ui).
#include "Wnd.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QPainter;

enum class WndKind { Generic, Dialog, Edit, Static, Button, Combo, ListView, Progress, Slider, DateTime };

struct HWND__ {
    WndKind kind = WndKind::Generic;
    std::wstring className;      // as created
    WNDPROC userProc = nullptr;  // procedure of a registered class
    UINT classStyle = 0;         // CS_... of the class (CS_DBLCLKS: double clicks wanted)
    HBRUSH classBrush = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    HWND parent = nullptr;
    std::vector<HWND> children;  // creation order = tab order
    size_t childHint = 0;        // where the next sibling step is likely to start (GetWindow)
    CWnd* wnd = nullptr;         // bound object
    CWnd* wrapper = nullptr;     // layer-owned plain CWnd for a window without one
    QPointer<QWidget> widget;
    std::wstring text;           // windows other than edits
    HFONT font = nullptr;
    QRect geom;                  // position in the parent's client (or screen) coordinates
    bool visible = false;
    bool enabled = true;
    bool destroying = false;
    // Painting.
    QRect invalid;
    bool needPaint = false;
    bool inPaintQueue = false;   // listed among the windows that may need painting
    uint64_t order = 0;          // creation order (the order WM_PAINTs are sent in)
    bool erase = false;
    QRect paintRect;             // the area of the WM_PAINT being handled
    bool paintBegun = false;     // BeginPaint ran for the current WM_PAINT
    bool paintErase = false;
    QImage backing;
    QPainter* painter = nullptr; // active painter on the backing (shared by nested DCs)
    int painterRefs = 0;
    // The colours ApplyCtlColor last gave the control's widget and the palette they made.
    struct CtlLook {
        UINT msg = 0;
        bool fill = false, textSet = false, hideSel = false;
        COLORREF bg = 0, text = 0;
        QRgb editBase = 0;
        bool operator==(const CtlLook&) const = default;
    } ctlLook;
    qint64 ctlPaletteKey = -1;   // QPalette::cacheKey of that palette (-1: none yet)
    // Dialogs.
    HWND lastFocus = nullptr;
    bool modal = false;
    bool modalEnded = false;
    int modalResult = 0;
    // Edits.
    int limit = 30000;
    // Buttons.
    int check = 0;
    bool pushed = false;
    // Statics.
    HBITMAP bitmap = nullptr;
    LONG_PTR userData = 0;
    // Top-level windows: this showing of the window (a number no other showing has), when the
    // display had its image and the time of the input that brought it up (0: none), in the X
    // server's clock widened to 64 bits (see InputOnDisplay).
    uint64_t showing = 0;
    uint64_t shownAt = 0;
    uint64_t openedBy = 0;
    bool shownKnown = false;
    HWND topLevel() { HWND h = this; while (h->parent && (h->style & WS_CHILD)) h = h->parent; return h; }
};

namespace platform::ui {

// Text to and from Qt. A character that stands for a byte of no valid UTF-8 (U+DC80..U+DCFF,
// Utf8.h) stays as it is, where Qt's own conversion makes it U+FFFD: an edit given a stored
// text gives it back unchanged.
QString ToQt(std::wstring_view text);
std::wstring FromQt(const QString& text);

constexpr int kDeviceWidth = 240;
constexpr int kDeviceHeight = 320;

// The device screen (DeviceScreen.cpp): the one Qt window that hosts every top-level window.
// It is made with the first window and released, with the windows still open on it, when the
// application object goes (a post routine of QApplication's destructor, while Qt still runs).
QWidget* DeviceScreen();
void ShowDeviceScreen();
// Raises the device screen's window among the other programs' windows (not offscreen).
void ForegroundDeviceScreen();
// Stacks the top-level windows' widgets in the given order, the last on top.
void Restack(const std::vector<HWND>& bottomToTop);
// Puts what is out of date on the device screen (the windows' painted surfaces, the
// controls) on the display now, without the event loop, and returns when the display
// shows it (DisplaySync.cpp). UpdateWindow and the hiding of a top-level window use it.
void SyncDisplay();
// While one lives, a wake-up of the layer's pump that Qt delivers is kept for later: the
// pump runs again when the last one goes (a wait inside the layer that lets Qt run).
struct PumpWakesHeld {
    PumpWakesHeld();
    ~PumpWakesHeld();
    PumpWakesHeld(const PumpWakesHeld&) = delete;
    PumpWakesHeld& operator=(const PumpWakesHeld&) = delete;
};
bool InModalLoop();
// Ends the program as its own end does: WM_CLOSE to the main window.
void CloseMainWindow();
// The window that a press on h at pt (h's client coordinates) goes to, as Win32 picks it:
// a disabled control passes it to its nearest enabled parent (pt moves along); a disabled
// top-level window, or any window under a running modal box, gets nothing (nullptr).
HWND MouseTarget(HWND h, QPoint& pt);
// Whether the window and its class want double clicks (CS_DBLCLKS).
bool WantsDoubleClicks(HWND h);

bool Alive(HWND h);
// At the end of the program (the device screen's release): frees every window still open,
// its widget, record and layer-owned object, without a message; bound objects forget their
// windows.
void ReleaseAllWindows();
LRESULT Send(HWND h, UINT msg, WPARAM w, LPARAM l);
// The built-in behaviour of the window's class (edit, button, dialog...).
LRESULT ClassProc(HWND h, UINT msg, WPARAM w, LPARAM l);
LRESULT GenericProc(HWND h, UINT msg, WPARAM w, LPARAM l);
LRESULT DialogProc(HWND h, UINT msg, WPARAM w, LPARAM l);
// Creates the Qt widget of a window (called at creation).
void CreateWidget(HWND h);
void SyncGeometry(HWND h);
void ApplyFont(HWND h);
void Repaint(HWND h, const QRect& r);
void EnsureBacking(HWND h);
// Painter on the window's backing (shared while nested), and its release.
QPainter* AcquirePainter(HWND h);
void ReleasePainter(HWND h);
// Whether the window and all its parents are shown.
bool ReallyVisible(HWND h);
// Is the window the main window of the application (destroying it posts WM_QUIT).
bool IsMainWindow(HWND h);
void OnWindowDestroyed(HWND h);
void KillWindowTimers(HWND h);
void WakePump();
// A window may have become visible (shown, made a child): the windows whose paint waited for
// that are looked at again.
void VisibilityChanged();
// Counts a change WindowsChangeCount reports.
void WindowsChanged();
// Input goes only to a window that was on the display when it was made (InputOnDisplay.cpp).
// The layer reports the top-level windows that it shows and hides (with the showings of the
// shown top-level windows under the one that goes) and each user input it takes off its
// queue, and the device screen calls BeforeScreenToDisplay before it hands its image to the
// display and AfterScreenToDisplay once it has.
void TopLevelShown(HWND h);
void TopLevelHidden(HWND h, std::vector<uint64_t> over);
void UserInputTaken(quint64 time);
void BeforeScreenToDisplay();
void AfterScreenToDisplay();
// Whether input made at `time` (an input event's time; 0: none) at `where` (device screen
// points) goes to h: h's top-level window was on the display then (for a key, or a screen
// brought up by an input made before it), and no window that has gone since lay over it there.
bool MadeOnDisplay(HWND h, const QRect& where, quint64 time, bool key);
// Where a window lies on the device screen.
QRect OnDeviceScreen(HWND h);
// Synthesised input from Qt (user input), with its time.
void QueueUserKey(UINT vk, bool down, wchar_t ch, quint64 time);
void QueueUserMouse(HWND h, UINT msg, QPoint client, quint64 time);
HWND ControlAt(HWND h, QPoint client);
// Colours for a control from its parent's WM_CTLCOLOR*.
void ApplyCtlColor(HWND h);
std::wstring DefaultFace();
QFont QFontFromHandle(HFONT f);
QFont DefaultGuiFont();
COLORREF BrushColor(HBRUSH b, bool* isNull = nullptr);
void NotifyParent(HWND h, UINT code);
// An edit's text set last, given to its line edit (see EditBox); nothing for other windows.
void ApplyEditText(HWND h);
// Qt's focus to the edit that has the layer's (or off the one that lost it), keeping the
// selection of the edit that loses it: the focus moves of edits reach Qt late, when the pump
// lets Qt run (see EditProc).
void ApplyEditFocus();
// Everything the edits hold back from Qt given to it (texts, focus): before Qt runs, paints
// or a widget is handed out.
void SyncEditsToQt();
std::vector<HWND> AllWindows();
HWND NewWindow(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int w,
               int hgt, HWND parent, UINT id, CWnd* bind);
void RunModalLoop(HWND h);
QPalette DefaultPalette();
// Common controls (list view, combo box, progress, slider, date-time picker).
QWidget* CreateCommonControlWidget(HWND h, QWidget* parent);
// A combo box whose drop-down list opens on the device screen (ComboBox.cpp).
QComboBox* NewComboBox(HWND h, QWidget* parent);
LRESULT CommonControlProc(HWND h, UINT msg, WPARAM w, LPARAM l);
void ForwardKeyToQt(HWND h, UINT vk);
// Runs a function in the posted-message order (notifications raised inside Qt's handlers).
void PostCallback(std::function<void()> fn);

} // namespace platform::ui
