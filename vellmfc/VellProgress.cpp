// The progress bar (battery gauge of the main screen).
#include "VellProgress.h"

IMPLEMENT_DYNAMIC(CVellProgress, CWnd)

CVellProgress::CVellProgress(BOOL bVertical) : m_bVertical(bVertical) {}

int CVellProgress::FillLength(int length, float percent)
{
    // Written as a negated range because every comparison with NaN is false, which makes the
    // negation true.
    if (!(percent >= 0.0f && percent <= 100.0f)) // unknown (255), negative or NaN: an empty bar
        return 0;
    // Single precision, both truncations toward zero, as the device computed it.
    float scaled = float(length) * 1000.0f * percent * 0.01f;
    return int(float(int(scaled)) / 1000.0f);
}

CString CVellProgress::PercentText(float percent)
{
    if (!(percent >= 0.0f && percent <= 100.0f))
        return CString(L" ??%");
    return CString::Formatted(L"%3i%%", int(percent));
}

void CVellProgress::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    int length = m_bVertical ? rc.bottom : rc.right;
    int f = FillLength(length, m_fPercent);
    CBrush black(RGB(0, 0, 0)), white(RGB(255, 255, 255));
    CBrush* old = dc.SelectObject(&black);
    if (m_bVertical) {
        // A vertical bar grows from the bottom: at height 100 and 30 percent the black part runs
        // from 70 to 100.
        dc.Rectangle(0, rc.bottom - f, rc.right, rc.bottom);
        dc.SelectObject(&white);
        dc.Rectangle(0, rc.top, rc.right, rc.bottom - f);
    } else {
        dc.Rectangle(0, 0, f, rc.bottom);
        dc.SelectObject(&white);
        dc.Rectangle(f, 0, rc.right, rc.bottom);
    }
    // The brushes and the font are destroyed before dc, and a GDI object must not be deleted while
    // selected, so the old ones go back first.
    dc.SelectObject(old);

    CFont font;
    font.CreatePointFontIndirect(&m_lfFont);
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetTextColor(RGB(192, 192, 192));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(PercentText(m_fPercent), &rc, DT_CENTER | DT_VCENTER);
    dc.SelectObject(oldFont);
}
