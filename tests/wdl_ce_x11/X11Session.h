#pragma once
// The real WDL_CE program on its own Xvfb display, driven only by real X input (xdotool
// taps at screen coordinates and key presses) and watched through screenshots of its one
// window and through its database file.
#include <QImage>
#include <QRect>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct xcb_connection_t;

class X11Session {
public:
    // Starts Xvfb on a free display and WDL_CE on the device folder. Empty when it worked,
    // else why not.
    std::string Start(const std::string& deviceRoot);
    // Ends the program and starts it again on the same display and device folder.
    std::string Restart();
    // The same, calling `meanwhile` from the program's start on until it returns false (or
    // the deadline passes), before the program's window is looked for.
    std::string RestartWhile(const std::function<bool()>& meanwhile);
    // The size of the display of the next Start (480 x 400 unless set; the device screen lies
    // at its origin).
    void SetDisplaySize(int width, int height) { m_displaySize = std::to_string(width) + "x" + std::to_string(height) + "x24"; }
    // Environment entries ("NAME=value") of the program's next starts.
    void SetProgramEnv(std::vector<std::string> env) { m_programEnv = std::move(env); }
    void Stop();
    ~X11Session() { Stop(); }

    // Runs a command with DISPLAY set to the session's display; its output.
    std::string Run(const std::string& command, int* status = nullptr) const;
    // Taps at a point of the device screen; several points are tapped gapMs apart.
    void Tap(int x, int y) const;
    void TapAll(const std::vector<std::pair<int, int>>& points, int gapMs) const;
    // Presses at one point, moves in steps to another and lets go there.
    void Drag(std::pair<int, int> from, std::pair<int, int> to) const;
    // Two quick taps at one point.
    void DoubleTap(int x, int y) const;
    // A tap through XTEST on the session's own connection, a fraction of a millisecond
    // (xdotool takes tens): returns once the X server has carried it out.
    void QuickTap(int x, int y) const;
    // Taps at a point and at once types text, the keys gapMs apart.
    void TapThenType(int x, int y, const std::string& text, int gapMs) const;
    // Types text with real key presses.
    void Type(const std::string& text) const;
    // Presses a key by its X name ("Return").
    void Key(const std::string& name) const;
    // A screenshot of the program's window.
    QImage Shot() const;
    // A screenshot of the whole display (screen points; the device screen lies at its origin).
    QImage ScreenShot() const;
    // Waits (up to a generous deadline) until the screenshot satisfies the condition;
    // saves the last screenshot as the artefact x11_<name>.png either way.
    bool WaitFor(const std::string& name, const std::function<bool(const QImage&)>& shows) const;
    // The program's window as the X server holds it now, read straight from the server
    // (GetImage, about a millisecond: fast enough to watch work that runs for a moment).
    QImage Grab() const;
    // The device screen's place on the display (its origin, 240 x 320) as the X server holds
    // it now, whether the program's window is there yet or not.
    QImage GrabDisplay() const;
    // Grabs until one satisfies the condition, while `going` holds (checked after each
    // grab), for at most `seconds`; saves the last grab as x11_<name>.png either way.
    bool WatchFor(const std::string& name, const std::function<bool(const QImage&)>& shows,
                  const std::function<bool()>& going, int seconds) const;
    // The program's visible top-level X windows.
    int TopLevelWindows() const;
    // Where another top-level window of the program than the device screen lies (a
    // drop-down list), in screen points; empty when there is none.
    QRect Popup() const;
    // Waits (up to the deadline) until such a window is there; empty when none came.
    QRect WaitForPopup() const;
    // Waits until there is none; false when one stayed.
    bool WaitForNoPopup() const;
    // Starts watching the windows that the display makes, moves and maps (xev on its root
    // window); returns once the watch is seen to receive events.
    bool WatchWindows();
    // Where each window mapped since WatchWindows lay when the display mapped it, in the
    // order of mapping, once at least so many were mapped (or the deadline passed); ends
    // the watch.
    std::vector<QRect> MappedWindows(size_t atLeast);
    pid_t ProgramPid() const { return m_app; }
    // Whether the program ran `dbus-launch` (a stand-in first on its PATH) since the start.
    bool RanSessionBusLauncher() const;

private:
    std::string StartProgram(const std::function<bool()>& meanwhile = {});
    QImage GrabWindow(unsigned long window) const; // 0: the root window
    xcb_connection_t* Connection() const;
    std::vector<unsigned long> TopLevelIds() const;

    pid_t m_xvfb = -1;
    pid_t m_app = -1;
    std::string m_display;
    std::string m_displaySize = "480x400x24";
    std::string m_root;
    std::string m_window; // X window id of the device screen
    std::string m_pathDir; // the PATH stand-ins
    std::vector<std::string> m_programEnv;
    pid_t m_watch = -1;

    std::string m_watchLog;
    mutable xcb_connection_t* m_xcb = nullptr; // the test's own connection to the display (grabs, quick taps)
};

// A pixel of the screenshot reads black or white (anti-aliased text in between is neither).
bool Black(const QImage& img, int x, int y);
bool White(const QImage& img, int x, int y);
