/*
 * Runs a private Xvfb server and tells from its DAMAGE events when the screen changes, so pixels
 * are read back only when something was drawn. Start must succeed before any method that waits or
 * grabs, as they share the connection it opens. WaitForChange empties the event queue and sleeps
 * on the socket; WaitForPixels and WaitUntilNot loop on it with a fresh Grab after each report,
 * and WaitForQuiet loops on it alone. Spawn and Kill manage the drawing programs and need no
 * XDisplay.
 */
#include "XDisplay.h"

#include <xcb/xcbext.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace bench {

namespace {

// The DAMAGE extension, spoken directly (its client library's headers are not needed):
// QueryVersion (request 0) and Create (request 1) on the root window, reporting raw
// rectangles, so that every drawing operation on the screen sends one DamageNotify.
xcb_extension_t g_damage = {"DAMAGE", 0};

// Wire layout of the request. The first four bytes stay 0 here, because xcb_send_request fills in
// the opcodes and the length.
struct DamageQueryVersion {
    uint8_t major, minor;
    uint16_t length;
    uint32_t clientMajor, clientMinor;
};
struct DamageCreate {
    uint8_t major, minor;
    uint16_t length;
    uint32_t damage, drawable;
    uint8_t level, pad[3];
};
constexpr uint8_t kReportRawRectangles = 0;

unsigned SendDamageRequest(xcb_connection_t* c, uint8_t opcode, void* body, size_t size, bool reply)
{
    xcb_protocol_request_t request{1, &g_damage, opcode, uint8_t(reply ? 0 : 1)};
    // xcb_send_request uses the two entries before the pointer it is given for itself, so the body
    // goes into the third and `parts + 2` is passed.
    iovec parts[3];
    parts[2].iov_base = body;
    parts[2].iov_len = size;
    return xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &request);
}

// args[0] is the program, looked up in PATH. Gives -1 when it cannot be started, so callers must
// check before they signal or wait.
pid_t SpawnWith(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int outFd)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        bool replaced = false;
        for (const auto& x : extraEnv)
            replaced |= s.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        if (!replaced)
            env.push_back(s);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp, argv;
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore = args;
    for (auto& s : argStore)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&fa, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

} // namespace

bool Pixels::SameAs(const Pixels& other, int fromRow) const
{
    if (width != other.width || height != other.height || rgb.size() != other.rgb.size())
        return false;
    // Rows lie one after another: at width 240, fromRow 20 skips the first 4800 pixels. `fromRow`
    // must lie within 0 .. height, or the remaining count wraps around.
    const size_t from = size_t(fromRow) * size_t(width);
    return std::memcmp(rgb.data() + from, other.rgb.data() + from, (rgb.size() - from) * sizeof(uint32_t)) == 0;
}

void Pixels::Save(const std::string& path) const
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (uint32_t p : rgb) {
        const unsigned char c[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        std::fwrite(c, 1, 3, f);
    }
    std::fclose(f);
}

XDisplay::~XDisplay()
{
    if (m_conn)
        xcb_disconnect(m_conn);
    // Without this check the initial -1 would reach kill, which then signals every process the
    // user may signal.
    if (m_xvfb > 0) {
        kill(m_xvfb, SIGTERM);
        waitpid(m_xvfb, nullptr, 0);
    }
}

std::string XDisplay::Start()
{
    // Xvfb picks a free display itself and writes its number to the pipe.
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    // The write end is left inheritable, so its number in -displayfd means the same pipe inside
    // Xvfb.
    m_xvfb = SpawnWith({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "480x400x24", "-nolisten",
                        "tcp", "-noreset"},
                       {}, -1);
    // With our copy of the write end closed, an Xvfb that dies early gives end of file and ends
    // the loop below before the 30 seconds are over.
    close(fds[1]);
    if (m_xvfb <= 0) {
        close(fds[0]);
        return "Xvfb did not start (is it installed?)";
    }
    std::string number;
    const auto until = Clock::now() + std::chrono::seconds(30);
    // The number may arrive in pieces; only the newline shows that it is complete. "99" and a
    // newline become ":99".
    while (Clock::now() < until && number.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) > 0) {
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            number.append(buf, size_t(n));
        }
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos)
        return "Xvfb gave no display number";
    m_name = ":" + number.substr(0, number.find('\n'));

    m_conn = xcb_connect(m_name.c_str(), nullptr);
    // xcb_connect reports failure through the connection's error state, not by a null pointer; the
    // destructor disconnects it in either case.
    if (xcb_connection_has_error(m_conn))
        return "cannot connect to " + m_name;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_conn, &g_damage);
    if (!ext || !ext->present)
        return "the X server has no DAMAGE extension";
    // The server assigns extension event numbers at run time, and DamageNotify is the first one of
    // DAMAGE.
    m_damageEvent = ext->first_event;
    DamageQueryVersion version{0, 0, 0, 1, 1};
    xcb_generic_error_t* error = nullptr;
    void* reply = xcb_wait_for_reply(m_conn, SendDamageRequest(m_conn, 0, &version, sizeof version, true), &error);
    std::free(reply);
    if (error) {
        std::free(error);
        return "DAMAGE QueryVersion failed";
    }
    DamageCreate create{0, 0, 0, xcb_generate_id(m_conn), m_root, kReportRawRectangles, {}};
    // The check waits for the server's verdict, so the watch is in place when Start returns.
    error = xcb_request_check(m_conn, xcb_void_cookie_t{SendDamageRequest(m_conn, 1, &create, sizeof create, false)});
    if (error) {
        std::free(error);
        return "DAMAGE Create failed";
    }
    return "";
}

