#pragma once
// The stacked-wood entry screen (template 138) on theRovnacka: fifteen bound edits,
// the conversion factor from species group, assortment and bark, the stacked volume
// from the three dimensions and the solid volume from both (PieceVolume.h).
#include "PieceEntryDlg.h"

constexpr UINT IDD_ROVNACKA = 138;

class CRovnackaDlg : public CPieceEntryDlg {
    DECLARE_DYNAMIC(CRovnackaDlg)
public:
    CRovnackaDlg();
    ~CRovnackaDlg() override;

    // Bound edits, in the order of construction.
    CVellDBEdit m_Vyska;
    CVellDBEdit m_Sirka;
    CVellDBEdit m_Pocet;
    CVellDBEdit m_Dlzka;
    CVellDBEdit m_Cislo;
    CVellDBEdit m_Drevina;
    CVellDBEdit m_Sortiment;
    CVellDBEdit m_CisSort;
    CVellDBEdit m_Akost;
    CVellDBEdit m_Faktor;
    CVellDBEdit m_Pm;
    CVellDBEdit m_Odkor;
    CVellDBEdit m_Kubatura;
    CVellDBEdit m_Poznamka;
    CVellDBEdit m_Cast;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void InitDialog() override;

    CVellDBEdit* Test() override;
    void Calc(CString strField) override;
    // Stacked-wood group of the current species (0 when empty or unknown).
    int GetStackGroup();

protected:
    CString HistoryLine() override;
    void FirstPieceDefaults() override;
    void PieceResets() override;
};
