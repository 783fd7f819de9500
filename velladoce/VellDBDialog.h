#pragma once
// A keyboard screen bound to one dataset: its CVellDBEdit controls show and edit the
// columns of the record being worked on, one page of edits at a time; the screen saves
// the record after asking Test, and its hooks Scan, Test, Calc and FieldEntered let the
// program's screens validate and derive values.
#include "CString.h"
#include "VellDBDataset.h"
#include "VellKeybDlg.h"
#include <vector>

class CVellDBEdit;
class CVellDBField;

// Two-line warning shown when a record could not be written. The application installs
// its own box; the default is a plain message box.
using DBWarningHandler = void (*)(const CString& line1, const CString& line2);
// Replaces the handler (nullptr: the default); returns the previous one.
DBWarningHandler SetDBWarningHandler(DBWarningHandler handler);
void DBWarning(const CString& line1, const CString& line2);

class CVellDBDialog : public CVellKeybDlg {
    DECLARE_DYNAMIC(CVellDBDialog)
public:
    CVellDBDialog(UINT nIDD, CWnd* pParent = nullptr);
    ~CVellDBDialog() override;

    // Page mask shown: page 1 = bit 0 .. page 16 = bit 15. An edit is shown when this
    // shares a bit with the low word of its mask, left as it is when it shares one with
    // the high word, hidden otherwise.
    WORD m_wPage = 1;
    // Focused and selected after a record was read; where input goes on when an edit
    // has no next edit. May be null.
    CVellDBEdit* m_pStartEdit = nullptr;
    CVellDBDataset* m_pDataset = nullptr;      // not owned
    CVellKeyboard* m_pDefKeyboard = nullptr;   // for edits without their own keyboard

    // Hooks.
    virtual void Scan() {}
    // The first edit whose value is not acceptable (after showing its own warning), or null.
    virtual CVellDBEdit* Test() { return nullptr; }
    // The value of the named column was changed through its edit.
    virtual void Calc(CString strField) { (void)strField; }
    // The edit of the named column got the focus.
    virtual void FieldEntered(CString strField) { (void)strField; }
    // The record could not be written: warns through the library's warning handler.
    virtual void SaveFailed();

    void InitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Every bound edit shows its column's value.
    void FillEdit();
    // Every bound edit is shown, left or hidden for m_wPage. Nothing is done again while
    // the page and every window stand as this set them up last.
    void ShowPage();
    CVellDBField* Field(CString strName);
    // Focuses the start edit and selects its text.
    void SetDatBuf();
    // FALSE at the end; otherwise the current record into the columns and the edits.
    int Read();
    // Saves the record: the focused edit stores its text first, then Test, then the
    // dataset. TRUE when written; FALSE when Test rejected it (focus on the rejected
    // edit) or the write failed (values and focus kept, a warning shown).
    int SaveDS();
    // The first two steps of SaveDS: the focused edit stores its text, then Test (with
    // its warning). The rejected edit, focused, or null. A save inside a transaction
    // asks this before the transaction begins, so that no box shows while it is open.
    CVellDBEdit* StoreAndTest();
    int Eof();
    int Bof();
    int NextDS();
    int PrevDS();
    int FirstDS();
    int LastDS();
    void Reset(CString strFilter);
    void ClearFields();
    int DSChanged();

    // Gives the screen itself the focus (the focused edit saves); the dialog's own
    // handling, which would hand the focus straight back to a control, is skipped.
    void FocusScreen();
    void OnSetFocus(CWnd* pOldWnd) override;
    // Shows the keyboard; when it shows already, the focused edit gets its own keyboard
    // back (focus out and in), or the screen its default keyboard when no edit has it.
    void ToggleKeyboard(CVellKeyboard* pKeyboard);

    // TRUE when the window is one of the screen's bound edits (CVellDBEdit class name).
    static CVellDBEdit* AsBoundEdit(CWnd* pWnd);

private:
    BOOL m_bHoldFocus = FALSE;
    // What ShowPage set up last: the page, the windows' change count it left (see
    // platform::WindowsChangeCount) and each bound edit with the mask and labels it was
    // shown or hidden by; not valid while m_bPageSetUp is FALSE.
    struct PageField {
        CVellDBEdit* edit;
        DWORD mask;
        int label1, label2;
    };
    BOOL m_bPageSetUp = FALSE;
    WORD m_wPageSetUp = 0;
    unsigned long long m_nPageSetUpWindows = 0;
    std::vector<PageField> m_pageFields;
    unsigned m_nPageRuns = 0;
    BOOL PageStandsSetUp() const;
};
