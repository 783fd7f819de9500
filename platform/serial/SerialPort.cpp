// Serial ports over termios. One object per open port; every wait is a poll() with a
// deadline, so a silent or stuck peer never blocks the program for longer than the
// time-outs the caller set (reads) or the layer's write deadline (writes).
#include "SerialPort.h"

#include "Registry.h"

#include <cerrno>
#include <chrono>
#include <cwctype>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// Used for a port unless the registry gives another value when it is opened.
constexpr DWORD kDefaultWriteTimeoutMs = 30000;
constexpr DWORD MAXDWORD_ = 0xFFFFFFFFu;

// Below HKEY_LOCAL_MACHINE. Holds the device path of each port under the value names COM1 to COM9,
// and WriteTimeoutMs.
const wchar_t* kPortsKey = L"Platform\\Ports";

// Gives 1 to 9, or 0 for a name that is no port, so callers can use 0 as "no". Case does not
// matter and one closing colon is dropped: "com3:" gives 3, while "COM0" and "COM10" give 0.
int ComNumber(LPCWSTR name)
{
    if (!name)
        return 0;
    std::wstring s(name);
    if (!s.empty() && s.back() == L':')
        s.pop_back();
    if (s.size() != 4 || std::towupper(s[0]) != L'C' || std::towupper(s[1]) != L'O' ||
        std::towupper(s[2]) != L'M' || s[3] < L'1' || s[3] > L'9')
        return 0;
    return s[3] - L'0';
}

