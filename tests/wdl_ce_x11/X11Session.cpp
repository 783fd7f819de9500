/*
 * Runs a private X server and the WDL_CE program on it as child processes, feeds the program real
 * X input and reads back what the display shows. Start has to succeed first: it fills in the
 * display number and the program's window id, on which the later taps, keys and screenshots
 * depend. Slow work goes through shell commands run with the session's DISPLAY, while grabs and
 * quick taps share one xcb connection opened at first use. Waiting is done by polling against a
 * steady clock, so a child that hangs ends in a failed result. Stop takes the pieces down again,
 * the server last.
 */
#include "X11Session.h"

#include "TestDevice.h"

#include <QColor>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(90); // the machine may be loaded

// Starts a program found through PATH and returns its pid, or -1 when it could not be started. The
// caller owns the child and has to reap it, which End does.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log)
{
    // The pointers borrow the strings in args, which outlive the spawn call; the list has to end
    // with a null pointer.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // env: NAME=value replaces or adds a variable; a NAME alone drops it.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        bool replaced = false;
        for (const auto& over : env) {
            // For "TZ=UTC" the name is 2 characters long; for a bare NAME it is the whole entry.
            // The inherited variable is dropped when its first characters equal the name and '='
            // follows, so "TZ" does not match "TZDIR=/x".
            const size_t name = std::min(over.find('='), over.size());
            replaced |= s.compare(0, name, over, 0, name) == 0 && s.size() > name && s[name] == '=';
        }
        if (!replaced)
            envStrings.push_back(s);
    }
    for (const auto& over : env)
        if (over.find('=') != std::string::npos)
            envStrings.push_back(over);
    // Collected only once envStrings is complete, because adding a string could move the earlier
    // ones and leave these pointers dangling.
    std::vector<char*> envp;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Appending lets the X server and each start of the program share one log. Descriptor 1 is
    // opened before it is copied to 2, so that errors land in the same log.
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Ends a child: SIGTERM, then SIGKILL when it has not gone after a while.
void End(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto until = Clock::now() + std::chrono::seconds(20);
    int status = 0;
    // A result of 0 means that the child still runs. Its pid means that it has ended and is
    // reaped, and -1 that there is nothing to wait for; both leave the loop.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The caller's variable is reset, so a second End does nothing and cannot signal a process
    // that has since been given the same number.
    pid = -1;
}

// Strips newlines and spaces at the end only, as command output carries them.
std::string Trim(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

} // namespace

// A point outside the image is neither black nor white, so a null screenshot fails both tests.
// Greys from 64 to 192 are neither as well.
bool Black(const QImage& img, int x, int y) { return img.valid(x, y) && qGray(img.pixel(x, y)) < 64; }
bool White(const QImage& img, int x, int y) { return img.valid(x, y) && qGray(img.pixel(x, y)) > 192; }

std::string X11Session::Start(const std::string& deviceRoot)
{
    // The tests look for "not installed" in this answer to skip instead of fail, so the wording
    // matters.
    if (system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null") != 0)
        return "Xvfb, xdotool or import (imagemagick) is not installed (scripts/install-deps installs them)";
    const std::string log = ArtifactDir() + "/x11_" + std::to_string(getpid()) + ".log";

    // Xvfb picks a free display itself and writes its number to the pipe. -noreset: the
    // server must not reset when the program, its only client, ends at a restart: during
    // a reset it takes down its listening sockets, and a program started then (or another
    // Xvfb looking for a free display meanwhile) finds no server on the display.
    int fds[2];
    // Plain pipe descriptors are inherited across the spawn, which is how Xvfb can write to the
    // number passed on its command line.
    if (pipe(fds) != 0)
        return "no pipe";
    m_xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", m_displaySize, "-nolisten", "tcp", "-noreset"},
                   {}, log);
    // With the parent's copy of the write end closed, an Xvfb that dies leaves the pipe at end of
    // file, and the read below returns 0 instead of the loop waiting for the whole deadline.
    close(fds[1]);
    std::string number;
    const auto until = Clock::now() + kDeadline;
    while (m_xvfb > 0 && Clock::now() < until) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) > 0) {
            char buf[32];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            // The number may come in pieces; the newline marks it as complete.
            number.append(buf, size_t(n));
            if (number.find('\n') != std::string::npos)
                break;
        }
    }
    close(fds[0]);
    number = Trim(number);
    if (number.empty())
        return "Xvfb did not start (see " + log + ")";
    m_display = ":" + number;
    m_root = deviceRoot;
    // A stand-in `dbus-launch` first on the program's PATH, to see whether the program ever
    // runs one (it must not: the handheld has no session bus).
    char dir[] = "/tmp/wdl-x11-path-XXXXXX";
    if (!mkdtemp(dir))
        return "no folder for the PATH stand-ins";
    m_pathDir = dir;
    const std::string launcher = m_pathDir + "/dbus-launch";
    if (FILE* f = fopen(launcher.c_str(), "w")) {
        // The script leaves a file `ran` beside itself, which RanSessionBusLauncher looks for, and
        // fails as a launcher without a bus would.
        fprintf(f, "#!/bin/sh\ntouch '%s/ran'\nexit 1\n", m_pathDir.c_str());
        fclose(f);
    }
    chmod(launcher.c_str(), 0755);
    return StartProgram();
}

