#pragma once
// The log entry screen (template 133) on theVyrezy: 14 bound edits, the fast input of
// length and diameter in the diameter edit, Calc (stock issue, lookup, search, then
// volume, bark deduction, diameter class and grouping key), Test and search by number.
#include "PieceEntryDlg.h"

constexpr UINT IDD_VYREZY = 133;

// The diameter edit: fast input with the length edit as partner; the right-arrow key
// jumps to m_pJumpTarget (the count) past the computed fields.
class CJumpFastInputEdit : public CVellDBFastInputEdit {
public:
    CJumpFastInputEdit(CVellDBField* pField, CVellDBEdit* pPartner, int nPageMask, int nLabelID1, int nLabelID2,
                       CVellDBEdit* pNextEdit, CVellDBEdit* pJumpTarget);
    CJumpFastInputEdit(CVellDBField* pField, CVellDBEdit* pPartner, int nPageMask, CVellKeyboard* pKeyboard,
                       int nLabelID1, int nLabelID2, CVellDBEdit* pNextEdit, CVellDBEdit* pJumpTarget);
    ~CJumpFastInputEdit() override;

    CVellDBEdit* m_pJumpTarget;

    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
};

class CVyrezyDlg : public CPieceEntryDlg {
    DECLARE_DYNAMIC(CVyrezyDlg)
public:
    CVyrezyDlg();
    ~CVyrezyDlg() override;

    // Bound edits, in the order of construction.
    CVellDBEdit m_Cislo;
    CVellDBEdit m_Drevina;
    CVellDBEdit m_Sortiment;
    CVellDBEdit m_CisSort;
    CVellDBEdit m_Akost;
    CVellDBEdit m_Druh;
    CVellDBEdit m_HrSt;
    CVellDBEdit m_Dlzka;
    CJumpFastInputEdit m_Priemer;
    CVellDBEdit m_Odkor;
    CVellDBEdit m_Kubatura;
    CVellDBEdit m_Pocet;
    CVellDBEdit m_Cast;
    CVellDBEdit m_Poznamka;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void InitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CVellDBEdit* Test() override;
    void Calc(CString strField) override;
    // Log group of the current species (0 when empty or unknown).
    int GetLogGroup();

protected:
    CString HistoryLine() override;
    void FirstPieceDefaults() override;
    void PieceResets() override;
    void SearchKey() override { StartSearch(); }
    BOOL NumbersPieces() override { return m_nListType == ltPrijem; }

private:
    void Search();
    void CalcVolume(const CString& strField);
};
