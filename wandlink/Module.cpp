// Scan engine library: the decoder state of the process and its HH_Decode_* calls.
#include "Wandlink.h"

#include "CodePage.h"
#include "LabelDelivery.h"
#include "ScanLink.h"
#include "Sounds.h"
#include "Symbologies.h"

#include <cstring>
#include <string>

using namespace wandlink;

namespace {

constexpr int kSerialMode = 1;
constexpr int kEnginePort = 3; // "COM3:"
constexpr unsigned kEngineBaud = 9600;
constexpr DWORD kDefaultTimeout = 9900;
constexpr DWORD kMinTimeout = 100;
constexpr DWORD kMaxTimeout = 9999;

// The one state behind all HH_Decode_ calls. SetDefaults puts the settings back but leaves the
// mode, the last result and the link as they are.
struct Decoder {
    int mode = 0;
    DWORD timeout = kDefaultTimeout;
    int enable = 1;
    HWND resultWindow = nullptr;
    DWORD resultType = HH_RESULT_KEYSTROKES;
    DECODE_RESULT result{};
    std::wstring prefix;
    std::wstring suffix;
    int beepEnable = 1;
    std::wstring successSound;
    std::wstring failSound;
    ScanLink link; // closed at library unload when still open

    void SetDefaults()
    {
        timeout = kDefaultTimeout;
        enable = 1;
        resultWindow = nullptr;
        resultType = HH_RESULT_KEYSTROKES;
        prefix.clear();
        suffix.clear();
        beepEnable = 1;
        successSound.clear();
        failSound.clear();
    }
};

Decoder g_Decoder;

// A null or overlong text returns 0 and leaves the field as it was; an empty text is accepted and
// clears it.
int SetText(std::wstring& field, LPCWSTR text, size_t limit)
{
    if (!text)
        return 0;
    const size_t n = std::wcslen(text);
    if (n > limit)
        return 0;
    field.assign(text, n);
    return 1;
}

// Copies the characters without a terminating zero, so the caller has to go by the returned
// length. The buffer needs room for the longest text that SetText accepts for the field.
int GetText(const std::wstring& field, LPWSTR buffer, DWORD* length)
{
    if (!buffer || !length)
        return 0;
    std::wmemcpy(buffer, field.data(), field.size());
    *length = DWORD(field.size());
    return 1;
}

void PlaySoundFile(const std::wstring& file)
{
    // SND_ASYNC returns at once, so the caller does not wait for the sound to end. The beep
    // setting silences the success and the fail sound alike.
    if (g_Decoder.beepEnable && !file.empty())
        PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
}

// Keeps the label of a decode packet (length, 0xF3, source, status, code type, label,
// checksum) as the last result; the label's bytes as they came.
std::string StoreResult(const Bytes& packet)
{
    DECODE_RESULT& r = g_Decoder.result;
    // Cleared first, so that nothing of a longer earlier label remains behind a shorter one.
    std::memset(r.szData, 0, sizeof r.szData);
    std::memset(r.rawData, 0, sizeof r.rawData);
    const size_t length = packet[0];
    std::string label;
    if (length > kHeaderSize) {
        // A code type in no row leaves the previous label's symbology.
        if (const Symbology* s = SymbologyOfEngineCode(packet[kHeaderSize])) {
            r.dwSymbologyId = s->id;
            r.chCodeId = s->codeId;
            std::wcsncpy(r.szSymbology, s->name, 259);
        }
        // The length byte does not count the checksum, which therefore stays out of the label.
        // With the code type at index 4, a length of 10 gives the label bytes 5 to 9.
        label.assign(packet.begin() + kHeaderSize + 1, packet.begin() + std::ptrdiff_t(length));
    }
    for (size_t i = 0; i < label.size(); ++i) {
        const auto byte = static_cast<unsigned char>(label[i]);
        // A long label is cut in the result, after 3902 raw bytes and 259 characters, but is
        // returned whole for delivery.
        if (i < 3902)
            r.rawData[i] = byte;
        if (i < 259)
            r.szData[i] = wchar_t(byte);
    }
    r.dwLength = DWORD(length - kHeaderSize);
    return label;
}

// Hands the label with prefix and suffix over as the result type says.
bool Deliver(const std::string& label)
{
    switch (g_Decoder.resultType) {
    // The message carries no data; the window fetches the label with HH_Decode_GetResult.
    // SendMessage returns only after the window has handled it, so the result is still this label.
    // Without a window the label is just stored, which counts as delivered. Prefix and suffix are
    // not used here.
    case HH_RESULT_MESSAGE:
        if (g_Decoder.resultWindow)
            SendMessage(g_Decoder.resultWindow, WM_HH_DECODE_RESULT, 0, 0);
        return true;
    case HH_RESULT_KEYSTROKES:
        // TypeKeys takes 8-bit text, so prefix and suffix are converted while the label's bytes go
        // through unchanged.
        TypeKeys(platform::ToCodePage(CString(g_Decoder.prefix)) + label +
                 platform::ToCodePage(CString(g_Decoder.suffix)));
        return true;
    case HH_RESULT_CLIPBOARD: {
        std::wstring text = g_Decoder.prefix;
        // Each byte becomes the character of the same number: 0xE4 becomes U+00E4.
        for (unsigned char c : label)
            text += wchar_t(c);
        return PutOnClipboard(text + g_Decoder.suffix);
    }
    default:
        return false;
    }
}

// Waits for the engine's decode packet until the budget has run out, on one deadline: the
// packets that come meanwhile (acknowledgements, others) do not extend it.
int DecodeWait()
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(g_Decoder.timeout);
    while (std::optional<Bytes> packet = g_Decoder.link.ReadPacket(deadline)) {
        if ((*packet)[1] != kOpDecodeData)
            continue;
        const bool delivered = Deliver(StoreResult(*packet));
        // Sent after the delivery and whether or not it worked, so a slow receiver delays the
        // acknowledgement.
        g_Decoder.link.SendCommand(cmdAck, false);
        // A failed delivery returns 0 without a sound; the fail sound belongs to a wait that ends
        // without a label.
        if (!delivered)
            return 0;
        PlaySoundFile(g_Decoder.successSound);
        return 1;
    }
    PlaySoundFile(g_Decoder.failSound);
    return 0;
}

