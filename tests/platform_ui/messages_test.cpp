// Win32's message rules, one table per rule: a probe records what it receives.
#include "Probe.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "WindowSet.h"
#include "WndInternal.h"

namespace {

// The message queue, the quit flag and the probe log outlive a single test, so the fixture drains
// or resets them around each one. Tests drive input through the platform's calls, run the queue
// with PumpMessages, then compare the log with an exact list of records, so a missing, extra or
// reordered message fails.
class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pumping comes before the clear because messages left in the queue may themselves write
        // to the log as they are delivered.
        platform::PumpMessages();
        platform::ResetQuit();
        ProbeLog().clear();
    }
    void TearDown() override
    {
        platform::PumpMessages();
        ProbeLog().clear();
    }
    // Filters by message number and keeps the log's order. The window is not filtered, so a listed
    // message that reaches the wrong window still shows up and breaks the comparison.
    static std::vector<Rec> Only(const std::vector<UINT>& msgs)
    {
        std::vector<Rec> out;
        for (const Rec& r : ProbeLog())
            if (std::find(msgs.begin(), msgs.end(), r.msg) != msgs.end())
                out.push_back(r);
        return out;
    }
};

constexpr UINT WM_A = WM_USER + 1;
constexpr UINT WM_B = WM_USER + 2;
constexpr UINT WM_C = WM_USER + 3;

TEST_F(Messages, SentRunsAtOncePostedWaitsForThePump)
{
    ProbeWnd p;
    CreateProbe(p);
    p.SendMessage(WM_A, 5, 6);
    p.PostMessage(WM_B, 7, 8);
    // A record holds the receiver, the message, how it arrived, and its two parameters. The whole
    // log is compared here, so nothing else may have reached the window, and WM_B must still be
    // waiting.
    std::vector<Rec> beforePump = {{&p, WM_A, Via::Sent, 5, 6}};
    EXPECT_EQ(ProbeLog(), beforePump);
    platform::PumpMessages();
    std::vector<Rec> expected = {{&p, WM_A, Via::Sent, 5, 6}, {&p, WM_B, Via::Posted, 7, 8}};
    EXPECT_EQ(ProbeLog(), expected);
}

TEST_F(Messages, PostedBeforeInputBeforePaintBeforeTimers)
{
    ProbeWnd p;
    CreateProbe(p);
    p.SetFocus();
    p.ShowWindow(SW_SHOW);
    // Showing and focusing cause messages of their own, a paint among them. They are run and
    // dropped first, so the Invalidate below accounts for the single WM_PAINT expected.
    platform::PumpMessages();
    ProbeLog().clear();
    // Queued in the opposite order of their delivery.
    p.SetTimer(9, 0);
    p.Invalidate(FALSE);
    keybd_event('A', 0, 0, 0);
    keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
    p.PostMessage(WM_A, 1, 2);
    platform::PumpMessages();
    p.KillTimer(9);
    // The low word of a key message's lParam is the repeat count, 1 here. A key-up also sets bit
    // 30 (was down) and bit 31 (being released), which gives 0xC0000001. The character is a small
    // 'a' because Shift is not held.
    std::vector<Rec> expected = {
        {&p, WM_A, Via::Posted, 1, 2},
        {&p, WM_KEYDOWN, Via::Posted, 'A', 1},
        {&p, WM_CHAR, Via::Posted, 'a', 1},
        {&p, WM_KEYUP, Via::Posted, 'A', LPARAM(0xC0000001)},
        {&p, WM_PAINT, Via::Posted, 0, 0},
        {&p, WM_TIMER, Via::Posted, 9, 0},
    };
    EXPECT_EQ(Only({WM_A, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_PAINT, WM_TIMER}), expected);
}

