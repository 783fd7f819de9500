// A reply line of the piece-number lookup server, read as every kind of list reads it,
// and each number field turned into its column's value. No field may carry a control
// character of the reply.
#include "CodePage.h"
#include "DatFile.h"
#include "FuzzDevice.h"
#include "LookupClient.h"
#include "VellDBField.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CString reply = platform::FromCodePage(std::string_view(reinterpret_cast<const char*>(data), size));
    for (LookupKind kind : {LookupKind::Logs, LookupKind::Poles, LookupKind::Stacked, LookupKind::Sawn}) {
        for (const LookupField& f : ParseLookupReply(reply, kind)) {
            for (wchar_t c : f.text.str())
                if (c < 0x20 || (c >= 0x7F && c < 0xA0))
                    std::abort();
            if (!f.number)
                continue;
            for (BYTE decimals : {0, 2}) {
                CVellDBField field(f.column, CVellDBField::FT_LONG, 9, decimals, 0);
                DatFile::SetFieldFromText(&field, f.text);
            }
        }
    }
    return 0;
}