int SendWithAck(Command command) { return g_Decoder.link.SendCommand(command, true) ? 1 : 0; }

} // namespace

extern "C" {

int HH_Decode_Init(int mode)
{
    // Kept for HH_Decode_DeInit. In other modes nothing is opened and the call still returns 1,
    // while DeInit later returns 0.
    g_Decoder.mode = mode;
    if (mode != kSerialMode)
        return 1;
    // Each start in serial mode drops the settings made before it, so callers have to set prefix,
    // target and sounds after this call.
    g_Decoder.SetDefaults();
    if (!g_Decoder.link.Open(kEnginePort, kEngineBaud))
        return 0;
    // When the engine does not confirm, the result is 0 but the link stays open; HH_Decode_DeInit
    // can still close it.
    return SendWithAck(cmdInit);
}

int HH_Decode_DeInit(void)
{
    if (g_Decoder.mode != kSerialMode || !g_Decoder.link.IsOpen())
        return 0;
    g_Decoder.link.Close();
    return 1;
}

// Only sends the command; the settings held in g_Decoder stay.
int HH_Decode_SetFactoryDefault(void) { return SendWithAck(cmdDefaults); }

int HH_Decode_SetScanTimeout(DWORD milliseconds)
{
    if (milliseconds < kMinTimeout || milliseconds > kMaxTimeout)
        return 0;
    // Accepts 100 to 9999 ms, both included. The value is kept even when the engine does not
    // confirm it, and the next DecodeWait uses it.
    g_Decoder.timeout = milliseconds;
    return SendWithAck(cmdTimeout);
}

int HH_Decode_GetScanTimeout(DWORD* milliseconds)
{
    if (!milliseconds)
        return 0;
    *milliseconds = g_Decoder.timeout;
    return 1;
}

int HH_Decode_Trigger(int on)
{
    // Every call, also one with on = 0, replaces the suffix set by HH_Decode_SetSuffix. With key
    // strokes the label is thus followed by the Tab key.
    g_Decoder.suffix = L"\t";
    if (!on)
        return 0;
    // The call blocks until a label has been delivered or the scan timeout has run out.
    if (g_Decoder.link.SendCommand(cmdStartDecode, true))
        return DecodeWait();
    // The engine did not take the start: stop it in case it did start; nothing was read.
    g_Decoder.link.SendCommand(cmdStopDecode, true);
    return 0;
}

int HH_Decode_SetEnable(int flag)
{
    // Stored before sending, so HH_Decode_GetEnable tells the last value asked for, even if the
    // engine did not confirm it.
    g_Decoder.enable = flag;
    return SendWithAck(flag ? cmdScanEnable : cmdScanDisable);
}

int HH_Decode_GetEnable(int* flag)
{
    if (!flag)
        return 0;
    *flag = g_Decoder.enable;
    return 1;
}

int HH_Decode_SetResultTarget(HWND window)
{
    g_Decoder.resultWindow = window;
    return 1;
}

int HH_Decode_GetResultTarget(HWND* window)
{
    if (!window)
        return 0;
    *window = g_Decoder.resultWindow;
    return 1;
}

int HH_Decode_SetResultType(DWORD type)
{
    if (type > HH_RESULT_CLIPBOARD)
        return 0;
    g_Decoder.resultType = type;
    return 1;
}

int HH_Decode_GetResultType(DWORD* type)
{
    if (!type)
        return 0;
    *type = g_Decoder.resultType;
    return 1;
}

int HH_Decode_GetResult(DECODE_RESULT* result)
{
    if (!result)
        return 0;
    // Copies the whole structure; before the first decode it is all zeros.
    std::memcpy(result, &g_Decoder.result, sizeof *result);
    return 1;
}

int HH_Decode_SetPrefix(LPCWSTR text) { return SetText(g_Decoder.prefix, text, HH_MAX_AFFIX); }
int HH_Decode_GetPrefix(LPWSTR text, DWORD* length) { return GetText(g_Decoder.prefix, text, length); }
int HH_Decode_SetSuffix(LPCWSTR text) { return SetText(g_Decoder.suffix, text, HH_MAX_AFFIX); }
int HH_Decode_GetSuffix(LPWSTR text, DWORD* length) { return GetText(g_Decoder.suffix, text, length); }

int HH_Decode_SetBeepEnable(int flag)
{
    g_Decoder.beepEnable = flag;
    return 1;
}

int HH_Decode_GetBeepEnable(int* flag)
{
    if (!flag)
        return 0;
    *flag = g_Decoder.beepEnable;
    return 1;
}

int HH_Decode_SetBeepSuccessFile(LPCWSTR file) { return SetText(g_Decoder.successSound, file, HH_MAX_SOUND_FILE); }
int HH_Decode_GetBeepSuccessFile(LPWSTR file, DWORD* length) { return GetText(g_Decoder.successSound, file, length); }
int HH_Decode_SetBeepFailFile(LPCWSTR file) { return SetText(g_Decoder.failSound, file, HH_MAX_SOUND_FILE); }
int HH_Decode_GetBeepFailFile(LPWSTR file, DWORD* length) { return GetText(g_Decoder.failSound, file, length); }

int HH_Decode_SymSetEnable(DWORD, int) { return 0; }
int HH_Decode_SymGetEnable(DWORD, int*) { return 0; }

int HH_Decode_SymGetName(DWORD symbologyId, LPWSTR name)
{
    const Symbology* s = SymbologyOfId(symbologyId);
    if (!s || !name)
        return 0;
    // Unlike the GetText calls this one ends the name with a zero. An unknown id returns 0 and
    // leaves the buffer untouched.
    std::wcscpy(name, s->name);
    return 1;
}

} // extern "C"