// The termios speeds are constants that need not equal the rate, hence the table. A rate not
// listed gives false and leaves speed unset.
bool SpeedOf(DWORD baud, speed_t& speed)
{
    static const struct { DWORD baud; speed_t speed; } table[] = {
        {110, B110},     {300, B300},     {600, B600},       {1200, B1200},
        {2400, B2400},   {4800, B4800},   {9600, B9600},     {19200, B19200},
        {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
    };
    for (const auto& e : table)
        if (e.baud == baud) {
            speed = e.speed;
            return true;
        }
    return false;
}

// Milliseconds left in the form poll() takes. Less than one millisecond counts as 0, which the
// callers read as "deadline reached". The cap of 1 << 30 (about 12 days) keeps the result within
// int; the loops work the wait out anew each round, so a later deadline still holds.
int MsUntil(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(std::min<long long>(left, 1 << 30));
}

class SerialPort : public platform::StreamObject {
public:
    // Takes over fd, which the destructor unlocks and closes. It must be open with O_NONBLOCK:
    // Read and Write do their own timing and would hang in the system call otherwise.
    SerialPort(int fd, DWORD writeTimeoutMs) : m_fd(fd), m_writeTimeoutMs(writeTimeoutMs) {}
    ~SerialPort() override
    {
        ::ioctl(m_fd, TIOCNXCL);
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }

    // The settings last accepted, stored by SetCommState and not by Apply. They serve as the
    // answer of GetCommState and as the state to go back to when new settings are refused.
    DCB m_dcb;
    // Read at the start of each Read and Write, so a change counts from the next call.
    COMMTIMEOUTS m_timeouts;

    // Builds the complete termios state first and hands it to the device in the last step, so a
    // refused speed, size, parity or stop bit value leaves the port as it was. 9600 baud, 7 bits,
    // even parity and one stop bit end up as B9600 with CS7 | PARENB.
    bool Apply(const DCB& dcb)
    {
        termios t{};
        if (::tcgetattr(m_fd, &t) != 0)
            return false;
        ::cfmakeraw(&t);
        // CLOCAL ignores the carrier line, so a cable without it still works; CREAD turns the
        // receiver on.
        t.c_cflag |= CLOCAL | CREAD;
        // The cases below only add bits, so the old ones must go first. cfmakeraw itself sets CS8,
        // which would otherwise mix with a smaller size.
        t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
        t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | ISTRIP);
        speed_t speed;
        if (!SpeedOf(dcb.BaudRate, speed))
            return false;
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        switch (dcb.ByteSize) {
        case 5: t.c_cflag |= CS5; break;
        case 6: t.c_cflag |= CS6; break;
        case 7: t.c_cflag |= CS7; break;
        case 8: t.c_cflag |= CS8; break;
        default: return false;
        }
        switch (dcb.Parity) {
        case NOPARITY: break;
        case ODDPARITY: t.c_cflag |= PARENB | PARODD; break;
        case EVENPARITY: t.c_cflag |= PARENB; break;
        // CMSPAR makes the parity bit constant: 1 together with PARODD (mark), 0 without it
        // (space).
        case MARKPARITY: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case SPACEPARITY: t.c_cflag |= PARENB | CMSPAR; break;
        default: return false;
        }
        switch (dcb.StopBits) {
        case ONESTOPBIT: break;
        // termios has no setting for one and a half stop bits, so two are used.
        case ONE5STOPBITS:
        case TWOSTOPBITS: t.c_cflag |= CSTOPB; break;
        default: return false;
        }
        // The two directions are separate: IXON makes our output obey the peer's XOFF, IXOFF makes
        // the driver send XOFF when our input fills up.
        if (dcb.fOutX)
            t.c_iflag |= IXON;
        if (dcb.fInX)
            t.c_iflag |= IXOFF;
        if (dcb.fOutxCtsFlow)
            t.c_cflag |= CRTSCTS;
        t.c_cc[VSTART] = dcb.XonChar;
        t.c_cc[VSTOP] = dcb.XoffChar;
        // With both at 0 a read returns at once with what is there, which leaves all the timing to
        // the poll() in Read.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        return ::tcsetattr(m_fd, TCSANOW, &t) == 0;
    }

    // Takes what is queued, and looks at the deadlines only when a read finds nothing. Running out
    // of time is not an error: the call gives TRUE with *read below count, possibly 0. On a fault
    // *read still tells how many bytes arrived before it.
    BOOL Read(void* buffer, DWORD count, DWORD* read) override
    {
        auto* p = static_cast<char*>(buffer);
        DWORD got = 0;
        const COMMTIMEOUTS& to = m_timeouts;
        // MAXDWORD interval with no totals: what is there, at once.
        const bool immediate = to.ReadIntervalTimeout == MAXDWORD_ &&
                               to.ReadTotalTimeoutMultiplier == 0 && to.ReadTotalTimeoutConstant == 0;
        // MAXDWORD interval and multiplier with a constant: wait for the first byte only.
        const bool firstByteOnly = to.ReadIntervalTimeout == MAXDWORD_ &&
                                   to.ReadTotalTimeoutMultiplier == MAXDWORD_ &&
                                   to.ReadTotalTimeoutConstant > 0 &&
                                   to.ReadTotalTimeoutConstant < MAXDWORD_;
        // Worked out in 64 bits so that the product cannot wrap. Multiplier 10, count 20 and
        // constant 100 give 300 ms for the whole call.
        const uint64_t total = firstByteOnly ? to.ReadTotalTimeoutConstant
                                             : uint64_t(to.ReadTotalTimeoutMultiplier) * count +
                                                   to.ReadTotalTimeoutConstant;
        // A total of 0 means no total limit, not a limit of no time.
        const bool hasTotal = !immediate && total > 0;
        const Clock::time_point start = Clock::now();
        const Clock::time_point totalDeadline = start + std::chrono::milliseconds(hasTotal ? total : 0);
        const bool hasInterval = !immediate && !firstByteOnly && to.ReadIntervalTimeout > 0 &&
                                 to.ReadIntervalTimeout != MAXDWORD_;
        Clock::time_point lastByte = start;

        while (got < count) {
            ssize_t n = ::read(m_fd, p + got, count - got);
            if (n > 0) {
                got += DWORD(n);
                lastByte = Clock::now();
                // Ends after the first read that brings data, which may be more than one byte.
                if (firstByteOnly)
                    break;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // EAGAIN and EIO are not faults here but "nothing yet". A result of 0 also goes on to
            // the wait, since VMIN 0 makes it mean an empty queue.
            if (n < 0 && errno != EAGAIN && errno != EIO) {
                *read = got;
                SetLastError(ERROR_READ_FAULT);
                return FALSE;
            }
            if (immediate)
                break;
            // -1 is poll()'s "no limit". It stays so when neither time-out applies, and the call
            // then lasts until count bytes are in.
            int wait = -1;
            if (hasTotal)
                wait = MsUntil(totalDeadline);
            // The interval runs between bytes, so it starts only after the first. With an interval
            // of 50 ms, 10 ms since the last byte and 90 ms of the total left, the wait is min(90,
            // 40) = 40 ms.
            if (hasInterval && got > 0) {
                int w = MsUntil(lastByte + std::chrono::milliseconds(to.ReadIntervalTimeout));
                wait = wait < 0 ? w : std::min(wait, w);
            }
            // Reached only after a read that found nothing, so bytes that came in just before the
            // deadline are still returned.
            if (wait == 0)
                break;
            // A pseudo-terminal whose other end is closed reads EIO: wait in short steps
            // so that a peer that comes back is still heard.
            pollfd pfd{m_fd, POLLIN, 0};
            int step = (n < 0 && errno == EIO) ? 20 : wait;
            if (step < 0 || (wait >= 0 && step > wait))
                step = wait;
            int r = ::poll(&pfd, 1, step);
            // Data, a time-out and a signal all lead back to the read above, which finds out what
            // happened.
            if (r < 0 && errno != EINTR) {
                *read = got;
                SetLastError(ERROR_READ_FAULT);
                return FALSE;
            }
        }
        *read = got;
        return TRUE;
    }

    // Sends all of count or fails. On failure *written holds the bytes the driver took, so a
    // caller can go on from there. Success means they are queued, not yet sent; Flush waits for
    // that.
    BOOL Write(const void* buffer, DWORD count, DWORD* written) override
    {
        auto* p = static_cast<const char*>(buffer);
        DWORD done = 0;
        // No byte moved for the deadline fails the write; a caller's write total caps it.
        DWORD stallMs = m_writeTimeoutMs;
        // Multiplier 2, count 100 and constant 50 allow 250 ms for the whole call. A total of 0
        // sets no cap and leaves the stall limit alone in force.
        const uint64_t total = uint64_t(m_timeouts.WriteTotalTimeoutMultiplier) * count +
                               m_timeouts.WriteTotalTimeoutConstant;
        const bool hasTotal = total > 0;
        const Clock::time_point totalDeadline = Clock::now() + std::chrono::milliseconds(total);
        Clock::time_point lastProgress = Clock::now();
        while (done < count) {
            ssize_t n = ::write(m_fd, p + done, count - done);
            if (n > 0) {
                done += DWORD(n);
                // Each byte taken starts the stall limit anew, so a slow peer that keeps reading
                // may take far longer than the limit in all.
                lastProgress = Clock::now();
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN) {
                *written = done;
                SetLastError(ERROR_WRITE_FAULT);
                return FALSE;
            }
            int wait = MsUntil(lastProgress + std::chrono::milliseconds(stallMs));
            // The earlier of the two deadlines wins: a stall limit of 30000 ms with 250 ms of the
            // total left waits 250 ms at most.
            if (hasTotal)
                wait = std::min(wait, MsUntil(totalDeadline));
            if (wait == 0) {
                *written = done;
                SetLastError(ERROR_TIMEOUT);
                return FALSE;
            }
            // The result is not needed: the loop tries the write again and works out the time
            // left.
            pollfd pfd{m_fd, POLLOUT, 0};
            ::poll(&pfd, 1, wait);
        }
        *written = done;
        return TRUE;
    }

    BOOL Flush() override
    {
        // Wait until the output queue is sent, with the same deadline on no progress.
        int last = -1;
        Clock::time_point lastProgress = Clock::now();
        for (;;) {
            int queued = 0;
            // A device that cannot tell its queue length counts as having sent everything.
            if (::ioctl(m_fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
                return TRUE;
            // Any change of the length counts as progress. last starts at -1, so the first round
            // always sets the time.
            if (queued != last) {
                last = queued;
                lastProgress = Clock::now();
            } else if (MsUntil(lastProgress + std::chrono::milliseconds(m_writeTimeoutMs)) == 0) {
                SetLastError(ERROR_TIMEOUT);
                return FALSE;
            }
            ::usleep(5000);
        }
    }

    // For the calls below that act on the device directly. The port keeps ownership, so they must
    // not close it.
    int fd() const { return m_fd; }

private:
    int m_fd;
    DWORD m_writeTimeoutMs;
};

SerialPort* PortOf(HANDLE h)
{
    auto* p = platform::HandleAs<SerialPort>(h);
    if (!p)
        SetLastError(ERROR_INVALID_HANDLE);
    return p;
}

// The port of a call that also needs the caller's structure; nullptr (with the last
// error) when either is missing.
SerialPort* PortWith(HANDLE h, const void* arg)
{
    SerialPort* p = PortOf(h);
    // The handle is checked first: a bad handle with a null structure gives ERROR_INVALID_HANDLE.
    if (p && !arg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return p;
}

} // namespace

namespace platform {

bool IsComPortName(LPCWSTR name) { return ComNumber(name) != 0; }

// "com3:" is looked up as the value COM3, so every accepted spelling finds the same entry. Empty
// when the name is no port or has no entry.
CString SerialDeviceOf(LPCWSTR portName)
{
    int n = ComNumber(portName);
    CString dev;
    if (n == 0 || !RegReadString(HKEY_LOCAL_MACHINE, kPortsKey, CString::FromUtf8("COM" + std::to_string(n)), dev))
        return CString();
    return dev;
}

// Checks, locks and sets up the device in that order, so the settings of a port that someone else
// holds are not touched. Every failure gives INVALID_HANDLE_VALUE with the last error set.
HANDLE OpenSerialPort(LPCWSTR name)
{
    CString dev = SerialDeviceOf(name);
    if (dev.IsEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // O_NONBLOCK keeps the open from waiting for a carrier and stays on for Read and Write.
    // O_NOCTTY stops the port from becoming the program's controlling terminal, and O_CLOEXEC
    // keeps it out of programs started from this one.
    int fd = ::open(dev.ToUtf8().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Only a path that does not exist counts as a missing port; other failures, such as no
        // permission, are reported as access denied.
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Exclusive as on the handheld: TIOCEXCL keeps out other users' opens, the lock
    // keeps out a second open of ours (root passes TIOCEXCL).
    if (!::isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Two failures share this branch: a path that is no terminal is reported as not found, a
        // terminal already locked as access denied.
        SetLastError(::isatty(fd) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    ::ioctl(fd, TIOCEXCL);
    DWORD writeTimeout = kDefaultWriteTimeoutMs;
    // Read at open only, so a changed value reaches the ports opened after it.
    RegReadDword(HKEY_LOCAL_MACHINE, kPortsKey, L"WriteTimeoutMs", writeTimeout);
    auto* port = new SerialPort(fd, writeTimeout);
    if (!port->Apply(port->m_dcb)) {
        // The port owns fd by now and its destructor closes it; a close here as well would be a
        // second one.
        delete port;
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Clears an older error, for callers that look at the last error after a successful open.
    SetLastError(ERROR_SUCCESS);
    return port->handle();
}

} // namespace platform

// Answers from the stored settings without asking the device.
BOOL GetCommState(HANDLE h, LPDCB dcb)
{
    SerialPort* p = PortWith(h, dcb);
    if (!p)
        return FALSE;
    *dcb = p->m_dcb;
    return TRUE;
}

BOOL SetCommState(HANDLE h, LPDCB dcb)
{
    SerialPort* p = PortWith(h, dcb);
    if (!p)
        return FALSE;
    if (!p->Apply(*dcb)) {
        // Puts the former settings back in case the device was reached. The last error is set
        // after this, so that nothing done here can replace it.
        p->Apply(p->m_dcb);
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Stored only once the device has taken them, so that m_dcb stays a state to which the port
    // can return.
    p->m_dcb = *dcb;
    return TRUE;
}

BOOL GetCommTimeouts(HANDLE h, LPCOMMTIMEOUTS t)
{
    SerialPort* p = PortWith(h, t);
    if (!p)
        return FALSE;
    *t = p->m_timeouts;
    return TRUE;
}

// Takes the values unchecked; Read and Write give them their meaning, including the special
// MAXDWORD combinations.
BOOL SetCommTimeouts(HANDLE h, LPCOMMTIMEOUTS t)
{
    SerialPort* p = PortWith(h, t);
    if (!p)
        return FALSE;
    p->m_timeouts = *t;
    return TRUE;
}

// The queue sizes asked for are ignored, as the driver keeps its own buffers. Only the handle is
// checked.
BOOL SetupComm(HANDLE h, DWORD, DWORD) { return PortOf(h) ? TRUE : FALSE; }

// The clear and abort flags of a direction do the same: they drop the bytes the driver holds,
// received but unread or written but unsent. Both directions may be given in one call.
BOOL PurgeComm(HANDLE h, DWORD flags)
{
    SerialPort* p = PortOf(h);
    if (!p)
        return FALSE;
    if (flags & (PURGE_RXCLEAR | PURGE_RXABORT))
        ::tcflush(p->fd(), TCIFLUSH);
    if (flags & (PURGE_TXCLEAR | PURGE_TXABORT))
        ::tcflush(p->fd(), TCOFLUSH);
    return TRUE;
}

BOOL ClearCommError(HANDLE h, LPDWORD errors, LPCOMSTAT stat)
{
    SerialPort* p = PortOf(h);
    if (!p)
        return FALSE;
    // Line errors are not collected, so the answer is 0 each time.
    if (errors)
        *errors = 0;
    // Starts from an empty structure; a count the device cannot give keeps its initial value.
    if (stat) {
        *stat = COMSTAT();
        int in = 0, out = 0;
        if (::ioctl(p->fd(), FIONREAD, &in) == 0 && in > 0)
            stat->cbInQue = DWORD(in);
        if (::ioctl(p->fd(), TIOCOUTQ, &out) == 0 && out > 0)
            stat->cbOutQue = DWORD(out);
    }
    return TRUE;
}

BOOL EscapeCommFunction(HANDLE h, DWORD function)
{
    SerialPort* p = PortOf(h);
    if (!p)
        return FALSE;
    int bits = 0;
    // Modem lines, break and infrared mode: a pseudo-terminal has none; failures are ignored.
    switch (function) {
    // TIOCMBIS raises and TIOCMBIC lowers only the lines named in bits, so DTR and RTS can be
    // changed without disturbing each other.
    case SETDTR: bits = TIOCM_DTR; ::ioctl(p->fd(), TIOCMBIS, &bits); return TRUE;
    case CLRDTR: bits = TIOCM_DTR; ::ioctl(p->fd(), TIOCMBIC, &bits); return TRUE;
    case SETRTS: bits = TIOCM_RTS; ::ioctl(p->fd(), TIOCMBIS, &bits); return TRUE;
    case CLRRTS: bits = TIOCM_RTS; ::ioctl(p->fd(), TIOCMBIC, &bits); return TRUE;
    case SETBREAK: ::ioctl(p->fd(), TIOCSBRK); return TRUE;
    case CLRBREAK: ::ioctl(p->fd(), TIOCCBRK); return TRUE;
    case SETXOFF: ::tcflow(p->fd(), TCIOFF); return TRUE;
    case SETXON: ::tcflow(p->fd(), TCION); return TRUE;
    // Accepted without doing anything, so that programs which switch infrared mode carry on.
    case SETIR:
    case CLRIR: return TRUE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}
