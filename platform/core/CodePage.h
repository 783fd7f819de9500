#pragma once
// The 8-bit code page of DAT files, printers, the modem and lookup replies.
// One layer setting: HKEY_LOCAL_MACHINE\Platform, "CodePage" (DWORD): 1250 (default,
// Central European, Slovak letters), 1252, 28591 (Latin-1) or 65001 (UTF-8).
// A character that the code page lacks becomes "?", and so does a byte that stands
// for no character.
#include "CString.h"

#include <string>
#include <string_view>

#ifndef CP_UTF8
#define CP_ACP 0u
#define CP_UTF8 65001u
#endif

namespace platform {

constexpr UINT kDefaultCodePage = 1250;

bool IsSupportedCodePage(UINT codePage);
// The current setting (an unsupported value reads as the default).
UINT CodePage();
// Writes the setting; false for an unsupported code page.
bool SetCodePage(UINT codePage);

std::string ToCodePage(const CString& text);
std::string ToCodePage(const CString& text, UINT codePage);
// The same, appended to out.
void AppendCodePage(std::string& out, std::wstring_view text, UINT codePage);
CString FromCodePage(std::string_view bytes);
CString FromCodePage(std::string_view bytes, UINT codePage);

} // namespace platform
