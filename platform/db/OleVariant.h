#pragma once
// The automation value the database layer hands out: empty, a 32-bit integer or a text.
#include "CString.h"
#include "wintypes.h"

using VARTYPE = unsigned short;
enum : VARTYPE { VT_EMPTY = 0, VT_NULL = 1, VT_I4 = 3, VT_BSTR = 8 };

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    LONG lVal = 0;
    CString bstrVal; // the text while vt is VT_BSTR

    VARIANT() = default;
    static VARIANT FromLong(long v)
    {
        VARIANT r;
        r.vt = VT_I4;
        r.lVal = LONG(v);
        return r;
    }
    static VARIANT FromText(CString s)
    {
        VARIANT r;
        r.vt = VT_BSTR;
        r.bstrVal = std::move(s);
        return r;
    }
};

inline void VariantInit(VARIANT* v) { *v = VARIANT(); }
inline void VariantClear(VARIANT* v) { *v = VARIANT(); }
