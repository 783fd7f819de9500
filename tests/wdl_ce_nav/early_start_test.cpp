// The start returns with only the main screen built; the other screens are built once the
// main screen is on the display. A tap or a request that comes before that finds its
// screen built and filled.
#include "NavTest.h"

#include "Keyboards.h"
#include "ListSelectDlg.h"
#include "MainDlg.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

class EarlyStart : public NavApp {
protected:
    // Lists in the database that a first start made, then a start whose message loop has
    // not turned yet.
    void StartWithLists()
    {
        Start();
        for (int i = 1; i <= kLists; ++i)
            Exec("INSERT INTO WDL_Hlavicka (ID_File, Riadok28, Typ, Prenos, Datum) VALUES (" + std::to_string(i) +
                 ", 'LES" + std::to_string(i) + "', ' ', 0, '01.02.2024')");
        theApp.ExitInstance();
        platform::PumpMessages();
        platform::ResetQuit();
        ASSERT_TRUE(theApp.InitInstance());
        ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pMainDlg));
        ASSERT_FALSE(theApp.m_pListSelectDlg->IsCreated());
    }
    static constexpr int kLists = 30;
};

TEST_F(EarlyStart, ATapBeforeTheOtherScreensAreBuiltOpensTheListSelectionWithEveryList)
{
    StartWithLists();
    // The pen down and up on "Zoznam vybrať", both there before the message loop turns.
    const CVellKeyboard& kb = keybMainMenu;
    const CVellKey* key = nullptr;
    for (int i = 0; i < kb.KeyCount(); ++i)
        if (kb.m_pKeys[i].m_pszLabel && CString(kb.m_pKeys[i].m_pszLabel) == CString(L"Zoznam vybrať"))
            key = &kb.m_pKeys[i];
    ASSERT_NE(key, nullptr);
    const CPoint p = CVellKeybDlg::KeyRect(kb, *key).CenterPoint();
    auto* w = static_cast<QWidget*>(platform::WidgetOf(theApp.m_pMainDlg->m_hWnd));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(p.x, p.y), w->mapToGlobal(QPointF(p.x, p.y)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    platform::PumpMessages();

    ASSERT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pListSelectDlg));
    ASSERT_EQ(RowCount(), kLists);
    EXPECT_EQ(RowText(0, 1), CString(L"LES1      "));
    EXPECT_EQ(RowText(kLists - 1, 1), CString(L"LES30     "));
}

TEST_F(EarlyStart, ARequestBeforeTheOtherScreensAreBuiltFocusesTheFilledListSelection)
{
    StartWithLists();
    // Code 6, as the relay sends it to the hidden window.
    ::SendMessage(theApp.m_pMainWnd->m_hWnd, VellMessageId, 0, VELLMSG_FOCUS_LISTS);

    ASSERT_TRUE(theApp.m_pListSelectDlg->IsCreated());
    EXPECT_EQ(RowCount(), kLists);
    EXPECT_EQ(::GetFocus(), theApp.m_pListSelectDlg->m_list.m_hWnd);
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(theApp.m_pMainDlg));
}

} // namespace
