#pragma once
// Dialogs: screens are modeless, frameless top-level windows (240 x 320 unless the
// template or the code says otherwise) whose controls come from a template table
// registered under the dialog's id, as a resource script would give them.
#include "Wnd.h"

#include <initializer_list>
#include <vector>

// One control of a dialog template. Positions are pixels (screens move their controls
// in OnInitDialog anyway). className is a built-in class ("EDIT", "STATIC", "BUTTON",
// "COMBOBOX", "SysListView32", "msctls_progress32", "msctls_trackbar32",
// "SysDateTimePick32") or a registered one; "" is a plain window.
struct DlgItemTemplate {
    UINT id = 0;
    LPCWSTR className = L"STATIC";
    DWORD style = 0; // WS_CHILD is added; WS_VISIBLE unless visible is false
    LPCWSTR text = L"";
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD exStyle = 0;
    bool visible = true; // false: a hidden control (buttons the keyboards click by id)
};

struct DlgTemplate {
    UINT id = 0;
    LPCWSTR caption = L"";
    DWORD style = 0;
    int x = 0, y = 0, cx = 240, cy = 320;
    std::vector<DlgItemTemplate> items;
};

namespace platform {
// Registers (or replaces) the template of a dialog id; static registration objects in
// the program's resource file call it before main.
void RegisterDialogTemplate(const DlgTemplate& t);
const DlgTemplate* FindDialogTemplate(UINT id);
struct DialogTemplateRegistration {
    explicit DialogTemplateRegistration(const DlgTemplate& t) { RegisterDialogTemplate(t); }
};
} // namespace platform

// Convenience constructors for template items.
inline DlgItemTemplate LTEXT(LPCWSTR text, UINT id, int x, int y, int cx, int cy, DWORD style = 0)
{
    return {id, L"STATIC", SS_LEFT | style, text, x, y, cx, cy, 0};
}
inline DlgItemTemplate CTEXT(LPCWSTR text, UINT id, int x, int y, int cx, int cy, DWORD style = 0)
{
    return {id, L"STATIC", SS_CENTER | style, text, x, y, cx, cy, 0};
}
inline DlgItemTemplate EDITTEXT(UINT id, int x, int y, int cx, int cy, DWORD style = ES_AUTOHSCROLL)
{
    return {id, L"EDIT", WS_TABSTOP | WS_BORDER | style, L"", x, y, cx, cy, 0};
}
inline DlgItemTemplate PUSHBUTTON(LPCWSTR text, UINT id, int x, int y, int cx, int cy, DWORD style = 0)
{
    return {id, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP | style, text, x, y, cx, cy, 0};
}
inline DlgItemTemplate HIDDENBUTTON(UINT id)
{
    return {id, L"BUTTON", BS_PUSHBUTTON, L"", 0, 0, 0, 0, 0, false};
}
inline DlgItemTemplate CONTROL(LPCWSTR text, UINT id, LPCWSTR cls, DWORD style, int x, int y, int cx, int cy,
                               DWORD exStyle = 0)
{
    return {id, cls, style, text, x, y, cx, cy, exStyle};
}

class CDataExchange {
public:
    CDataExchange(CWnd* dlg, BOOL save) : m_pDlgWnd(dlg), m_bSaveAndValidate(save) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    void Fail() { m_bFailed = TRUE; }
    BOOL m_bFailed = FALSE;
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    UINT m_nIDHelp = 0;
    UINT m_lpszTemplateName = 0; // the template id
    CWnd* m_pParentWnd = nullptr;
    BOOL m_bFullScreen = FALSE; // the framework's own full-screen handling (none here)

    // Modeless: creates the window and its controls, runs WM_INITDIALOG.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Modal: creates, shows and runs a nested loop until EndDialog; returns its result
    // (-1 when the window could not be created).
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    void GotoDlgCtrl(CWnd* ctl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT id) { m_nDefId = id; }
    DWORD GetDefID() const { return m_nDefId; }
    void MapDialogRect(LPRECT) const {}

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM w, LPARAM l) override;

protected:
    UINT m_nDefId = IDOK;
};
