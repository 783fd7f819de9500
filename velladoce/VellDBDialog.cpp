// The database-bound screen.
#include "VellDBDialog.h"

#include "VellDBEdit.h"
#include "VellDBField.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CVellDBDialog, CVellKeybDlg)

namespace {

void DefaultWarning(const CString& line1, const CString& line2)
{
    CString text = line1;
    if (!line2.IsEmpty())
        text += L"\n" + line2;
    MessageBox(nullptr, text, L"Pozor!", MB_OK);
}

DBWarningHandler g_warning = DefaultWarning;

} // namespace

DBWarningHandler SetDBWarningHandler(DBWarningHandler handler)
{
    DBWarningHandler old = g_warning;
    g_warning = handler ? handler : DefaultWarning;
    return old;
}

void DBWarning(const CString& line1, const CString& line2) { g_warning(line1, line2); }

CVellDBDialog::CVellDBDialog(UINT nIDD, CWnd* pParent) : CVellKeybDlg(nIDD, pParent) {}

CVellDBDialog::~CVellDBDialog() = default;

void CVellDBDialog::InitDialog() { CVellKeybDlg::InitDialog(); }

void CVellDBDialog::DoDataExchange(CDataExchange* pDX) { CVellKeybDlg::DoDataExchange(pDX); }

void CVellDBDialog::SaveFailed() { DBWarning(L"Záznam sa nepodarilo", L"uložiť!"); }

CVellDBEdit* CVellDBDialog::AsBoundEdit(CWnd* pWnd)
{
    if (!pWnd || std::strcmp(pWnd->GetRuntimeClass()->m_lpszClassName, "CVellDBEdit") != 0)
        return nullptr;
    return static_cast<CVellDBEdit*>(pWnd);
}

void CVellDBDialog::FillEdit()
{
    if (!m_hWnd)
        return;
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (CVellDBEdit* edit = AsBoundEdit(child))
            edit->SetText();
}

void CVellDBDialog::ShowPage()
{
    if (!m_hWnd)
        return;
    if (PageStandsSetUp())
        return;
    const WORD page = m_wPage;
    const unsigned run = ++m_nPageRuns;
    m_bPageSetUp = FALSE;
    m_pageFields.clear();
    // A focused edit that is hidden leaves the focus on the screen, not on another
    // control that would switch the page back.
    const BOOL hold = m_bHoldFocus;
    m_bHoldFocus = TRUE;
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (CVellDBEdit* edit = AsBoundEdit(child)) {
            m_pageFields.push_back({edit, edit->m_dwPageMask, edit->m_nLabelID1, edit->m_nLabelID2});
            edit->ShowField(m_wPage);
        }
    m_bHoldFocus = hold;
    // Kept only for a walk that ran whole for one page (none nested in it, no page change).
    if (m_hWnd && run == m_nPageRuns && page == m_wPage) {
        m_bPageSetUp = TRUE;
        m_wPageSetUp = page;
        m_nPageSetUpWindows = platform::WindowsChangeCount();
    }
}

// The same page, no window created, destroyed, shown, hidden or rebound since ShowPage
// set it up, and every bound edit with the mask and labels it had then (and the page it
// was last shown on, where it is shown): the walk would leave every field as it stands.
BOOL CVellDBDialog::PageStandsSetUp() const
{
    if (!m_bPageSetUp || m_wPageSetUp != m_wPage || m_nPageSetUpWindows != platform::WindowsChangeCount())
        return FALSE;
    for (const PageField& f : m_pageFields)
        if (f.edit->m_dwPageMask != f.mask || f.edit->m_nLabelID1 != f.label1 || f.edit->m_nLabelID2 != f.label2 ||
            ((m_wPage & LOWORD(f.mask)) && f.edit->m_wLastPage != m_wPage))
            return FALSE;
    return TRUE;
}

void CVellDBDialog::FocusScreen()
{
    const BOOL hold = m_bHoldFocus;
    m_bHoldFocus = TRUE;
    SetFocus();
    m_bHoldFocus = hold;
}

void CVellDBDialog::ToggleKeyboard(CVellKeyboard* pKeyboard)
{
    if (GetKeyboard() != pKeyboard) {
        SetKeyboard(pKeyboard);
        return;
    }
    CWnd* focus = GetFocus();
    if (focus && focus != this) {
        FocusScreen();
        focus->SetFocus();
    } else {
        SetKeyboard(m_pDefKeyboard);
    }
}

void CVellDBDialog::OnSetFocus(CWnd* pOldWnd)
{
    if (m_bHoldFocus)
        return;
    CVellKeybDlg::OnSetFocus(pOldWnd);
}

CVellDBField* CVellDBDialog::Field(CString strName)
{
    return m_pDataset ? m_pDataset->Field(std::move(strName)) : nullptr;
}

void CVellDBDialog::SetDatBuf()
{
    if (!m_pStartEdit || !m_pStartEdit->m_hWnd)
        return;
    m_pStartEdit->SetFocus();
    m_pStartEdit->SetSel(0, -1);
}

int CVellDBDialog::Read()
{
    if (!m_pDataset || m_pDataset->Eof())
        return FALSE;
    m_pDataset->Read();
    FillEdit();
    SetDatBuf();
    return TRUE;
}

CVellDBEdit* CVellDBDialog::StoreAndTest()
{
    // The focused edit stores its text (and runs Calc) before the record is tested.
    FocusScreen();
    CVellDBEdit* pBad = Test();
    if (pBad)
        pBad->SetFocus();
    return pBad;
}

int CVellDBDialog::SaveDS()
{
    CWnd* pFocus = GetFocus();
    HWND hFocus = pFocus ? pFocus->m_hWnd : nullptr;
    if (StoreAndTest())
        return FALSE;
    if (m_pDataset && m_pDataset->SaveDS())
        return TRUE;
    // Not written: the values stay in the columns and the edits; the user may retry.
    SaveFailed();
    if (hFocus && hFocus != m_hWnd && ::IsWindow(hFocus) && ::IsChild(m_hWnd, hFocus))
        ::SetFocus(hFocus);
    return FALSE;
}

int CVellDBDialog::Eof() { return m_pDataset ? m_pDataset->Eof() : TRUE; }
int CVellDBDialog::Bof() { return m_pDataset ? m_pDataset->Bof() : TRUE; }
int CVellDBDialog::NextDS() { return m_pDataset ? m_pDataset->MoveNextDS() : FALSE; }
int CVellDBDialog::PrevDS() { return m_pDataset ? m_pDataset->MovePrevDS() : FALSE; }
int CVellDBDialog::FirstDS() { return m_pDataset ? m_pDataset->MoveFirstDS() : FALSE; }
int CVellDBDialog::LastDS() { return m_pDataset ? m_pDataset->MoveLastDS() : FALSE; }

void CVellDBDialog::Reset(CString strFilter)
{
    if (m_pDataset)
        m_pDataset->Reset(std::move(strFilter));
}

void CVellDBDialog::ClearFields()
{
    if (m_pDataset)
        m_pDataset->ClearFields();
}

int CVellDBDialog::DSChanged() { return m_pDataset ? m_pDataset->DSChanged() : FALSE; }