TEST_F(Messages, PaintsComeInCreationOrderAndAHiddenWindowsWhenItIsShown)
{
    ProbeWnd first, hidden, child, last;
    CreateProbe(first, WS_POPUP | WS_VISIBLE);
    CreateProbe(hidden);
    ASSERT_TRUE(child.CreateEx(0, L"", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, hidden.m_hWnd, nullptr));
    CreateProbe(last, WS_POPUP | WS_VISIBLE);
    platform::PumpMessages();
    ProbeLog().clear();
    // Reads and empties the log in one go, so each call reports just the paints since the previous
    // call.
    auto paints = [] {
        std::vector<const void*> who;
        for (const Rec& r : ProbeLog())
            if (r.msg == WM_PAINT)
                who.push_back(r.who);
        ProbeLog().clear();
        return who;
    };
    // Invalidated in exactly the reverse of their creation, so the order first, last below can
    // come only from creation order, not from the order of the requests.
    for (ProbeWnd* p : {&last, &child, &hidden, &first})
        p->Invalidate(FALSE);
    platform::PumpMessages();
    EXPECT_EQ(paints(), (std::vector<const void*>{&first, &last}));
    // Still waiting: the hidden window and its control are painted once it is shown, the
    // control again after being hidden and shown with its window.
    hidden.ShowWindow(SW_SHOW);
    platform::PumpMessages();
    EXPECT_EQ(paints(), (std::vector<const void*>{&hidden, &child}));
    hidden.ShowWindow(SW_HIDE);
    // Just the child is invalidated while its parent is hidden, yet both are expected afterwards:
    // showing the parent again calls for a paint of its own.
    child.Invalidate(FALSE);
    platform::PumpMessages();
    EXPECT_TRUE(paints().empty());
    hidden.ShowWindow(SW_SHOW);
    platform::PumpMessages();
    EXPECT_EQ(paints(), (std::vector<const void*>{&hidden, &child}));
}

TEST_F(Messages, WorkAfterTheFirstFrameWaitsForTheScreenOnTheDisplayAndItsPaints)
{
    ProbeWnd p;
    CreateProbe(p, WS_POPUP | WS_VISIBLE);
    auto* screen = static_cast<QWidget*>(platform::DeviceScreenWidget());
    bool ran = false, exposed = false;
    size_t paintsBefore = 0;
    // The callback captures locals by reference, so it must run or be dropped before the test
    // returns. It notes the state at the moment it runs, because checking after the loop could not
    // tell whether the paint came before it.
    platform::AfterShownOnDisplay(p.m_hWnd, [&] {
        ran = true;
        // A widget has no window handle until its native window exists, hence the null check
        // before asking whether it is exposed.
        exposed = screen->windowHandle() && screen->windowHandle()->isExposed();
        paintsBefore = size_t(std::count_if(ProbeLog().begin(), ProbeLog().end(),
                                            [&](const Rec& r) { return r.who == &p && r.msg == WM_PAINT; }));
    }, 60000);
    EXPECT_FALSE(ran); // nothing before the message loop turns
    // Both queues must turn: Qt's events bring the window onto the display, and PumpMessages
    // delivers the probe's paint. The 500 rounds bound the wait, so a callback that never comes
    // fails the test instead of hanging it.
    for (int i = 0; i < 500 && !ran; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        platform::PumpMessages();
    }
    EXPECT_TRUE(ran);
    EXPECT_TRUE(exposed);
    EXPECT_EQ(paintsBefore, 1u); // the window's own paint came first

    // A call without work ends a wait.
    bool again = false;
    platform::AfterShownOnDisplay(p.m_hWnd, [&] { again = true; }, 0);
    // Cancels before either queue has turned, so the five rounds below would give the first
    // request its chance to run if it were still pending.
    platform::AfterShownOnDisplay(nullptr, nullptr, 0);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        platform::PumpMessages();
    }
    EXPECT_FALSE(again);
}

