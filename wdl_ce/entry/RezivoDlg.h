#pragma once
// The sawn-timber entry screen (template 150) on theRezivo: thirteen bound edits; the
// volume is count x thickness x factor x length x width (PieceVolume.h), in 0.001 m3.
#include "PieceEntryDlg.h"

constexpr UINT IDD_REZIVO = 150;

class CRezivoDlg : public CPieceEntryDlg {
    DECLARE_DYNAMIC(CRezivoDlg)
public:
    CRezivoDlg();
    ~CRezivoDlg() override;

    // Bound edits, in the order of construction.
    CVellDBEdit m_Cislo;
    CVellDBEdit m_Drevina;
    CVellDBEdit m_Sortiment;
    CVellDBEdit m_CisSort;
    CVellDBEdit m_Akost;
    CVellDBEdit m_Faktor;
    CVellDBEdit m_Dlzka;
    CVellDBEdit m_Hrubka;
    CVellDBEdit m_Sirka;
    CVellDBEdit m_Kubatura;
    CVellDBEdit m_Pocet;
    CVellDBEdit m_Poznamka;
    CVellDBEdit m_Cast;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    CVellDBEdit* Test() override;
    void Calc(CString strField) override;

protected:
    CString HistoryLine() override;
    void FirstPieceDefaults() override;
    void PieceResets() override;
};
