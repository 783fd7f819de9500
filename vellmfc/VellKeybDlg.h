#pragma once
// A screen that draws a chain of on-screen keyboards in its client area and performs
// their keys. A key acts when the stylus is lifted on the key it was pressed on:
// character keys type through synthesised key events into the focused control,
// pick-list keys write their value into a target control between WM_KEYB_TEXT_BEGIN
// and WM_KEYB_TEXT_END, other keys focus a control, click a hidden button, turn shift
// or the page, post a message (WM_KEYB_SET_KEYBOARD), or close the screen.
// Keyboard state (shift, page) lives in the shared keyboard objects.
#include "VellBaseDlg.h"
#include "VellKeyboard.h"

class CVellKeybDlg : public CVellBaseDlg {
    DECLARE_DYNAMIC(CVellKeybDlg)
public:
    CVellKeybDlg(UINT nIDD, CWnd* pParent = nullptr);

    // Set by SetKeyboard and for the duration of a paint; presses are ignored meanwhile.
    BOOL m_bRepaintPending = FALSE;
    // Head of the keyboard chain shown.
    CVellKeyboard* m_pKeyboard = nullptr;

    // Shows a keyboard chain (NULL: none). The held state is reset; the same chain
    // again changes nothing else; another chain repaints the whole client area.
    void SetKeyboard(CVellKeyboard* pKeyboard);
    CVellKeyboard* GetKeyboard() const { return m_pKeyboard; }
    // Repaints only the keys that change: with TRUE those whose shifted label differs,
    // with FALSE the table keys; frames stay.
    void FastPaint(BOOL bShift);
    // Types the special character of key nKey of the keyboard; TRUE when handled.
    BOOL SonderZeichen(CVellKeyboard* pKeyboard, int nKey);

    // Client rectangle of a key (right and bottom = left + width, top + height).
    static CRect KeyRect(const CVellKeyboard& kb, const CVellKey& key);
    // The process-wide shift lock (set by WM_KEYB_SHIFT_LOCK, never cleared by the system).
    static BOOL IsShiftLock();
    static void SetShiftLock(BOOL bLock);

    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void InitDialog() override {}
    void OnPaint() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnTimer(UINT_PTR nIDEvent) override;

    static constexpr UINT_PTR kCloseTimer = 999;

private:
    void PerformKey(CVellKeyboard* kb, int nKey);
    void TypeKey(CVellKeyboard* kb, const CVellKey& key);
    void SetControlText(int nID, LPCTSTR text);
};