TEST_F(Messages, CharFollowsItsKeyBeforeMessagesPostedByTheKeyHandler)
{
    ProbeWnd p;
    CreateProbe(p);
    p.SetFocus();
    // Posts from inside the key-down handler, when the character is not yet delivered. If WM_CHAR
    // were simply appended to the posted messages after the handler ran, WM_C would overtake it.
    p.onMessage = [&p](UINT msg, WPARAM, LPARAM) {
        if (msg == WM_KEYDOWN)
            p.PostMessage(WM_C, 0, 0);
    };
    keybd_event('7', 0, 0, 0);
    platform::PumpMessages();
    std::vector<Rec> expected = {
        {&p, WM_KEYDOWN, Via::Posted, '7', 1},
        {&p, WM_CHAR, Via::Posted, '7', 1},
        {&p, WM_C, Via::Posted, 0, 0},
    };
    EXPECT_EQ(Only({WM_KEYDOWN, WM_CHAR, WM_C}), expected);
}

TEST_F(Messages, AltWithNumericPadDigitsTypesTheCodeModulo256)
{
    ProbeWnd p;
    CreateProbe(p);
    p.SetFocus();
    // The code is the typed number modulo 256. For the eleven nines, 10^11 is a multiple of 256,
    // so one less leaves 255. 4294967361 is 2^32 + 65 and leaves 65, whereas a value clamped at
    // the 32-bit maximum would leave 255.
    struct Case {
        const char* digits;
        WPARAM ch; // 0: no character
    } cases[] = {
        {"65", 'A'},
        {"0232", 0x010D},               // Windows-1250 0xE8: c with caron
        {"321", 'A'},                   // 321 - 256
        {"99999999999", 0x02D9},        // 11 digits: 255, Windows-1250 dot above
        {"4294967361", 'A'},            // past 32 bits
        {"256", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        ProbeLog().clear();
        keybd_event(VK_MENU, 0, 0, 0);
        for (const char* d = c.digits; *d; ++d) {
            // Virtual keys 0x60 to 0x69 are the numeric pad's digits, so '5' becomes 0x65. The
            // digit keys of the main row have other codes.
            keybd_event(BYTE(0x60 + (*d - '0')), 0, 0, 0);
            keybd_event(BYTE(0x60 + (*d - '0')), 0, KEYEVENTF_KEYUP, 0);
        }
        keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
        platform::PumpMessages();
        std::vector<Rec> expected;
        // With ch 0 the list stays empty, so no WM_CHAR at all may arrive. In the other cases
        // exactly one may, so the digits must not type characters of their own.
        if (c.ch)
            expected.push_back({&p, WM_CHAR, Via::Posted, c.ch, 1});
        EXPECT_EQ(Only({WM_CHAR}), expected);
    }
}

TEST_F(Messages, KeyGoesToTheWindowFocusedWhenItLeavesTheQueue)
{
    ProbeWnd a, b;
    CreateProbe(a);
    CreateProbe(b);
    a.SetFocus();
    keybd_event(VK_SHIFT, 0, 0, 0);
    keybd_event('Q', 0, 0, 0);
    keybd_event('Q', 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    // The focus moves before the queue runs: the keys go to b.
    b.SetFocus();
    ProbeLog().clear();
    platform::PumpMessages();
    // The Shift state travels with the queued keys even though the focus changed in between: the
    // character is a capital 'Q'.
    std::vector<Rec> expected = {
        {&b, WM_KEYDOWN, Via::Posted, VK_SHIFT, 1},
        {&b, WM_KEYDOWN, Via::Posted, 'Q', 1},
        {&b, WM_CHAR, Via::Posted, 'Q', 1},
        {&b, WM_KEYUP, Via::Posted, 'Q', LPARAM(0xC0000001)},
        {&b, WM_KEYUP, Via::Posted, VK_SHIFT, LPARAM(0xC0000001)},
    };
    EXPECT_EQ(Only({WM_KEYDOWN, WM_CHAR, WM_KEYUP}), expected);
}

TEST_F(Messages, FocusChangesSynchronouslyInAHiddenInactiveWindow)
{
    ProbeWnd parent, a, b;
    CreateProbe(parent);
    ASSERT_TRUE(a.Create(L"", L"", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 101));
    ASSERT_TRUE(b.Create(L"", L"", WS_VISIBLE, CRect(0, 20, 10, 30), &parent, 102));
    // The precondition of this test: the children carry WS_VISIBLE, but their parent is not shown,
    // and the focus must move all the same.
    ASSERT_FALSE(parent.IsWindowVisible());
    a.SetFocus();
    ProbeLog().clear();
    CWnd* old = b.SetFocus();
    EXPECT_EQ(old, &a);
    EXPECT_EQ(CWnd::GetFocus(), &b);
    // Each message names the other window in wParam: the loser hears who gains the focus, the
    // gainer who lost it. There is no pump before the comparison, so both must have been sent
    // during SetFocus.
    std::vector<Rec> expected = {
        {&a, WM_KILLFOCUS, Via::Sent, WPARAM(b.m_hWnd), 0},
        {&b, WM_SETFOCUS, Via::Sent, WPARAM(a.m_hWnd), 0},
    };
    EXPECT_EQ(ProbeLog(), expected);
    // Setting the focus that is already there sends nothing.
    ProbeLog().clear();
    b.SetFocus();
    EXPECT_TRUE(ProbeLog().empty());
}

TEST_F(Messages, KillFocusHandlerThatMovesTheFocusWins)
{
    ProbeWnd parent, a, b, c;
    CreateProbe(parent);
    ASSERT_TRUE(a.Create(L"", L"", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 1));
    ASSERT_TRUE(b.Create(L"", L"", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 2));
    ASSERT_TRUE(c.Create(L"", L"", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 3));
    a.SetFocus();
    // The check of the current focus stops the handler from asking again once c has it, should the
    // nested move bring another WM_KILLFOCUS.
    a.onMessage = [&c](UINT msg, WPARAM, LPARAM) {
        if (msg == WM_KILLFOCUS && CWnd::GetFocus() != &c)
            c.SetFocus();
    };
    ProbeLog().clear();
    b.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &c);
    // b never got WM_SETFOCUS: the focus had moved on while a was losing it.
    for (const Rec& r : ProbeLog())
        EXPECT_FALSE(r.who == &b && r.msg == WM_SETFOCUS) << r;
}

TEST_F(Messages, TimerIdReplacedAndKilled)
{
    ProbeWnd p;
    CreateProbe(p);
    p.SetTimer(7, 100);
    p.SetTimer(7, 500); // same id: replaces the first
    // At 200 the first timer's 100 would have passed but the replacement's 500 has not, so silence
    // proves the replacement. The next advance brings the clock to 600, past 500 once.
    platform::AdvanceTimerClock(200);
    platform::PumpMessages();
    EXPECT_TRUE(Only({WM_TIMER}).empty());
    platform::AdvanceTimerClock(400);
    platform::PumpMessages();
    std::vector<Rec> once = {{&p, WM_TIMER, Via::Posted, 7, 0}};
    EXPECT_EQ(Only({WM_TIMER}), once);
    p.KillTimer(7);
    platform::AdvanceTimerClock(1000);
    platform::PumpMessages();
    // The log was not cleared, so the same single record means the killed timer added nothing in
    // another 1000.
    EXPECT_EQ(Only({WM_TIMER}), once);
}

TEST_F(Messages, WindowMessageNumbersAreStableAndDistinct)
{
    UINT a = RegisterWindowMessage(L"WM_VELL_MESSAGE");
    EXPECT_EQ(a, RegisterWindowMessage(L"WM_VELL_MESSAGE"));
    EXPECT_EQ(a, RegisterWindowMessage(L"wm_vell_message")); // names ignore case, as Win32's
    EXPECT_NE(a, RegisterWindowMessage(L"WM_OTHER_MESSAGE"));
    // Win32 keeps 0xC000 to 0xFFFF for registered messages, apart from the WM_USER range that the
    // tests' own numbers use.
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessage(L""), 0u);
}