// Used for the first start and for restarts; needs m_display, m_root and m_pathDir from Start.
// Returns an empty string once the program's window is visible, else the reason.
std::string X11Session::StartProgram(const std::function<bool()>& meanwhile)
{
    const std::string log = ArtifactDir() + "/x11_" + std::to_string(getpid()) + ".log";
    std::vector<std::string> env{"DISPLAY=" + m_display, "QT_QPA_PLATFORM=xcb", "WDL_DEVICE_ROOT=" + m_root,
                                 "WDL_SOUND=0", "TZ=UTC",
                                 "PATH=" + m_pathDir + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"),
                                 "DBUS_SESSION_BUS_ADDRESS"};
    env.insert(env.end(), m_programEnv.begin(), m_programEnv.end());
    m_app = Spawn({std::string(WDL_BIN_DIR) + "/WDL_CE"}, env, log);
    if (m_app <= 0)
        return "WDL_CE did not start";
    // One deadline covers both loops: time spent in `meanwhile` is taken from the search for the
    // window.
    const auto until = Clock::now() + kDeadline;
    while (meanwhile && Clock::now() < until && meanwhile()) {
    }
    while (Clock::now() < until) {
        // The anchors keep out windows that merely contain the name. The id is kept as the decimal
        // text xdotool prints, and is looked up anew at each start since a new process makes a new
        // window.
        m_window = Trim(Run("xdotool search --onlyvisible --name '^WDL_CE$' | head -1"));
        if (!m_window.empty())
            return "";
        int status = 0;
        // This waitpid has reaped the child, so the pid is cleared to keep End from signalling it
        // later.
        if (waitpid(m_app, &status, WNOHANG) == m_app) {
            m_app = -1;
            return "WDL_CE ended at start-up (see " + log + ")";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "no window of WDL_CE appeared";
}

std::string X11Session::Restart()
{
    End(m_app);
    return StartProgram();
}

std::string X11Session::RestartWhile(const std::function<bool()>& meanwhile)
{
    End(m_app);
    return StartProgram(meanwhile);
}

bool X11Session::WatchWindows()
{
    End(m_watch);
    m_watchLog = ArtifactDir() + "/x11_windows_" + std::to_string(getpid()) + ".log";
    // Spawn appends to its log, and a PropertyNotify left from an earlier watch would pass for a
    // sign that this one listens.
    std::remove(m_watchLog.c_str());
    m_watch = Spawn({"xev", "-root", "-event", "substructure", "-event", "property"}, {"DISPLAY=" + m_display},
                    m_watchLog);
    if (m_watch <= 0)
        return false;
    // A property of the root window changed until the watch reports it: then it listens.
    for (const auto until = Clock::now() + kDeadline; Clock::now() < until;) {
        // Set again on each round, because a change made before xev has asked for events is not
        // reported to it.
        Run("xprop -root -f WDL_TEST_WATCH 8s -set WDL_TEST_WATCH ready");
        std::ifstream log(m_watchLog);
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        if (text.find("PropertyNotify") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::vector<QRect> X11Session::MappedWindows(size_t atLeast)
{
    // Counts the header lines of map events; the log is read from its start each time, as xev
    // keeps adding to it.
    auto maps = [this] {
        std::ifstream log(m_watchLog);
        size_t n = 0;
        for (std::string line; std::getline(log, line);)
            n += line.rfind("MapNotify event", 0) == 0;
        return n;
    };
    for (const auto until = Clock::now() + kDeadline; maps() < atLeast && Clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The watch ends before the log is parsed, so the log no longer grows during the reading.
    End(m_watch);
    // xev reports each event as a line "<Kind> event, serial ..., window <root>," and a line
    // "    parent|event 0x..., window 0x<id>, (x,y), width w, height h, ..." (the place
    // and size only where the event carries them).
    std::ifstream log(m_watchLog);
    // The last place and size seen for each window id. A map event carries no geometry, so it
    // takes what the creation or a later move of the same window reported.
    std::map<std::string, QRect> at;
    std::vector<QRect> mapped;
    std::string kind;
    for (std::string line; std::getline(log, line);) {
        // Header lines start at the margin and detail lines are indented; the kind is remembered
        // for the details that follow it.
        if (!line.empty() && line[0] != ' ' && line.find(" event, serial") != std::string::npos) {
            kind = line.substr(0, line.find(' '));
            continue;
        }
        const auto w = line.find(", window 0x");
        if (line.empty() || line[0] != ' ' || w == std::string::npos)
            continue;
        // Skipping the 9 characters of ", window " leaves the id with its 0x: "    parent 0x1e3,
        // window 0x400007, (10,20), width 30, height 40" gives "0x400007" and, below, the
        // rectangle 10, 20, 30 x 40.
        const std::string id = line.substr(w + 9, line.find(',', w + 9) - (w + 9));
        int x = 0, y = 0, width = 0, height = 0;
        const auto geometry = line.find(", (", w);
        if (geometry != std::string::npos &&
            std::sscanf(line.c_str() + geometry, ", (%d,%d), width %d, height %d", &x, &y, &width, &height) == 4)
            at[id] = QRect(x, y, width, height);
        // A window mapped with no geometry seen still gets an entry, an empty rectangle, so the
        // count and order of the maps hold.
        if (kind == "MapNotify")
            mapped.push_back(at.count(id) ? at[id] : QRect());
    }
    return mapped;
}

// The clients go before the server, so that they do not lose their display while still running.
// Each part is reset once it is gone, so Stop may run twice, as it does when a test calls it
// before the destructor, and also after a Start that failed halfway.
void X11Session::Stop()
{
    End(m_watch);
    End(m_app);
    if (m_xcb) {
        xcb_disconnect(m_xcb);
        m_xcb = nullptr;
    }
    End(m_xvfb);
    if (!m_pathDir.empty()) {
        std::filesystem::remove_all(m_pathDir);
        m_pathDir.clear();
    }
}

bool X11Session::RanSessionBusLauncher() const
{
    return !m_pathDir.empty() && std::filesystem::exists(m_pathDir + "/ran");
}

// Goes through the shell, so pipes and quotes in the command work; in a pipeline the DISPLAY
// prefix reaches only the first program. Blocks until the command has ended. The status is what
// pclose gives, a wait status and not the plain exit code: exit 1 reads as 256 on Linux. It is -1
// when the shell could not be started.
std::string X11Session::Run(const std::string& command, int* status) const
{
    std::string out;
    FILE* f = popen(("DISPLAY=" + m_display + " " + command + " 2>/dev/null").c_str(), "r");
    if (!f) {
        if (status)
            *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    int rc = pclose(f);
    if (status)
        *status = rc;
    return out;
}

void X11Session::Tap(int x, int y) const { TapAll({{x, y}}, 0); }

void X11Session::Drag(std::pair<int, int> from, std::pair<int, int> to) const
{
    std::ostringstream cmd;
    cmd << "xdotool mousemove " << from.first << " " << from.second << " mousedown 1";
    // Multiplying before dividing keeps the steps even and makes the last one land exactly on the
    // target: from 10 to 20 the stops are 12, 15, 17 and 20.
    for (int step = 1; step <= 4; ++step)
        cmd << " sleep 0.05 mousemove " << from.first + (to.first - from.first) * step / 4 << " "
            << from.second + (to.second - from.second) * step / 4;
    cmd << " mouseup 1";
    Run(cmd.str());
}

void X11Session::DoubleTap(int x, int y) const
{
    // Two clicks 80 ms apart: Qt tells a double click by the X events' own times.
    Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click --repeat 2 --delay 80 1");
}

void X11Session::TapAll(const std::vector<std::pair<int, int>>& points, int gapMs) const
{
    // The window lies at the display's origin (no window manager); taps are screen points.
    std::ostringstream cmd;
    // All taps go into one xdotool call, so that starting a process does not add to the gap. A gap
    // of 30 ms becomes "sleep 0.03", and none comes before the first tap.
    cmd << "xdotool";
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            cmd << " sleep " << gapMs / 1000.0;
        cmd << " mousemove " << points[i].first << " " << points[i].second << " click 1";
    }
    Run(cmd.str());
}

namespace {

// XTEST's FakeInput request, sent through the test's own connection (the extension's
// request as the protocol lays it out; libxcb fills in the first four bytes).
xcb_extension_t g_xtest = {"XTEST", 0};
// The fields fall on their natural alignment, so the struct has no hidden padding and can be sent
// as it lies in memory: rootX at byte 24, deviceId at 35, 36 bytes in all. A time of 0 asks for no
// delay.
struct FakeInputRequest {
    uint8_t major = 0, minor = 0;
    uint16_t length = 0;
    uint8_t type = 0, detail = 0;
    uint16_t pad0 = 0;
    uint32_t time = 0, root = 0;
    uint8_t pad1[8] = {};
    int16_t rootX = 0, rootY = 0;
    uint8_t pad2[7] = {};
    uint8_t deviceId = 0;
};
static_assert(sizeof(FakeInputRequest) == 36);

// Only queues the request; the caller has to flush the connection or wait for a reply before the
// server is sure to see it. The type is an X event code, and the detail is the button number or,
// for a motion, 0 for absolute coordinates.
void FakeInput(xcb_connection_t* c, uint8_t type, uint8_t detail, int x, int y)
{
    FakeInputRequest r;
    r.type = type;
    r.detail = detail;
    r.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    r.rootX = int16_t(x);
    r.rootY = int16_t(y);
    // xcb_send_request may use the two entries before the one it is given for its own data, so the
    // request sits in the third and the first two stay free.
    iovec parts[3];
    parts[2].iov_base = &r;
    parts[2].iov_len = sizeof r;
    xcb_protocol_request_t request{1, &g_xtest, 2 /* FakeInput */, 1};
    xcb_send_request(c, 0, parts + 2, &request);
}

} // namespace

void X11Session::QuickTap(int x, int y) const
{
    if (!Connection())
        return;
    // The pointer has to be moved first: the button events carry no place of their own and happen
    // where the pointer is.
    FakeInput(m_xcb, XCB_MOTION_NOTIFY, 0, x, y);
    FakeInput(m_xcb, XCB_BUTTON_PRESS, 1, 0, 0);
    FakeInput(m_xcb, XCB_BUTTON_RELEASE, 1, 0, 0);
    // The answer to a round trip comes once the server has carried the tap out.
    free(xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr));
}

// Opens the connection at the first call and keeps it across restarts of the program, since it
// belongs to the display. Returns null when connecting failed; the next call then tries again.
xcb_connection_t* X11Session::Connection() const
{
    if (!m_xcb) {
        m_xcb = xcb_connect(m_display.c_str(), nullptr);
        // xcb_connect returns an object even on failure, so the error is asked for separately and
        // the object is still released.
        if (xcb_connection_has_error(m_xcb)) {
            xcb_disconnect(m_xcb);
            m_xcb = nullptr;
        }
    }
    return m_xcb;
}

void X11Session::TapThenType(int x, int y, const std::string& text, int gapMs) const
{
    // Focus, tap and typing share one command, so no process start lies between the tap and the
    // first key. The text stands in single quotes for the shell, so it must not contain one.
    Run("xdotool windowfocus --sync " + m_window + " mousemove " + std::to_string(x) + " " + std::to_string(y) +
        " click 1 type --delay " + std::to_string(gapMs) + " '" + text + "'");
}

void X11Session::Type(const std::string& text) const
{
    Run("xdotool windowfocus --sync " + m_window + " type --delay 100 '" + text + "'");
}

void X11Session::Key(const std::string& name) const
{
    // The focus is set explicitly because no window manager gives it to the window; without it the
    // key could go elsewhere.
    Run("xdotool windowfocus --sync " + m_window + " key '" + name + "'");
}

namespace {

// Takes a window id or "root". Returns a null image when the temporary file cannot be made or the
// capture fails, since an empty file does not load as a picture.
QImage ImportWindow(const X11Session& x, const std::string& window)
{
    char path[] = "/tmp/wdl-x11-shot-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return {};
    close(fd);
    // The "png:" prefix names the format, which the temporary name without an extension does not
    // tell.
    x.Run("import -window " + window + " png:" + path);
    QImage img(QString::fromUtf8(path), "PNG");
    unlink(path);
    return img;
}

} // namespace

QImage X11Session::Shot() const { return ImportWindow(*this, m_window); }

QImage X11Session::ScreenShot() const { return ImportWindow(*this, "root"); }

bool X11Session::WaitFor(const std::string& name, const std::function<bool(const QImage&)>& shows) const
{
    const auto until = Clock::now() + kDeadline;
    QImage img;
    bool ok = false;
    while (!ok && Clock::now() < until) {
        img = Shot();
        // The size is checked first, so the condition is only asked about a full device screen and
        // never about a null image.
        ok = img.width() == 240 && img.height() == 320 && shows(img);
        if (!ok)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    img.save(QString::fromStdString(ArtifactDir() + "/x11_" + name + ".png"));
    return ok;
}

// The window id has to be there: std::stoul throws on an empty one.
QImage X11Session::Grab() const { return GrabWindow(std::stoul(m_window)); }

QImage X11Session::GrabDisplay() const { return GrabWindow(0); }

QImage X11Session::GrabWindow(unsigned long id) const
{
    if (!Connection())
        return {};
    // 0: the root window, whose origin the device screen lies at.
    const auto window = id ? xcb_window_t(id) : xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data->root;
    // Asks for the 240 x 320 pixels at the window's origin with all planes. An error, such as a
    // window that is gone, gives no reply and so a null image.
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        m_xcb, xcb_get_image(m_xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, 240, 320, ~0u), nullptr);
    // Stays null unless the reply has the expected 307200 bytes. The copy is needed because the
    // first QImage only points into the reply, which is freed right after.
    QImage img;
    // The display is 24 bits deep, 32 bits a pixel: the bytes of Qt's RGB32 on this machine.
    if (reply && reply->depth == 24 && xcb_get_image_data_length(reply) == 240 * 320 * 4)
        img = QImage(xcb_get_image_data(reply), 240, 320, 240 * 4, QImage::Format_RGB32).copy();
    free(reply);
    return img;
}

bool X11Session::WatchFor(const std::string& name, const std::function<bool(const QImage&)>& shows,
                          const std::function<bool()>& going, int seconds) const
{
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    QImage img;
    bool ok = false;
    // The first grab is made before `going` is asked, so one picture is taken even if the
    // condition has already ended.
    for (bool on = true; !ok && on && Clock::now() < until;) {
        img = Grab();
        ok = !img.isNull() && shows(img);
        // Asked after the grab and not before it: if the work still runs now, it also ran when the
        // picture was taken, so a match cannot come from the screen that follows the work.
        on = going();
        ok = ok && on; // seen while the condition still held
        if (!ok && on)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    img.save(QString::fromStdString(ArtifactDir() + "/x11_" + name + ".png"));
    return ok;
}

std::vector<unsigned long> X11Session::TopLevelIds() const
{
    // The search's depth 0 is the root window itself, which is not the program's.
    const std::string info = Run("xwininfo -root");
    const auto at = info.find("Window id: ");
    // The id follows the 11 characters of "Window id: " in hexadecimal, while xdotool prints
    // decimal, so both are compared as numbers. With no id found, 0 stands for the root and
    // excludes nothing.
    const unsigned long root = at == std::string::npos ? 0 : std::stoul(info.substr(at + 11), nullptr, 16);
    std::istringstream lines(Run("xdotool search --onlyvisible --maxdepth 1 --pid " + std::to_string(m_app) + " ''"));
    std::vector<unsigned long> ids;
    for (std::string line; std::getline(lines, line);)
        if (!Trim(line).empty() && std::stoul(line) != root)
            ids.push_back(std::stoul(line));
    return ids;
}

int X11Session::TopLevelWindows() const { return int(TopLevelIds().size()); }

// Takes the first listed window that is not the device screen; with several open, the others are
// not looked at.
QRect X11Session::Popup() const
{
    for (unsigned long id : TopLevelIds()) {
        if (std::to_string(id) == m_window)
            continue;
        const std::string info = Run("xwininfo -id " + std::to_string(id));
        // Gives the number after a label, or -1 when it is missing. If the window closes between
        // the listing and this query, width and height become -1, and the rectangle counts as
        // empty, the same as no popup.
        auto field = [&info](const std::string& name) {
            const auto at = info.find(name);
            return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
        };
        return QRect(field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"),
                     field("Height:"));
    }
    return {};
}

QRect X11Session::WaitForPopup() const
{
    QRect r;
    // An empty rectangle means "not yet", so it is also what comes back once the deadline has
    // passed.
    for (const auto until = Clock::now() + kDeadline; r.isEmpty() && Clock::now() < until;) {
        r = Popup();
        if (r.isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return r;
}

bool X11Session::WaitForNoPopup() const
{
    // Returns at the first look that finds no popup; it does not check that none opens afterwards.
    for (const auto until = Clock::now() + kDeadline; Clock::now() < until;) {
        if (Popup().isEmpty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}
