#pragma once
// Key and keyboard records of the on-screen keyboards.
//
// A keyboard is a rectangle on the screen over an array of keys ended by an
// end-marker key; keyboards may be chained through m_pNext. Both records are
// plain data, copied member by member. The keyboard screen engine draws them
// and performs their keys.
#include <functional>

#include "winuser.h"

class QImage;

// Key actions (CVellKey::m_nAction). Any other value is a dialog control id:
// a plain window is clicked, any other control gets the key's label as text.
constexpr int KEYACT_TYPE = 0;     // focus m_nFocusID when not 0, else type the key
constexpr int KEYACT_CLOSE = 2;    // the screen's back action, 100 ms later
constexpr int KEYACT_TAB = 6001;
constexpr int KEYACT_BACK = 6002;
constexpr int KEYACT_DELETE = 6003;
constexpr int KEYACT_OK = 6004;    // WM_COMMAND IDOK posted to the screen
constexpr int KEYACT_UP = 6005;
constexpr int KEYACT_DOWN = 6006;
constexpr int KEYACT_LEFT = 6007;
constexpr int KEYACT_RIGHT = 6008;

// Key drawing flags (CVellKey::m_nFlags), may be combined.
constexpr int KEYF_SMALL = 0x01;     // bold 10 pt
constexpr int KEYF_INVERT = 0x02;    // white on black
constexpr int KEYF_LEFT = 0x04;      // label left-aligned
constexpr int KEYF_LARGE = 0x08;     // bold 20 pt
constexpr int KEYF_NOFRAME = 0x10;   // no frame, no fill; bitmap at the very top
constexpr int KEYF_WRAP = 0x20;      // label word-wrapped
constexpr int KEYF_BMPCENTER = 0x40; // bitmap centred vertically
constexpr int KEYF_THIN = 0x80;      // normal weight 9 pt

// Special labels, compared exactly with m_pszLabel.
inline constexpr const wchar_t KEYLABEL_SHIFT[] = L"shift";
inline constexpr const wchar_t KEYLABEL_PAGE_UP[] = L"page_up";
inline constexpr const wchar_t KEYLABEL_PAGE_DOWN[] = L"page_down";

// Private messages of the keyboard engine.
constexpr UINT WM_KEYB_TEXT_BEGIN = 0x1401;   // engine -> control, sent: text is about to be set
constexpr UINT WM_KEYB_TEXT_END = 0x1402;     // engine -> control, sent: text has just been set
constexpr UINT WM_KEYB_SET_KEYBOARD = 0x1403; // message key -> screen, posted; lParam CVellKeyboard*
constexpr UINT WM_KEYB_SHIFT_LOCK = 0x1409;   // application -> keyboard screen: shift lock on

class CVellKey {
public:
    int m_nX = 0;
    int m_nY = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    LPCTSTR m_pszLabel = nullptr;
    int m_nTableIndex = 0;
    int m_nAction = 0;
    int m_nFocusID = 0;
    int m_nFlags = 0;
    int m_nBitmapID = 0;
    LPCTSTR m_pszShiftLabel = nullptr;
    BOOL m_bEnd = FALSE;
    UINT m_nMessage = 0;
    void* m_pParam = nullptr;

    // Empty key: no message. (The remaining fields start zeroed, as static storage does.)
    constexpr CVellKey() = default;

    // Table key: shows and picks entry m_nTableIndex of the keyboard's current page.
    constexpr CVellKey(int x, int y, int w, int h, int nTableIndex, int nFlags)
        : m_nX(x), m_nY(y), m_nWidth(w), m_nHeight(h), m_pszLabel(nullptr),
          m_nTableIndex(nTableIndex), m_nAction(KEYACT_TYPE), m_nFocusID(0), m_nFlags(nFlags),
          m_nBitmapID(0), m_pszShiftLabel(nullptr), m_bEnd(FALSE), m_nMessage(0)
    {
    }

    // Character key: types its label (or shifted label while the keyboard is shifted).
    constexpr CVellKey(int x, int y, int w, int h, LPCTSTR pszLabel, LPCTSTR pszShiftLabel,
                       int nFlags, int nBitmapID)
        : m_nX(x), m_nY(y), m_nWidth(w), m_nHeight(h), m_pszLabel(pszLabel), m_nTableIndex(-1),
          m_nAction(KEYACT_TYPE), m_nFocusID(0), m_nFlags(nFlags), m_nBitmapID(nBitmapID),
          m_pszShiftLabel(pszShiftLabel), m_bEnd(FALSE), m_nMessage(0)
    {
    }

    // Command key: performs nAction (a KEYACT_* value or a control id).
    constexpr CVellKey(int x, int y, int w, int h, LPCTSTR pszLabel, int nAction, int nFocusID,
                       int nFlags, int nBitmapID)
        : m_nX(x), m_nY(y), m_nWidth(w), m_nHeight(h), m_pszLabel(pszLabel), m_nTableIndex(-1),
          m_nAction(nAction), m_nFocusID(nFocusID), m_nFlags(nFlags), m_nBitmapID(nBitmapID),
          m_pszShiftLabel(pszLabel), m_bEnd(FALSE), m_nMessage(0)
    {
    }

    // Message key: posts nMessage with lParam pParam to the screen.
    // Pass nullptr (not 0) for no parameter, or the call reads as a command key.
    constexpr CVellKey(int x, int y, int w, int h, LPCTSTR pszLabel, UINT nMessage, int nFlags,
                       int nBitmapID, void* pParam)
        : m_nX(x), m_nY(y), m_nWidth(w), m_nHeight(h), m_pszLabel(pszLabel), m_nTableIndex(-1),
          m_nAction(KEYACT_TYPE), m_nFocusID(0), m_nFlags(nFlags), m_nBitmapID(nBitmapID),
          m_pszShiftLabel(pszLabel), m_bEnd(FALSE), m_nMessage(nMessage), m_pParam(pParam)
    {
    }

