/*
 * Asks a server for a piece number over TCP and cuts the fixed-column line it returns into named
 * fields. Lookup runs the whole exchange in order: create the socket, connect, send, receive,
 * close, then judge the reply by its byte count and parse it. The steps share one socket member,
 * and NetReceive stores the raw reply so that its length can still be read after the close. Until
 * a reply is judged, the result keeps its default status ConnectionError.
 */
#include "LookupClient.h"

#include "CodePage.h"
#include "DatFile.h"
#include "Settings.h"

#include <algorithm>
#include <chrono>
#include <string_view>

namespace {

struct ReplyColumn {
    const wchar_t* column;
    int logPos;  // position in a log reply
    int polePos; // position in a pole reply, -1 when the pole table lacks the column
    int width;
    bool number;
    int decimals;
};

// Positions count from 0. The fields a pole reply shares with a log reply stand one place earlier,
// and the places of Druh to Priemer are skipped there. The entry screen stores the fields in this
// order.
constexpr ReplyColumn kReplyColumns[] = {
    {L"Drevina", 6, 5, 2, false, 0},
    {L"Sortiment", 8, 7, 2, false, 0},
    {L"CisSort", 10, 9, 3, true, 0},
    {L"Akost", 13, 12, 3, false, 0},
    {L"Druh", 16, -1, 1, false, 0},
    {L"HrSt", 17, -1, 2, false, 0},
    {L"Dlzka", 19, -1, 5, true, 2},
    {L"Priemer", 24, -1, 3, true, 0},
    {L"Kubatura", 27, 26, 5, true, 2},
    {L"Odkor", 32, 31, 2, false, 0},
    {L"Cast", 34, 33, 2, true, 0},
    {L"Pocet", 36, 35, 3, true, 0},
    {L"Poznamka", 39, 38, 21, false, 0},
};

const wchar_t kCannotCreate[] = L"Cannot create socket";
const wchar_t kCannotConnect[] = L"Cannot connect to socket";
const wchar_t kNoSuchNumber[] = L"Číslo neexistuje!";

// A line end or a zero byte ends the reply.
bool HasReplyEnd(const char* p, int n)
{
    return std::find_if(p, p + n, [](char c) { return c == '\n' || c == '\r' || c == '\0'; }) != p + n;
}

} // namespace

CLookupSocket::~CLookupSocket() = default;

int LookupMinimumLength(LookupKind kind)
{
    // The count includes the line end: a log line of 39 characters plus "\n" just passes. Those 39
    // characters cover every column before Poznamka, which starts at offset 39.
    return kind == LookupKind::Logs ? 40 : 39;
}

CString LookupReplyLine(const CString& reply)
{
    const std::wstring_view line = reply.str();
    // Without a line end find_first_of returns npos, and substr then takes the whole text.
    return DatFile::LineText(line.substr(0, line.find_first_of(L"\r\n")));
}

std::vector<LookupField> ParseLookupReply(const CString& text, LookupKind kind)
{
    std::vector<LookupField> fields;
    if (kind != LookupKind::Logs && kind != LookupKind::Poles)
        return fields;
    const CString reply = LookupReplyLine(text);
    for (const ReplyColumn& c : kReplyColumns) {
        int pos = kind == LookupKind::Logs ? c.logPos : c.polePos;
        if (pos < 0)
            continue;
        LookupField f;
        f.column = c.column;
        f.text = reply.Mid(pos, c.width);
        f.number = c.number;
        fields.push_back(std::move(f));
    }
    return fields;
}

const LookupField* LookupResult::Field(const wchar_t* column) const
{
    // Compares the text of the names, not their pointers. The returned pointer leads into this
    // result's own vector and dies with it.
    for (const LookupField& f : fields)
        if (CString(f.column) == column)
            return &f;
    return nullptr;
}

CLookupClient::CLookupClient(LookupUi ui) : m_ui(std::move(ui)) {}

CLookupClient::~CLookupClient() = default;

void CLookupClient::Message(const CString& text)
{
    if (m_ui.messageBox)
        m_ui.messageBox(text);
}

void CLookupClient::WaitCursor(bool on)
{
    if (m_ui.waitCursor)
        m_ui.waitCursor(on);
}

