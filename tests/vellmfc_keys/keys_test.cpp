// Key and keyboard records: constructor forms, copying, the table-entry rule.
#include <gtest/gtest.h>

#include <QImage>
#include <cwchar>

#include "VellKeyboard.h"

namespace {

// Field-by-field snapshot, so that a table of expected records reads as the layout.
struct KeyFields {
    int x, y, w, h;
    LPCTSTR label;
    int tableIndex, action, focus, flags, bitmap;
    LPCTSTR shiftLabel;
    BOOL end;
    UINT message;
    void* param;
};

// EXPECT_EQ on the two label fields compares addresses, not text. An expected record must name the
// very array that went into the constructor; an equal literal may lie elsewhere and fail.
void ExpectKey(const CVellKey& k, const KeyFields& e)
{
    EXPECT_EQ(k.m_nX, e.x);
    EXPECT_EQ(k.m_nY, e.y);
    EXPECT_EQ(k.m_nWidth, e.w);
    EXPECT_EQ(k.m_nHeight, e.h);
    EXPECT_EQ(k.m_pszLabel, e.label);
    EXPECT_EQ(k.m_nTableIndex, e.tableIndex);
    EXPECT_EQ(k.m_nAction, e.action);
    EXPECT_EQ(k.m_nFocusID, e.focus);
    EXPECT_EQ(k.m_nFlags, e.flags);
    EXPECT_EQ(k.m_nBitmapID, e.bitmap);
    EXPECT_EQ(k.m_pszShiftLabel, e.shiftLabel);
    EXPECT_EQ(k.m_bEnd, e.end);
    EXPECT_EQ(k.m_nMessage, e.message);
    EXPECT_EQ(k.m_pParam, e.param);
}

const wchar_t kA[] = L"a";
const wchar_t kBigA[] = L"A";
const wchar_t kMenu[] = L"Menu";
int gParam;

} // namespace

TEST(VellKey, ConstructorFormsSetTheirFields)
{
    // Six arguments make a table key: 5 is the table index, and with no label given both label
    // pointers stay null.
    const CVellKey table(1, 2, 3, 4, 5, KEYF_SMALL);
    ExpectKey(table, {1, 2, 3, 4, nullptr, 5, 0, 0, KEYF_SMALL, 0, nullptr, 0, 0, nullptr});

    // A key with its own labels gets table index -1, because 0 is a valid index into the table.
    const CVellKey chr(10, 20, 30, 40, kA, kBigA, KEYF_BMPCENTER, 151);
    ExpectKey(chr, {10, 20, 30, 40, kA, -1, KEYACT_TYPE, 0, KEYF_BMPCENTER, 151, kBigA, 0, 0, nullptr});

    // Here the sixth argument is the action and the seventh the focus id. The single label also
    // serves as the shifted label, which would otherwise be null.
    const CVellKey cmd(5, 6, 7, 8, kMenu, 1001, 1023, KEYF_INVERT, 159);
    ExpectKey(cmd, {5, 6, 7, 8, kMenu, -1, 1001, 1023, KEYF_INVERT, 159, kMenu, 0, 0, nullptr});

    // A message key keeps KEYACT_TYPE, the same action as a typing key, so the action alone cannot
    // tell the two apart. The message number can: it is 0 in the typing key above.
    const CVellKey msg(9, 8, 7, 6, kMenu, WM_KEYB_SET_KEYBOARD, KEYF_WRAP, 165, &gParam);
    ExpectKey(msg, {9, 8, 7, 6, kMenu, -1, KEYACT_TYPE, 0, KEYF_WRAP, 165, kMenu, 0,
                    WM_KEYB_SET_KEYBOARD, &gParam});

    // A message key without a parameter (nullptr) is still a message key.
    const CVellKey msg0(0, 0, 1, 1, kMenu, WM_APP + 1, 0, 0, nullptr);
    EXPECT_EQ(msg0.m_nMessage, WM_APP + 1);
    EXPECT_EQ(msg0.m_nAction, KEYACT_TYPE);

    // The one-argument form is the terminator of a key array. A default-constructed key does not
    // end an array, since its m_bEnd is FALSE.
    const CVellKey end(0);
    EXPECT_EQ(end.m_bEnd, TRUE);
    const CVellKey empty;
    EXPECT_EQ(empty.m_nMessage, 0u);
    EXPECT_EQ(empty.m_bEnd, FALSE);
}

