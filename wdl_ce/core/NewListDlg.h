#pragma once
// The new list screen: name and type of a new list, with the next ID_File, today's
// date and the creation time; a model list lends its header (and on "Kmene" its
// pieces). Enter saves the list and opens it in the list menu.
#include "VellDBDialog.h"
#include "VellDBEdit.h"

#include <vector>

// ID_File of the model list whose pieces the new list copies, -1 for none.
extern int ModelCopyId;

class CNewListDlg : public CVellDBDialog {
    DECLARE_DYNAMIC(CNewListDlg)
public:
    enum { IDD = 129 };
    static constexpr int IDC_NAME_LABEL = 1009;
    static constexpr int IDC_NAME = 1010;
    static constexpr int IDC_TYPE_LABEL = 1011;
    static constexpr int IDC_TYPE = 1012;
    static constexpr int IDC_SONDER = 1113;
    static constexpr int IDC_ALPHA = 1114;
    static constexpr int IDC_ZIFF = 1143;

    CNewListDlg();
    ~CNewListDlg() override;

    CVellDBEdit m_editName;
    CVellDBEdit m_editType;

    // Prepares the new list (ids, date, model copy); the show hook runs it.
    void PrepareNewList();
    // Enter: saves header (and copied pieces) in one transaction, then opens the list.
    // FALSE when nothing was saved (the screen stays).
    BOOL SaveNewList();
    // Puts back what an outside request (transfer, import) may have changed in the
    // shared header dataset since the showing: the prepared values, the typed ones,
    // an id still free, and the position after the last row.
    void RestorePrepared();

    CVellDBEdit* Test() override;
    // The prepared column values (set at every showing).
    std::vector<VARIANT> m_prepared;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void InitDialog() override;
};
