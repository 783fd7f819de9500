/*
 * Looks up keys by label and takes both the centre and the pixels to test from KeyRect, so the two
 * agree on where a key lies.
 */
#include "ScreenKeys.h"

#include "VellKeybDlg.h"
#include "X11Session.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives the first exact match, as a pointer into the keyboard's own array. Keys without a label
// are passed over before wcscmp, which must not get null.
const CVellKey* LabelledKey(const CVellKeyboard& kb, const wchar_t* label)
{
    for (int i = 0; i < kb.KeyCount(); ++i)
        if (kb.m_pKeys[i].m_pszLabel && std::wcscmp(kb.m_pKeys[i].m_pszLabel, label) == 0)
            return &kb.m_pKeys[i];
    return nullptr;
}

} // namespace

Point KeyCentre(const CVellKeyboard& kb, const CVellKey& k)
{
    const CPoint p = CVellKeybDlg::KeyRect(kb, k).CenterPoint();
    return {p.x, p.y};
}

Point Key(const CVellKeyboard& kb, const wchar_t* label)
{
    if (const CVellKey* k = LabelledKey(kb, label))
        return KeyCentre(kb, *k);
    // Does not end the test, which goes on with the point 0, 0.
    ADD_FAILURE() << "no key " << CString(label).ToUtf8();
    return {0, 0};
}

bool KeyDrawn(const QImage& s, const CVellKeyboard& kb, const wchar_t* label)
{
    const CVellKey* k = LabelledKey(kb, label);
    if (!k)
        return false;
    const CRect r = CVellKeybDlg::KeyRect(kb, *k);
    const int y = r.CenterPoint().y;
    // The frame may start one pixel further in. Asking for white too keeps a solid black area from
    // passing as a key.
    return (Black(s, r.left, y) || Black(s, r.left + 1, y)) && White(s, r.left + 5, y);
}