TEST(VellKey, StaticArraysAreConstantData)
{
    // Key arrays and keyboards built from literals and addresses need no code at start-up.
    static constinit CVellKey keys[] = {CVellKey(0, 0, 10, 10, kA, kBigA, 0, 0), CVellKey(0)};
    // constinit turns a constructor that cannot run at compile time into a build error, so most of
    // this test is done by the compiler. The address of keys counts as a constant because the
    // array is static. KeyCount is 1: the terminator is not counted.
    static constinit CVellKeyboard kb(0, 133, 240, 187, keys, 0, 0, nullptr);
    EXPECT_EQ(kb.KeyCount(), 1);
    EXPECT_EQ(kb.m_pKeys[0].m_pszLabel, kA);
}

TEST(VellKey, AssignmentCopiesEveryField)
{
    // The constructor sets index -1, KEYACT_TYPE and kMenu as shifted label. The lines below
    // replace these, and dst starts out with different values, so a field that assignment skips
    // shows as a mismatch.
    CVellKey src(1, 2, 3, 4, kMenu, WM_KEYB_SET_KEYBOARD, KEYF_LARGE, 160, &gParam);
    src.m_nTableIndex = 7;
    src.m_nAction = 6004;
    src.m_nFocusID = 99;
    src.m_pszShiftLabel = kA;
    src.m_bEnd = TRUE;
    CVellKey dst(0, 0, 0, 0, 0, 0);
    dst = src;
    ExpectKey(dst, {1, 2, 3, 4, kMenu, 7, 6004, 99, KEYF_LARGE, 160, kA, TRUE, WM_KEYB_SET_KEYBOARD, &gParam});

    CVellKey keys[] = {CVellKey(0)};
    const wchar_t* texts[] = {L"x"};
    const wchar_t* values[] = {L"y"};
    CVellKeyboard kbSrc(1, 2, 3, 4, keys, texts, values, 1023, 1, 1, nullptr);
    kbSrc.m_bShift = TRUE;
    kbSrc.m_bPressed = TRUE;
    kbSrc.m_nPressed = 0;
    // The self-reference shows a shallow copy: kbDst must point at kbSrc, not at itself.
    kbSrc.m_pNext = &kbSrc;
    CVellKeyboard kbDst;
    kbDst = kbSrc;
    EXPECT_EQ(kbDst.m_nX, 1);
    EXPECT_EQ(kbDst.m_nY, 2);
    EXPECT_EQ(kbDst.m_nWidth, 3);
    EXPECT_EQ(kbDst.m_nHeight, 4);
    EXPECT_EQ(kbDst.m_pKeys, keys); // shares the key array and tables
    EXPECT_EQ(kbDst.m_ppszTexts, texts);
    EXPECT_EQ(kbDst.m_plValues, nullptr);
    EXPECT_EQ(kbDst.m_ppszValues, values);
    EXPECT_EQ(kbDst.m_nPage, 1);
    EXPECT_EQ(kbDst.m_nPages, 1);
    EXPECT_EQ(kbDst.m_nPerPage, 1);
    EXPECT_EQ(kbDst.m_nTargetID, 1023);
    EXPECT_EQ(kbDst.m_bShift, TRUE);
    EXPECT_EQ(kbDst.m_pNext, &kbSrc);
    EXPECT_EQ(kbDst.m_bPressed, TRUE);
    EXPECT_EQ(kbDst.m_nPressed, 0);
}