int CLookupClient::NetCreate()
{
    m_pLookupSocket = std::make_unique<CLookupSocket>();
    if (!m_pLookupSocket->Create(0)) {
        Message(kCannotCreate);
        m_pLookupSocket.reset();
        return 0;
    }
    // Set before the socket is used, so that connecting and sending are already bounded. The
    // receive timeout is set anew for each read in NetReceive.
    m_pLookupSocket->SetConnectTimeout(m_timeoutMs);
    m_pLookupSocket->SetSendTimeout(m_timeoutMs);
    WaitCursor(false);
    return 1;
}

int CLookupClient::NetConnect()
{
    if (!m_pLookupSocket) {
        Message(kCannotConnect);
        return 0;
    }
    WaitCursor(true);
    CString address = settings::GetLookupServer();
    BOOL ok = m_pLookupSocket->Connect(address, m_port);
    WaitCursor(false);
    if (!ok) {
        // The socket stays allocated after a failed connect; the caller has to release it with
        // NetClose, as Lookup does.
        Message(kCannotConnect);
        return 0;
    }
    return 1;
}

BOOL CLookupClient::NetSend(const CString& text)
{
    if (!m_pLookupSocket)
        return FALSE;
    std::string bytes = platform::ToCodePage(text);
    if (bytes.size() > size_t(kLookupBufferSize - 1))
        bytes.resize(kLookupBufferSize - 1);
    return m_pLookupSocket->Send(bytes.data(), int(bytes.size())) == SOCKET_ERROR ? FALSE : TRUE;
}

BOOL CLookupClient::NetReceive(CString& text)
{
    using Clock = std::chrono::steady_clock;
    text.Empty();
    m_lastReply.clear();
    if (!m_pLookupSocket)
        return FALSE;
    // One deadline covers the whole reply, so a server that sends byte after byte cannot stretch
    // the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_timeoutMs);
    std::string bytes;
    char buf[kLookupBufferSize];
    bool closed = false;
    WaitCursor(true);
    while (bytes.size() < size_t(kLookupBufferSize)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Past the deadline the remainder is negative and would become a huge unsigned wait, hence
        // the floor of 0.
        DWORD wait = DWORD(std::max<long long>(left, 0));
        // With the default times, the first bytes may take up to 5000 ms, but after them a gap of
        // 200 ms ends the reply.
        if (!bytes.empty())
            wait = std::min(wait, m_settleMs);
        m_pLookupSocket->SetReceiveTimeout(wait);
        int n = m_pLookupSocket->Receive(buf, kLookupBufferSize - int(bytes.size()));
        closed = n == 0;
        if (n == SOCKET_ERROR || n == 0)
            break; // a pause, the end or a reset: the reply is what came before
        bytes.append(buf, size_t(n));
        // Testing only the newest chunk is enough, because an end in an earlier one would have
        // left the loop already.
        if (HasReplyEnd(buf, n))
            break;
    }
    WaitCursor(false);
    // A close without any bytes still returns TRUE with an empty text. Lookup then finds it
    // shorter than the minimum and reports NotFound, not a connection error.
    if (bytes.empty() && !closed)
        return FALSE; // nothing before the deadline, or a failure: no reply at all
    // The reply ends at a zero byte, as the text of a C string does: what follows it is
    // no part of the reply, nor counted in its length.
    bytes.resize(std::min(bytes.find('\0'), bytes.size()));
    m_lastReply = bytes;
    text = platform::FromCodePage(bytes);
    return TRUE;
}

void CLookupClient::NetClose()
{
    if (m_pLookupSocket)
        m_pLookupSocket->Close();
    m_pLookupSocket.reset();
}

LookupResult CLookupClient::Lookup(long number, LookupKind kind)
{
    LookupResult result;
    if (!NetCreate())
        return result;
    if (!NetConnect()) {
        // NetConnect has shown its message already, so only the socket is released here.
        NetClose();
        return result;
    }
    const int minimum = LookupMinimumLength(kind);
    CString reply;
    if (!NetSend(CString::Formatted(L"%ld", number)) || !NetReceive(reply)) {
        // The connection is closed before the message box, so it is not held open while the user
        // reads.
        NetClose();
        Message(kCannotConnect);
        return result;
    }
    NetClose();
    result.rawLength = LastReplyLength();
    // The fields are read from the line without its line end.
    result.reply = LookupReplyLine(reply);
    // The test uses the bytes received, not the cut and converted line, which has lost its line
    // end.
    if (result.rawLength < minimum) {
        result.status = LookupStatus::NotFound;
        if (m_ui.showWarning)
            m_ui.showWarning(kNoSuchNumber);
        return result;
    }
    result.status = LookupStatus::Found;
    result.fields = ParseLookupReply(result.reply, kind);
    return result;
}
