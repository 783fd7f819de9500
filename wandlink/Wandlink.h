#pragma once
// The scan engine library: a barcode scan engine on the serial port "COM3:" and the decoded
// labels handed to the program as key strokes, clipboard text or a window message.
// Every function works on the one decoder state of the process; 1 is success, 0 failure.
#include "Wnd.h"
#include "wintypes.h"

// Result types (HH_Decode_SetResultType).
#define HH_RESULT_MESSAGE 0u    // WM_HH_DECODE_RESULT to the result window
#define HH_RESULT_KEYSTROKES 1u // prefix, label and suffix typed as keys
#define HH_RESULT_CLIPBOARD 2u  // prefix, label and suffix on the clipboard as Unicode text

// Sent (wParam 0, lParam 0) to the result window when a label arrives; the receiver fetches
// it with HH_Decode_GetResult.
#define WM_HH_DECODE_RESULT 0x7B77u

// Longest prefix and suffix, and longest sound file name, in characters.
#define HH_MAX_AFFIX 63u
#define HH_MAX_SOUND_FILE 259u

// The last decoded label.
struct DECODE_RESULT {
    WCHAR szData[260];       // the label, each byte widened to one character; terminated
    WCHAR szSymbology[260];  // symbology name
    WCHAR chCodeId;          // the symbology's code-ID letter
    DWORD dwSymbologyId;     // 0 to 46
    DWORD dwLength;          // the packet's length byte minus 4: code type and label bytes
    WORD rawData[3902];      // the label bytes, one a value
};

extern "C" {

int HH_Decode_Init(int mode);
int HH_Decode_DeInit(void);
int HH_Decode_SetFactoryDefault(void);
int HH_Decode_SetScanTimeout(DWORD milliseconds);
int HH_Decode_GetScanTimeout(DWORD* milliseconds);
int HH_Decode_Trigger(int on);
int HH_Decode_SetEnable(int flag);
int HH_Decode_GetEnable(int* flag);
int HH_Decode_SetResultTarget(HWND window);
int HH_Decode_GetResultTarget(HWND* window);
int HH_Decode_SetResultType(DWORD type);
int HH_Decode_GetResultType(DWORD* type);
int HH_Decode_GetResult(DECODE_RESULT* result);
int HH_Decode_SetPrefix(LPCWSTR text);
int HH_Decode_GetPrefix(LPWSTR text, DWORD* length);
int HH_Decode_SetSuffix(LPCWSTR text);
int HH_Decode_GetSuffix(LPWSTR text, DWORD* length);
int HH_Decode_SetBeepEnable(int flag);
int HH_Decode_GetBeepEnable(int* flag);
int HH_Decode_SetBeepSuccessFile(LPCWSTR file);
int HH_Decode_GetBeepSuccessFile(LPWSTR file, DWORD* length);
int HH_Decode_SetBeepFailFile(LPCWSTR file);
int HH_Decode_GetBeepFailFile(LPWSTR file, DWORD* length);
int HH_Decode_SymSetEnable(DWORD symbologyId, int flag);
int HH_Decode_SymGetEnable(DWORD symbologyId, int* flag);
int HH_Decode_SymGetName(DWORD symbologyId, LPWSTR name);

} // extern "C"
