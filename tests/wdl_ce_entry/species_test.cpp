// The species settings screen driven by taps: a species put on a quick species slot
// shows on every quick-key keyboard until the next start.
#include "EntryTestSupport.h"

#include "CodeTables.h"
#include "Keyboards.h"
#include "RovnackaDlg.h"
#include "SpeciesDlg.h"

namespace {
// The label of slot key n of keybDrevinaSetup, as drawn.
CString SlotLabel(int n) { return CString(keysDrevinaSetup[n].m_pszLabel); }

std::vector<CString> Slots()
{
    std::vector<CString> s;
    for (int i = 0; i < 8; ++i)
        s.push_back(CString(QuickSpecies[i]));
    return s;
}
} // namespace

TEST_F(EntryTest, ASpeciesOnASlotShowsOnTheQuickKeysUntilTheNextStart)
{
    const std::vector<CString> initial = {L"SM", L"JD", L"BK", L"DB", L"OM", L"OT", L"BO", L"BB"};
    CSpeciesDlg* sp = theApp.m_pSpeciesDlg;
    ASSERT_NE(sp, nullptr);
    ASSERT_EQ(Slots(), initial);
    AddList(1, " ", "Zoznam");
    Open(1); // the log screen, then the species screen from there
    sp->m_Drevina.m_pField->SetBstrValue(L"  "); // no species chosen yet
    theApp.SwitchToDialog(sp, FALSE);
    platform::PumpMessages();
    EXPECT_EQ(sp->GetKeyboard(), &keybDrevinaSetup);
    EXPECT_EQ(Item(1009), CString(L"Nastavenie drevín"));

    // A slot key with no species chosen changes nothing.
    Tap(L"DB");
    EXPECT_EQ(Slots(), initial);

    // "BO" from the list onto the fourth slot.
    TapEntry(L"BO");
    EXPECT_EQ(Text(sp->m_Drevina), CString(L"BO"));
    Tap(L"DB");
    std::vector<CString> changed = initial;
    changed[3] = L"BO";
    EXPECT_EQ(Slots(), changed);
    EXPECT_EQ(SlotLabel(3), CString(L"BO"));
    Screenshot("species_slot4");
    // The other slots take their own species.
    TapEntry(L"AG");
    Tap(L"BB");
    changed[7] = L"AG";
    EXPECT_EQ(Slots(), changed);
    // Slots beyond the keys come by message only; one outside the table does nothing.
    sp->SendMessage(WM_SET_QUICK_SPECIES + 10, 0, 0);
    EXPECT_EQ(CString(QuickSpecies[10]), CString(L"AG"));
    sp->SendMessage(WM_SET_QUICK_SPECIES + 11, 0, 0);
    EXPECT_EQ(Slots(), changed);

    // Back to the screen it came from; the entry quick keys show the new slot.
    Back();
    EXPECT_EQ(theApp.GetActiveDlg(), static_cast<CVellBaseDlg*>(scr));
    Back();
    CRovnackaDlg* rov = theApp.m_pRovnackaDlg;
    OpenScreen(rov, 1);
    EXPECT_EQ(rov->GetKeyboard(), &keybRovnackaFkt);
    EXPECT_EQ(CString(keysRovnackaFkt[4].m_pszLabel), CString(L"BO"));
    TapAction(IDC_ENTRY_ZIFF);
    EXPECT_EQ(rov->GetKeyboard(), &keybDrAkZiff);
    EXPECT_EQ(CString(keysDrAkZiff[5].m_pszLabel), CString(L"BO"));
    Screenshot("species_on_quick_keys");
    // Its key writes the new species.
    Tap(L"BO");
    EXPECT_EQ(Text(rov->m_Drevina), CString(L"BO"));

    // The next start has the initial slots again.
    Stop();
    Start();
    EXPECT_EQ(Slots(), initial);
}