TEST_F(Messages, RegisteredClassProcedureAndFindWindow)
{
    // A lambda can become a plain window procedure only without captures, so the list is static.
    // It is emptied because a static keeps its contents if the test runs again in the same
    // process.
    static std::vector<UINT> seen;
    seen.clear();
    WNDCLASS wc;
    wc.lpszClassName = L"clsProbeTest";
    wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        seen.push_back(msg);
        if (msg == WM_USER + 50)
            return LRESULT(w + l);
        return DefWindowProc(h, msg, w, l);
    };
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND h = CreateWindow(L"clsProbeTest", L"hidden", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(FindWindow(L"clsProbeTest", nullptr), h);
    EXPECT_EQ(SendMessage(h, WM_USER + 50, 40, 2), 42);
    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_EQ(FindWindow(L"clsProbeTest", nullptr), nullptr);
    EXPECT_FALSE(IsWindow(h));
    // WM_DESTROY must be the last message the procedure sees, with nothing after it.
    EXPECT_EQ(seen.back(), UINT(WM_DESTROY));
    UnregisterClass(L"clsProbeTest", nullptr);
}

TEST_F(Messages, DestroyingTheMainWindowPostsQuit)
{
    CWinApp app;
    auto* main = new ProbeWnd;
    CreateProbe(*main);
    app.m_pMainWnd = main;
    main->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(main->m_hWnd));
    EXPECT_TRUE(platform::QuitPosted());
    // The pointer is cleared before the delete so that the application object is not left pointing
    // at a freed window.
    app.m_pMainWnd = nullptr;
    delete main;
    // The quit flag would outlast this test, and the set-up of tests outside this fixture does not
    // reset it.
    platform::ResetQuit();
}

