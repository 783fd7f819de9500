#pragma once
// What the narrow and the wide printed summary share: a subtotal printed bold, a blank
// line between species, and the grand total bold under a dashed rule of the page's width.
// Each printer width gives its heading and its row layout.
#include "EvalMenuDlg.h"
#include "ReportText.h"

class CPrintedSummarySink : public CSummarySink {
public:
    void Row(const SummaryRow& row) override
    {
        if (row.IsSubtotal())
            theApp.SetBoldMode(TRUE);
        Print(row);
        if (row.IsSubtotal())
            theApp.SetBoldMode(FALSE);
    }
    void SpeciesGap() override { LineEnd(); }
    void Total(const SummaryRow& row) override
    {
        theApp.PrintBoldText(Dashes(m_ruleWidth));
        LineEnd();
        theApp.SetBoldMode(TRUE);
        Print(row);
        theApp.SetBoldMode(FALSE);
        LineEnd();
    }

protected:
    CPrintedSummarySink(CEvalMenuDlg& menu, PieceKind kind, int ruleWidth)
        : m_menu(menu), m_kind(kind), m_ruleWidth(ruleWidth)
    {
    }
    // Prints one row (detail, subtotal or total) in the page's layout.
    virtual void Print(const SummaryRow& row) = 0;
    // The underlined heading of the kind's columns.
    void PrintHeading(const wchar_t* heading)
    {
        theApp.SetUnderlineMode(TRUE);
        theApp.PrintBoldText(heading);
        LineEnd();
        theApp.SetUnderlineMode(FALSE);
    }

    CEvalMenuDlg& m_menu;
    const PieceKind m_kind;
    const int m_ruleWidth;
};