TEST(VellKey, SpecialLabelsAndInclusiveBounds)
{
    EXPECT_TRUE(CVellKey(0, 0, 1, 1, L"shift", L"shift", 0, 0).IsShift());
    EXPECT_TRUE(CVellKey(0, 0, 1, 1, L"page_up", L"page_up", 0, 0).IsPageUp());
    EXPECT_TRUE(CVellKey(0, 0, 1, 1, L"page_down", L"page_down", 0, 0).IsPageDown());
    // The match is case-sensitive, so this is an ordinary label.
    EXPECT_FALSE(CVellKey(0, 0, 1, 1, L"Shift", L"Shift", 0, 0).IsSpecial());
    EXPECT_FALSE(CVellKey(0, 0, 1, 1, 0, 0).IsSpecial()); // table key: no label

    // x runs from 40 to 40 + 40 = 80 and y from 33 to 33 + 33 = 66, both ends included. A
    // neighbour that starts at x = 80 therefore contains that point too.
    const CVellKey k(40, 33, 40, 33, kA, kA, 0, 0);
    EXPECT_TRUE(k.Contains(40, 33));
    EXPECT_TRUE(k.Contains(80, 66));  // right and bottom edges belong to the key
    EXPECT_FALSE(k.Contains(81, 50));
    EXPECT_FALSE(k.Contains(50, 67));
    EXPECT_FALSE(k.Contains(39, 50));
}

TEST(VellKeyboard, ConstructorFormsSetTheirFields)
{
    CVellKey keys[] = {CVellKey(0)};
    const CVellKeyboard empty;
    EXPECT_EQ(empty.m_bShift, FALSE);
    EXPECT_EQ(empty.m_bPressed, FALSE);
    EXPECT_EQ(empty.m_nPressed, -1);

    CVellKeyboard next;
    const CVellKeyboard plain(0, 50, 240, 270, keys, 0, 0, &next);
    EXPECT_EQ(plain.m_nX, 0);
    EXPECT_EQ(plain.m_nY, 50);
    EXPECT_EQ(plain.m_nWidth, 240);
    EXPECT_EQ(plain.m_nHeight, 270);
    EXPECT_EQ(plain.m_pKeys, keys);
    EXPECT_EQ(plain.m_ppszTexts, nullptr);
    EXPECT_EQ(plain.m_plValues, nullptr);
    EXPECT_EQ(plain.m_ppszValues, nullptr);
    EXPECT_EQ(plain.m_pNext, &next);
    EXPECT_FALSE(plain.HasTable());
    EXPECT_EQ(plain.KeyCount(), 0);

    const wchar_t* texts[] = {L"a", L"b"};
    const LONG longs[] = {1234, 5};
    // The element type of the values array selects the constructor. LONG values fill m_plValues
    // and texts fill m_ppszValues; the other pointer stays null.
    const CVellKeyboard withLongs(0, 133, 240, 187, keys, texts, longs, 1024, 7, 3, nullptr);
    EXPECT_EQ(withLongs.m_ppszTexts, texts);
    EXPECT_EQ(withLongs.m_plValues, longs);
    EXPECT_EQ(withLongs.m_ppszValues, nullptr);
    EXPECT_EQ(withLongs.m_nTargetID, 1024);

    const wchar_t* values[] = {L"x", L"y"};
    const CVellKeyboard withTexts(0, 133, 240, 187, keys, texts, values, 1012, 4, 1, nullptr);
    EXPECT_EQ(withTexts.m_plValues, nullptr);
    EXPECT_EQ(withTexts.m_ppszValues, values);
    EXPECT_EQ(withTexts.m_nTargetID, 1012);

    // Page and page count by entries per page, in all three full forms.
    struct Case { int perPage, pages, page, pagesSet; };
    // With a positive number per page the keyboard opens on page 1. At 0 or below, page and page
    // count both become 0 although 5 pages were asked for, yet m_nPerPage keeps the value given,
    // even -2.
    for (const Case& c : {Case{7, 3, 1, 3}, Case{1, 1, 1, 1}, Case{0, 5, 0, 0}, Case{-2, 5, 0, 0}}) {
        SCOPED_TRACE(c.perPage);
        const CVellKeyboard forms[] = {
            CVellKeyboard(0, 0, 1, 1, keys, c.perPage, c.pages, nullptr),
            CVellKeyboard(0, 0, 1, 1, keys, texts, longs, 1, c.perPage, c.pages, nullptr),
            CVellKeyboard(0, 0, 1, 1, keys, texts, values, 1, c.perPage, c.pages, nullptr)};
        for (const CVellKeyboard& kb : forms) {
            EXPECT_EQ(kb.m_nPage, c.page);
            EXPECT_EQ(kb.m_nPages, c.pagesSet);
            EXPECT_EQ(kb.m_nPerPage, c.perPage);
            EXPECT_EQ(kb.m_bShift, FALSE);
            EXPECT_EQ(kb.m_bPressed, FALSE);
            EXPECT_EQ(kb.m_nPressed, -1);
        }
    }
}