TEST_F(Messages, ModalBoxRunsQueuedWorkUntilAnswered)
{
    ProbeWnd p;
    CreateProbe(p);
    p.PostMessage(WM_A, 0, 0);
    platform::SetModalHook([&p](HWND box) {
        p.PostMessage(WM_B, 0, 0);
        // Posted rather than sent, so the click queues behind WM_B and the box ends only after
        // both messages have run.
        PostMessage(GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
    });
    int r = MessageBox(p.m_hWnd, L"Naozaj?", L"Otázka", MB_YESNO);
    // The hook refers to the local probe, and this fixture's TearDown does not remove hooks, so it
    // must go before the probe does.
    platform::SetModalHook(nullptr);
    EXPECT_EQ(r, IDNO);
    EXPECT_EQ(platform::LastMessageBoxText(), CString(L"Naozaj?"));
    // Both messages ran inside the box's loop, before it returned.
    std::vector<Rec> expected = {{&p, WM_A, Via::Posted, 0, 0}, {&p, WM_B, Via::Posted, 0, 0}};
    EXPECT_EQ(Only({WM_A, WM_B}), expected);
}

// GW_HWNDNEXT / GW_HWNDPREV give the neighbours in the parent's child list, whatever was
// asked before: walks over two parents interleaved, a step from the middle, and steps after
// children are destroyed and created between them.
TEST(WindowRecords, SiblingStepsFollowTheChildListAsItChanges)
{
    HWND parents[2];
    for (HWND& p : parents)
        p = CreateWindowEx(0, L"", L"", WS_POPUP, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    auto create = [&](int which) {
        return CreateWindowEx(0, L"", L"", WS_CHILD, 0, 0, 10, 10, parents[which], nullptr, nullptr, nullptr);
    };
    // The expected children of each parent in order, kept in step by hand with every create and
    // destroy below.
    std::vector<HWND> kids[2];
    for (int i = 0; i < 6; ++i)
        for (int which : {0, 1})
            kids[which].push_back(create(which));
    // Collects a parent's children from either end. The backward walk starts at the last sibling
    // and is reversed at the end, so both directions compare with the same list.
    auto walk = [](HWND parent, UINT step) {
        std::vector<HWND> seen;
        HWND h = GetWindow(parent, GW_CHILD);
        if (h && step == GW_HWNDPREV)
            h = GetWindow(h, GW_HWNDLAST);
        for (; h; h = GetWindow(h, step))
            seen.push_back(h);
        if (step == GW_HWNDPREV)
            std::reverse(seen.begin(), seen.end());
        return seen;
    };
    auto check = [&](const char* when) {
        for (int which : {0, 1}) {
            EXPECT_EQ(walk(parents[which], GW_HWNDNEXT), kids[which]) << when;
            EXPECT_EQ(walk(parents[which], GW_HWNDPREV), kids[which]) << when;
        }
        // Both parents' walks interleaved, one step each in turn.
        HWND a = GetWindow(parents[0], GW_CHILD), b = GetWindow(parents[1], GW_CHILD);
        // Always six steps, even when a list is shorter: with four children, steps 4 and 5 must
        // give null, and the null checks below keep it null.
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(a, i < kids[0].size() ? kids[0][i] : nullptr) << when << " step " << i;
            EXPECT_EQ(b, i < kids[1].size() ? kids[1][i] : nullptr) << when << " step " << i;
            a = a ? GetWindow(a, GW_HWNDNEXT) : nullptr;
            b = b ? GetWindow(b, GW_HWNDNEXT) : nullptr;
        }
        // A step from a child in the middle, after the walks above ended elsewhere.
        const std::vector<HWND>& k = kids[0];
        for (size_t i = 0; i < k.size(); ++i) {
            EXPECT_EQ(GetWindow(k[i], GW_HWNDNEXT), i + 1 < k.size() ? k[i + 1] : nullptr) << when;
            EXPECT_EQ(GetWindow(k[i], GW_HWNDPREV), i > 0 ? k[i - 1] : nullptr) << when;
        }
    };
    check("as created");
    // The child a walk stood on last, and the one after it, go away.
    HWND third = kids[0][2];
    EXPECT_EQ(GetWindow(kids[0][1], GW_HWNDNEXT), third);
    DestroyWindow(third);
    DestroyWindow(kids[0][3]);
    // Drops positions 2 and 3, leaving the former children 0, 1, 4 and 5. The step from child 1
    // must therefore land on the former child 4.
    kids[0].erase(kids[0].begin() + 2, kids[0].begin() + 4);
    EXPECT_EQ(GetWindow(kids[0][1], GW_HWNDNEXT), kids[0][2]);
    check("two destroyed");
    DestroyWindow(kids[0].front());
    kids[0].erase(kids[0].begin());
    // A new child is expected at the end of the list, behind its older siblings.
    kids[0].push_back(create(0));
    check("first destroyed, one added");
    for (HWND p : parents)
        DestroyWindow(p);
}

// The set behind IsWindow and every message: whatever order windows come and go in, it
// answers as a plain set does (records packed in an array, so their slots collide).
TEST(WindowRecords, LiveSetAnswersAsAPlainSetWhateverTheOrder)
{
    // These are never real windows; only their addresses serve as keys. The vector must not grow,
    // as that would move the records and leave the stored pointers dangling.
    std::vector<HWND__> records(3000);
    platform::ui::PointerSet<HWND__> live;
    std::set<HWND> plain;
    // The fixed seed makes every run repeat the same sequence, so a reported step can be reached
    // again.
    std::mt19937 random(23);
    for (int step = 0; step < 200000; ++step) {
        HWND h = &records[random() % records.size()];
        // One step in three erases and the others insert, so the set settles near 2000 of the 3000
        // records. Inserting a present record and erasing an absent one both occur often, and
        // neither may upset the size.
        if (random() % 3 == 0) {
            live.Erase(h);
            plain.erase(h);
        } else {
            live.Insert(h);
            plain.insert(h);
        }
        // A full comparison looks up all 3000 records, so it runs on every 997th step, about 200
        // times, rather than on each of the 200000.
        if (step % 997 == 0) {
            ASSERT_EQ(live.Size(), plain.size());
            for (HWND__& r : records)
                ASSERT_EQ(live.Contains(&r), plain.count(&r) == 1) << step;
        }
    }
    EXPECT_FALSE(live.Contains(nullptr));
    live.Clear();
    EXPECT_FALSE(live.Contains(&records[0]));
}

} // namespace
