#pragma once
// The running program with lists of every kind written into its database, driven from
// the list menu to the evaluation menu and the overview by taps on their keys.
#include "NavTest.h"

#include "EvalMenuDlg.h"
#include "EvalViewDlg.h"

// One piece row; the fields a kind lacks are not written.
struct Piece {
    long idFile = 1;
    long cislo = 1;
    const char* drevina = "SM";
    const char* sortiment = "V1";
    long cisSort = 0;
    const char* akost = "3A";
    const char* hrSt = "2a";      // logs
    long dlzka = 400;             // logs (cm), stacked wood (cm), sawn timber (dm)
    long priemer = 30;            // logs
    long kubatura = 30;
    const char* odkor = "K1";     // logs, stacked wood
    long cast = 0;
    long zrazka = 0;              // logs
    long pocet = 1;
    long faktor = 0;              // stacked wood, poles, sawn timber
    long pm = 0;                  // stacked wood
    long sirka = 0;               // stacked wood (cm), sawn timber (mm)
    long vyska = 0;               // stacked wood
    long hrubka = 0;              // sawn timber
    const char* poznamka = "";
    long vyber = 0;
};

class ReportApp : public NavApp {
protected:
    void SetUp() override;

    void AddList(long id, const char* typ, const char* name);
    void AddLog(const Piece& p) { AddPiece("WDL_Vyrezy", p); }
    void AddStack(const Piece& p) { AddPiece("WDL_Rovnacka", p); }
    void AddPole(const Piece& p) { AddPiece("WDL_Tyce", p); }
    void AddSawn(const Piece& p) { AddPiece("WDL_Rezivo", p); }

    // Opens list id on the list menu, then taps "Vyhodnotenie".
    void OpenEvaluation(long id);
    CEvalMenuDlg& Menu() { return *theApp.m_pEvalMenuDlg; }
    CEvalViewDlg& View() { return *theApp.m_pEvalViewDlg; }
    // Taps the key of the shown keyboard with this action (the bar need not be last).
    void TapAction(int action);
    // The back key (it closes through the keyboard's 100 ms timer) and the OK key.
    void Back();
    void Enter() { TapAction(KEYACT_OK); }
    // Prints on the print file "\<list name>.rtf" with this printer type.
    void UsePrintFile(BYTE printerType);
    // The bytes of the last job's print file; the file is removed.
    std::string PrintFile();
    // The rows of a list view, cells joined by "|".
    static std::vector<std::string> ListRows(CAutoListCtrl& list);

    // The statement that adds a piece (for many pieces in one transaction).
    std::string PieceSql(const char* table, const Piece& p);

private:
    void AddPiece(const char* table, const Piece& p);
    long m_nextId = 1;
};
