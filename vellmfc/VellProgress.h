#pragma once
// A plain window showing a percentage as a black bar on white with the number over it.
// The owner writes m_fPercent and m_lfFont and repaints it.
#include "afxwin.h"

class CVellProgress : public CWnd {
    DECLARE_DYNAMIC(CVellProgress)
public:
    explicit CVellProgress(BOOL bVertical = FALSE);

    BOOL m_bVertical;
    LOGFONT m_lfFont;
    float m_fPercent = 0.0f;

    void OnPaint() override;

    // The filled length of a bar of the given length; a percentage outside 0..100
    // (the battery's "unknown", 255) fills nothing, as the text beside it tells " ??%".
    static int FillLength(int length, float percent);
    // The text drawn over the bar: "%3i%%", or " ??%" when the percentage is unknown.
    static CString PercentText(float percent);
};
