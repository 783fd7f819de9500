#pragma once
// The evaluation and print menu of the current list: the on-screen overview, the report
// options of a wide print (latched keys of keybEvalMenu), the wide print with or without
// the header details, the list's texts and transport costs, and on its second key page
// (keybPrintMenu) the three narrow print jobs of a 39/40-column roll printer. Every
// report builder of the evaluation is a member (files Wide*.cpp, Narrow*.cpp,
// ReportFrame.cpp, PieceList.cpp).
#include "SummaryBreak.h"
#include "VellKeybDlg.h"

class CEvalMenuDlg : public CVellKeybDlg {
    DECLARE_DYNAMIC(CEvalMenuDlg)
public:
    enum { IDD = 135 };
    static constexpr int IDC_TITLE = 1009;
    static constexpr int IDC_OVERVIEW = 1045;
    static constexpr int IDC_KOMPL1 = 1056;
    static constexpr int IDC_TRIEDENIE = 1057;
    static constexpr int IDC_NARROW_PAGE = 1058;
    static constexpr int IDC_KOMPL2 = 1059;
    static constexpr int IDC_NARROW_COMPLETE = 1060;
    static constexpr int IDC_NARROW_COMPLETE_SORTED = 1061;
    static constexpr int IDC_NARROW_SORTED = 1062;
    static constexpr int IDC_PRINT = 1096;
    static constexpr int IDC_PRINT_NO_HEADER = 1097;
    static constexpr int IDC_EXPORT_A = 1098;
    static constexpr int IDC_EXPORT_D = 1099;
    static constexpr int IDC_TEXT = 1138;
    static constexpr int IDC_TRANSPORT = 1139;

    // The option keys: their index in keysEvalMenu. An option is on while its key
    // carries KEYF_INVERT; the four listing options form a radio group.
    enum { KEY_KOMPL1 = 1, KEY_KOMPL2 = 2, KEY_EXPORT_A = 3, KEY_TRIEDENIE = 4, KEY_EXPORT_D = 10 };
    static BOOL IsLatched(int key);

    CEvalMenuDlg();
    ~CEvalMenuDlg() override;

    BOOL m_bExportA = FALSE;
    BOOL m_bExportD = FALSE;
    BOOL m_bCompact = FALSE;
    BOOL m_bHeaderDetails = TRUE;
    BOOL m_bTransportValid = FALSE;
    int m_nListMode = 0;
    int m_nTotalPieces = 0;
    int m_nTotalVolume = 0;
    int m_nTotalStacked = 0;

    // ---- keys ---------------------------------------------------------------------------
    void OnOverview();
    void OnOptionKompl1();
    void OnOptionKompl2();
    void OnOptionExportA();
    void OnOptionExportD();
    void OnOptionTriedenie();
    void OnPrint();
    void OnPrintNoHeader();
    void OnText();
    void OnTransport();
    void OnNarrowPage();
    void OnNarrowComplete();
    void OnNarrowCompleteSorted();
    void OnNarrowSorted();

    // ---- report builders ------------------------------------------------------------------
    // Header and framing (ReportFrame.cpp).
    void PrintListHeader();
    // Sums the list's log, stacked-wood and pole volumes into the header's M3 and
    // recomputes the transport costs; FALSE when the list has no header row.
    BOOL RecalcTransportVolume();
    void PrintTransport();
    void PrintSignatureFooter();
    void PrintNarrowHeader();
    void PrintNarrowTransport();
    // Wide piece listing in the variant of m_bCompact, m_bExportA, m_bExportD (PieceList.cpp).
    void PrintPieceList();
    // The export volume of the current log of theVyrezy (0.01 m3), printed; the scheme of
    // m_bExportA / m_bExportD.
    int PrintExportVolume();
    // Wide grouped summary (WideSummary.cpp).
    void PrintSummary();
    void PrintSummaryRowVyrezy(unsigned long pieces, const CString& drevina, const CString& sortiment,
                               const CString& cisSort, const CString& akost, const CString& hrSt, long kubatura);
    void PrintSummaryRowRovnacka(unsigned long pieces, const CString& drevina, const CString& sortiment,
                                 const CString& cisSort, const CString& akost, long pm, long kubatura);
    void PrintSummaryRowTyce(unsigned long pieces, const CString& drevina, const CString& sortiment,
                             const CString& cisSort, const CString& akost, long kubatura);
    void PrintSummaryRowRezivo(unsigned long pieces, const CString& drevina, const CString& sortiment,
                               const CString& cisSort, const CString& akost, const CString& sirka, long kubatura);
    // Narrow listing and summary (NarrowReports.cpp).
    void PrintNarrowPieceList();
    void PrintNarrowSummary();
    void PrintNarrowSummaryRowVyrezy(unsigned long pieces, const CString& drevina, const CString& sortiment,
                                     const CString& cisSort, const CString& akost, const CString& hrSt,
                                     long kubatura);
    void PrintNarrowSummaryRowRovnacka(unsigned long pieces, const CString& drevina, const CString& sortiment,
                                       const CString& cisSort, const CString& akost, long pm, long kubatura);
    void PrintNarrowSummaryRowTyce(unsigned long pieces, const CString& drevina, const CString& sortiment,
                                   const CString& cisSort, const CString& akost, long kubatura);
    void PrintNarrowSummaryRowRezivo(unsigned long pieces, const CString& drevina, const CString& sortiment,
                                     const CString& cisSort, const CString& akost, const CString& sirka,
                                     long kubatura);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void InitDialog() override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

private:
    void OnRadioOption(int key);
    void RepaintKey(int key);
    // A narrow job: the sections between open and close.
    void NarrowJob(bool pieceList, bool summary);
    // The formatted name of the current list, the document name of a job.
    CString ListName();
};