Pixels XDisplay::Grab(int width, int height)
{
    Pixels px;
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        m_conn, xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0, uint16_t(width), uint16_t(height), ~0u),
        nullptr);
    if (!r)
        return px;
    const int length = xcb_get_image_data_length(r);
    // Only four bytes per pixel are accepted: 240 x 320 must give 307200 bytes. Otherwise the
    // result stays empty, as it does when the server refuses the request.
    if (length == width * height * 4) {
        px.width = width;
        px.height = height;
        px.rgb.resize(size_t(width) * size_t(height));
        std::memcpy(px.rgb.data(), xcb_get_image_data(r), size_t(length));
        for (uint32_t& p : px.rgb)
            p &= 0x00FFFFFF; // the padding byte says nothing
    }
    std::free(r);
    return px;
}

void XDisplay::Drain()
{
    while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn))
        std::free(e);
}

bool XDisplay::WaitForChange(Clock::time_point deadline, Clock::time_point* at)
{
    for (;;) {
        bool changed = false;
        // The whole queue is read before the socket is polled, since xcb may already hold events
        // in memory that poll would not show. A burst of reports thus counts as one change.
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn)) {
            // The top bit only marks events sent by another client, so it is masked off.
            changed |= (e->response_type & 0x7F) == m_damageEvent;
            std::free(e);
        }
        if (changed) {
            if (at)
                *at = Clock::now();
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || xcb_connection_has_error(m_conn))
            return false;
        pollfd p{xcb_get_file_descriptor(m_conn), POLLIN, 0};
        // Sleeps at most 100 ms at a time: with 250 ms left it polls for up to 100, 100 and 50.
        poll(&p, 1, int(std::min<long long>(left, 100)));
    }
}

// Compares only after a report, so a picture that already matches goes unnoticed until something
// is drawn. The time is taken before Grab, which keeps the cost of reading back out of the figure.
std::optional<Clock::time_point> XDisplay::WaitForPixels(const Pixels& want, int fromRow, Clock::time_point deadline)
{
    Clock::time_point at;
    while (WaitForChange(deadline, &at))
        if (Grab(want.width, want.height).SameAs(want, fromRow))
            return at;
    return std::nullopt;
}

bool XDisplay::WaitUntilNot(const Pixels& want, int fromRow, Clock::time_point deadline)
{
    // Draining comes before the first Grab: a change drawn in between is then either in the pixels
    // or still queued. The other way round its report could be lost.
    Drain();
    if (!Grab(want.width, want.height).SameAs(want, fromRow))
        return true;
    while (WaitForChange(deadline))
        if (!Grab(want.width, want.height).SameAs(want, fromRow))
            return true;
    return false;
}

// Each change restarts the quiet time: with `quiet` at 200 ms and changes after 50 and 180 ms, it
// returns after about 380 ms. The caller is not told whether quiet or the deadline ended it.
void XDisplay::WaitForQuiet(Clock::duration quiet, Clock::time_point deadline)
{
    while (Clock::now() < deadline && WaitForChange(std::min(deadline, Clock::now() + quiet))) {
    }
}

pid_t Spawn(const std::string& program, const std::vector<std::string>& env)
{
    return SpawnWith({program}, env, -1);
}

long Kill(pid_t pid)
{
    // 0 and negative numbers address whole process groups in kill, so a failed Spawn's -1 must
    // stop here.
    if (pid <= 0)
        return 0;
    kill(pid, SIGKILL);
    int status = 0;
    rusage use{};
    // Reaps the child as well, so Kill may be called once per process, and only for a child of
    // this program.
    wait4(pid, &status, 0, &use);
    return use.ru_maxrss;
}

} // namespace bench
