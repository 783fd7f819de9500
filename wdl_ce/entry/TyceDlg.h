#pragma once
// The pole entry screen (template 139) on theTyce: ten bound edits; the pole rule
// gives the volume of one pole (Faktor) by assortment, log group and class, and the
// volume of all of them (PieceVolume.h).
#include "PieceEntryDlg.h"

constexpr UINT IDD_TYCE = 139;

class CTyceDlg : public CPieceEntryDlg {
    DECLARE_DYNAMIC(CTyceDlg)
public:
    CTyceDlg();
    ~CTyceDlg() override;

    // Bound edits, in the order of construction.
    CVellDBEdit m_Cislo;
    CVellDBEdit m_Drevina;
    CVellDBEdit m_Sortiment;
    CVellDBEdit m_CisSort;
    CVellDBEdit m_Akost;
    CVellDBEdit m_Faktor;
    CVellDBEdit m_Pocet;
    CVellDBEdit m_Kubatura;
    CVellDBEdit m_Poznamka;
    CVellDBEdit m_Cast;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    CVellDBEdit* Test() override;
    void Calc(CString strField) override;
    // Log group of the current species (0 when empty or unknown).
    int GetLogGroup();
    // The pole class of an Akost text (PoleClass).
    static int GetClass(const CString& text);

protected:
    CString HistoryLine() override;
    void PieceResets() override;
};
