#pragma once
// Piece-number lookup for issue lists of type "W": the entry screen sends the
// piece number to the lookup server (TCP port 4210) and gets one fixed-column
// line describing the piece. One lookup is one short-lived connection.
//
// The application object owns one CLookupClient and forwards NetCreate ...
// NetClose to it; the entry screens call Lookup() and act on its status:
//   Found           store the fields (logs, poles), FillEdit, post IDOK;
//   NotFound        "Číslo neexistuje!" was shown: set Cislo to 0;
//   ConnectionError a message box was shown: keep the number, save nothing.
#include "CCeSocket.h"
#include "CString.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr UINT kLookupPort = 4210;
// Deadline for connecting and for the whole reply.
constexpr DWORD kLookupTimeoutMs = 5000;
// Once bytes of a reply are in, a pause this long ends it.
constexpr DWORD kLookupSettleMs = 200;
constexpr int kLookupBufferSize = 1024;

class CLookupSocket : public CCeSocket {
public:
    CLookupSocket() : CCeSocket(1) {}
    ~CLookupSocket() override;
};

enum class LookupKind { Logs, Poles, Stacked, Sawn };
enum class LookupStatus { Found, NotFound, ConnectionError };

// A reply of fewer bytes than this means the server has no such piece
// (logs 40, the other kinds 39).
int LookupMinimumLength(LookupKind kind);

// One field of a reply. A number is fixed-point text in its column's unit, stored
// through DatFile::SetFieldFromText, the one parser of such text.
struct LookupField {
    const wchar_t* column = L"";
    CString text; // as it stands in the reply, blanks kept
    bool number = false;
};

// The line of a reply as its fields are read: up to its first line end or zero
// character, every other control character a blank (so that the fixed positions
// stay), since nothing of a peer's control bytes may reach a stored text, a DAT
// line, a modem frame or a printer.
CString LookupReplyLine(const CString& reply);

// The reply's fields for one kind by their fixed positions in its LookupReplyLine:
// all log columns, the pole columns without Druh, HrSt, Dlzka and Priemer, none for
// stacked wood and sawn timber. A field the reply does not reach is taken as far as
// it goes.
std::vector<LookupField> ParseLookupReply(const CString& reply, LookupKind kind);

struct LookupResult {
    LookupStatus status = LookupStatus::ConnectionError;
    CString reply;     // the reply line (LookupReplyLine), converted from the 8-bit code page
    int rawLength = 0; // bytes received before any zero byte, line end included
    std::vector<LookupField> fields;
    const LookupField* Field(const wchar_t* column) const;
};

// What the client shows; empty functions show nothing.
struct LookupUi {
    std::function<void(const CString&)> messageBox;  // the framework's message box
    std::function<void(const CString&)> showWarning; // the warning box
    std::function<void(bool wait)> waitCursor;       // wait cursor on / normal cursor
};

class CLookupClient {
public:
    explicit CLookupClient(LookupUi ui = {});
    ~CLookupClient();
    CLookupClient(const CLookupClient&) = delete;
    CLookupClient& operator=(const CLookupClient&) = delete;

    void SetUi(LookupUi ui) { m_ui = std::move(ui); }

    // A new socket; 1, or "Cannot create socket" and 0.
    int NetCreate();
    // Connects to the profile's lookup server (settings::GetLookupServer); 1, or
    // "Cannot connect to socket" and 0.
    int NetConnect();
    // Sends the text in the 8-bit code page, without terminator.
    BOOL NetSend(const CString& text);
    // Reads one reply: until a line end or a zero byte, the peer closing, 1024 bytes,
    // or, once bytes are in, a short pause (so a short "0" on a connection that the
    // server keeps open ends at once). The reply ends before its first zero byte.
    // FALSE (text empty) when nothing arrived before the deadline or the connection
    // failed before any byte; a close is an empty reply.
    BOOL NetReceive(CString& text);
    // Closes and releases the socket.
    void NetClose();

    // One whole lookup of a piece number, messages included.
    LookupResult Lookup(long number, LookupKind kind);

    CLookupSocket* Socket() const { return m_pLookupSocket.get(); }
    // Bytes of the last reply that NetReceive read.
    int LastReplyLength() const { return int(m_lastReply.size()); }

    void SetTimeout(DWORD ms) { m_timeoutMs = ms; }
    void SetSettleTime(DWORD ms) { m_settleMs = ms; }
    void SetPort(UINT port) { m_port = port; }

private:
    void Message(const CString& text);
    void WaitCursor(bool on);

    LookupUi m_ui;
    std::unique_ptr<CLookupSocket> m_pLookupSocket;
    std::string m_lastReply;
    DWORD m_timeoutMs = kLookupTimeoutMs;
    DWORD m_settleMs = kLookupSettleMs;
    UINT m_port = kLookupPort;
};