    // End marker; the argument is not used.
    constexpr explicit CVellKey(int /*unused*/) : m_bEnd(TRUE) {}

    bool IsShift() const { return LabelIs(KEYLABEL_SHIFT); }
    bool IsPageUp() const { return LabelIs(KEYLABEL_PAGE_UP); }
    bool IsPageDown() const { return LabelIs(KEYLABEL_PAGE_DOWN); }
    bool IsSpecial() const { return IsShift() || IsPageUp() || IsPageDown(); }
    // Inclusive bounds, as the engine hit-tests: (px, py) relative to the keyboard.
    bool Contains(int px, int py) const
    {
        return px >= m_nX && px <= m_nX + m_nWidth && py >= m_nY && py <= m_nY + m_nHeight;
    }

private:
    bool LabelIs(LPCTSTR s) const;
};

class CVellKeyboard {
public:
    int m_nX = 0;
    int m_nY = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    CVellKey* m_pKeys = nullptr;
    LPCTSTR const* m_ppszTexts = nullptr;  // display texts of the value table, by entry
    const LONG* m_plValues = nullptr;      // values of the entries, or NULL
    LPCTSTR const* m_ppszValues = nullptr; // value texts of the entries, or NULL
    int m_nPage = 0;                       // 1-based; 0 = no value table
    int m_nPages = 0;
    int m_nPerPage = 0;
    int m_nTargetID = 0;                   // control that receives a chosen value
    BOOL m_bShift = FALSE;
    CVellKeyboard* m_pNext = nullptr;
    BOOL m_bPressed = FALSE;
    int m_nPressed = -1;

    constexpr CVellKeyboard() = default;

    // Plain keyboard (no table pointers).
    constexpr CVellKeyboard(int x, int y, int w, int h, CVellKey* pKeys, int nPerPage, int nPages,
                            CVellKeyboard* pNext)
        : m_nX(x), m_nY(y), m_nWidth(w), m_nHeight(h), m_pKeys(pKeys),
          m_nPage(nPerPage > 0 ? 1 : 0), m_nPages(nPerPage > 0 ? nPages : 0), m_nPerPage(nPerPage),
          m_pNext(pNext)
    {
    }

    // List keyboard with long values.
    constexpr CVellKeyboard(int x, int y, int w, int h, CVellKey* pKeys, LPCTSTR const* ppszTexts,
                            const LONG* plValues, int nTargetID, int nPerPage, int nPages,
                            CVellKeyboard* pNext)
        : m_nX(x), m_nY(y), m_nWidth(w), m_nHeight(h), m_pKeys(pKeys), m_ppszTexts(ppszTexts),
          m_plValues(plValues), m_ppszValues(nullptr), m_nPage(nPerPage > 0 ? 1 : 0),
          m_nPages(nPerPage > 0 ? nPages : 0), m_nPerPage(nPerPage), m_nTargetID(nTargetID),
          m_pNext(pNext)
    {
    }

    // List keyboard with value texts.
    constexpr CVellKeyboard(int x, int y, int w, int h, CVellKey* pKeys, LPCTSTR const* ppszTexts,
                            LPCTSTR const* ppszValues, int nTargetID, int nPerPage, int nPages,
                            CVellKeyboard* pNext)
        : m_nX(x), m_nY(y), m_nWidth(w), m_nHeight(h), m_pKeys(pKeys), m_ppszTexts(ppszTexts),
          m_plValues(nullptr), m_ppszValues(ppszValues), m_nPage(nPerPage > 0 ? 1 : 0),
          m_nPages(nPerPage > 0 ? nPages : 0), m_nPerPage(nPerPage), m_nTargetID(nTargetID),
          m_pNext(pNext)
    {
    }

    bool HasTable() const { return m_nPage >= 1; }
    // Table entry shown and chosen by a table key on the current page.
    int TableEntry(int nTableIndex) const { return nTableIndex + m_nPerPage * (m_nPage - 1); }
    // Display text of a table key on the current page; NULL when the key shows none.
    LPCTSTR TableText(const CVellKey& key) const;
    // Number of keys before the end marker.
    int KeyCount() const;
    // Whether (px, py) in client coordinates lies in the keyboard (inclusive bounds).
    bool Contains(int px, int py) const
    {
        return px >= m_nX && px <= m_nX + m_nWidth && py >= m_nY && py <= m_nY + m_nHeight;
    }
};

// Font of a key label by its flags: KEYF_SMALL wins over KEYF_LARGE over KEYF_THIN.
struct VellKeyFont {
    int nPointSize;
    bool bBold;
};
VellKeyFont VellKeyFontOf(int nFlags);

// Key bitmaps belong to the application. They are found by id through a loader
// the application may register; without one, the Qt resource ":/bitmaps/<id>.png"
// is read. A missing id gives a null image.
using VellBitmapLoader = std::function<QImage(int)>;
void VellSetBitmapLoader(VellBitmapLoader loader);
QImage VellLoadBitmap(int nBitmapID);
// The resource ":/bitmaps/<id>.png" read as PNG only, so that no image format plugin
// is loaded to be asked about it; null when missing. Each is read once per process.
QImage VellBitmapResource(int nBitmapID);
// Reads every ":/bitmaps/<id>.png" on a thread of its own, so that the first keyboard
// drawn finds them read; VellBitmapResource waits for a reading that has begun.
void VellReadBitmapsAhead();