TEST(VellKeyboard, TableEntryIsIndexPlusPerPageTimesPreviousPages)
{
    // 7 per page, 3 pages: entry = 7 x (page - 1) + table index.
    wchar_t bufs[21][4];
    const wchar_t* texts[21];
    for (int i = 0; i < 21; ++i) {
        std::swprintf(bufs[i], 4, L"%d", i);
        texts[i] = bufs[i];
    }
    // Table indexes 0 and 6 are the first and last slots of a page of seven, where an off-by-one
    // error would show.
    CVellKey keys[] = {CVellKey(0, 0, 10, 10, 0, 0), CVellKey(10, 0, 10, 10, 6, 0),
                       CVellKey(20, 0, 10, 10, L"page_down", L"page_down", 0, 0), CVellKey(0)};
    CVellKeyboard kb(0, 133, 240, 187, keys, texts, texts, 1023, 7, 3, nullptr);
    EXPECT_EQ(kb.KeyCount(), 3);
    struct Case { int page, index, entry; };
    // Pages count from 1 and indexes from 0: page 2, index 6 is 7 x 1 + 6 = 13, and page 3, index
    // 6 is 7 x 2 + 6 = 20, the last of the 21 texts.
    for (const Case& c : {Case{1, 0, 0}, Case{1, 6, 6}, Case{2, 0, 7}, Case{2, 6, 13}, Case{3, 6, 20}}) {
        kb.m_nPage = c.page;
        const CVellKey& key = keys[c.index == 0 ? 0 : 1];
        EXPECT_EQ(kb.TableEntry(key.m_nTableIndex), c.entry);
        EXPECT_EQ(kb.TableText(key), texts[c.entry]);
    }
    // Keys that are not table keys show no table text.
    EXPECT_EQ(kb.TableText(keys[2]), nullptr);

    // With 0 entries per page there is no table: a table key shows nothing.
    CVellKeyboard none(0, 133, 240, 187, keys, texts, texts, 1023, 0, 3, nullptr);
    // The formula alone would give 0 x (0 - 1) + 0 = 0 and show the first text, so this case needs
    // its own check.
    EXPECT_EQ(none.TableText(keys[0]), nullptr);
}

TEST(VellKeyboard, FontBySizeFlags)
{
    struct Case { int flags, size; bool bold; };
    // KEYF_SMALL outranks KEYF_LARGE, which outranks KEYF_THIN: all three together give 10 point
    // bold. The font loses its bold when KEYF_THIN is the one size flag set. KEYF_INVERT and
    // KEYF_WRAP do not change it.
    for (const Case& c : {Case{0, 12, true}, Case{KEYF_SMALL, 10, true}, Case{KEYF_LARGE, 20, true},
                          Case{KEYF_THIN, 9, false}, Case{KEYF_SMALL | KEYF_LARGE | KEYF_THIN, 10, true},
                          Case{KEYF_LARGE | KEYF_THIN, 20, true}, Case{KEYF_INVERT | KEYF_WRAP, 12, true}}) {
        const VellKeyFont f = VellKeyFontOf(c.flags);
        EXPECT_EQ(f.nPointSize, c.size) << c.flags;
        EXPECT_EQ(f.bBold, c.bold) << c.flags;
    }
}

TEST(VellKeyboard, BitmapLoaderHook)
{
    EXPECT_TRUE(VellLoadBitmap(0).isNull());
    EXPECT_TRUE(VellLoadBitmap(987654).isNull()); // no such resource
    int asked = 0;
    // The lambda refers to the local variable asked, while the loader is global and outlasts this
    // test. It has to be removed before the test returns, or a later load would write through a
    // dangling reference.
    VellSetBitmapLoader([&](int id) {
        asked = id;
        return QImage(3, 4, QImage::Format_RGB32);
    });
    EXPECT_EQ(VellLoadBitmap(159).size(), QSize(3, 4));
    EXPECT_EQ(asked, 159);
    VellSetBitmapLoader(nullptr);
    EXPECT_TRUE(VellLoadBitmap(159).isNull());
}
