// Device contexts over QPainter, GDI objects, fonts and bitmap resources.
#include "FontConfigReadAhead.h"
#include "GdiInternal.h"
#include "WndInternal.h"

#include <QFontMetrics>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <set>

using namespace platform::ui;

namespace {

// Holds the handles NewGdi made and ::DeleteObject has not freed. Lookups compare the pointer
// alone, so a handle can be checked here before it is dereferenced.
std::set<HGDIOBJ> g_objects;
std::function<QImage(UINT)> g_bitmapLoader;

QColor Q(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Builds a stock object on its first request and hands out the same one afterwards. An index
// outside 0 to 19, or one the switch does not name, gives nullptr.
HGDIOBJ Stock(int index)
{
    static HGDIOBJ stock[20] = {};
    if (index < 0 || index >= 20)
        return nullptr;
    if (!stock[index]) {
        HGDIOBJ o = nullptr;
        switch (index) {
        case WHITE_BRUSH: o = NewGdi(GdiType::Brush); o->color = RGB(255, 255, 255); break;
        case LTGRAY_BRUSH: o = NewGdi(GdiType::Brush); o->color = RGB(192, 192, 192); break;
        case GRAY_BRUSH: o = NewGdi(GdiType::Brush); o->color = RGB(128, 128, 128); break;
        case DKGRAY_BRUSH: o = NewGdi(GdiType::Brush); o->color = RGB(64, 64, 64); break;
        case BLACK_BRUSH: o = NewGdi(GdiType::Brush); o->color = 0; break;
        case NULL_BRUSH: o = NewGdi(GdiType::Brush); o->hollow = true; break;
        case WHITE_PEN: o = NewGdi(GdiType::Pen); o->color = RGB(255, 255, 255); break;
        case BLACK_PEN: o = NewGdi(GdiType::Pen); o->color = 0; break;
        case NULL_PEN: o = NewGdi(GdiType::Pen); o->hollow = true; o->penStyle = PS_NULL; break;
        case SYSTEM_FONT:
        case DEFAULT_GUI_FONT: {
            o = NewGdi(GdiType::Font);
            // GetLogFont reports these LOGFONT values, but text draws with the QFont set below.
            // That one is the default GUI font, with bold as the one difference between the two
            // stock fonts.
            o->lf.lfHeight = -11;
            o->lf.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
            wcscpy(o->lf.lfFaceName, L"Tahoma");
            o->font = QFontFromHandle(nullptr);
            o->font.setBold(index == SYSTEM_FONT);
            break;
        }
        default: return nullptr;
        }
        // CreateStockObject attaches this shared object to wrappers whose destructor calls
        // ::DeleteObject. The flag makes that call refuse, so one wrapper going away does not free
        // the object for the others.
        o->stock = true;
        stock[index] = o;
    }
    return stock[index];
}

// Maps a face name to one of two families. The match ignores case and mostly looks for a part of
// the name, so "Courier New" becomes the mono face. A null or unknown face gets the sans one.
QString FamilyFor(const wchar_t* face)
{
    std::wstring f = face ? face : L"";
    for (auto& c : f)
        c = wchar_t(towlower(c));
    if (f.find(L"courier") != std::wstring::npos || f.find(L"lucida console") != std::wstring::npos ||
        f.find(L"mono") != std::wstring::npos || f == L"fixedsys" || f == L"terminal")
        return QStringLiteral("DejaVu Sans Mono");
    return QStringLiteral("DejaVu Sans");
}

// The handheld's Tahoma is narrow: the sans faces draw as DejaVu Sans Condensed, whose
// widths come closest, so that texts fit the columns and keys laid out for it.
void Narrow(QFont& f)
{
    if (f.family() == QLatin1String("DejaVu Sans"))
        f.setStretch(QFont::Condensed);
}

// A negative lfHeight is the character height in pixels, so -16 gives 16. A positive one is a cell
// height, so 16 gives 16 / 1.164 = 13.7, rounded to 14. Zero keeps 11, the size of the default GUI
// font.
QFont FontFromLogFont(const LOGFONT& lf)
{
    QFont f(FamilyFor(lf.lfFaceName));
    Narrow(f);
    int px = 11;
    if (lf.lfHeight < 0)
        px = -lf.lfHeight;
    else if (lf.lfHeight > 0)
        px = std::max(1, int(std::lround(lf.lfHeight / 1.164))); // cell height to character height
    f.setPixelSize(px);
    // Weight 0 means no preference and leaves Qt's normal weight. Other positive values are
    // clamped to 100 to 900, which Qt counts on the same scale.
    if (lf.lfWeight > 0)
        f.setWeight(QFont::Weight(std::clamp<int>(lf.lfWeight, 100, 900)));
    f.setItalic(lf.lfItalic);
    f.setUnderline(lf.lfUnderline);
    f.setStrikeOut(lf.lfStrikeOut);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// Win32 prefix handling: "&&" draws "&", a single "&" is dropped.
QString StripPrefix(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            // Skipping the second '&' keeps it from being read as a prefix of its own: "A && &B"
            // becomes "A & B". A lone '&' at the end of the text is dropped too.
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

// Gives the pixels a DC draws on: the selected bitmap of a memory DC, or the backing image of a
// live window. nullptr means there is no target, and the drawing methods then report failure or do
// nothing.
QImage* TargetImage(DcState* st)
{
    if (st->memory)
        return st->bitmap ? &st->bitmap->image : nullptr;
    if (st->hwnd && Alive(st->hwnd)) {
        EnsureBacking(st->hwnd);
        return &st->hwnd->backing;
    }
    return nullptr;
}

// Applies the DC's clip and objects to its painter.
QPainter* Prepare(CDC* dc)
{
    // Runs at the start of a drawing call and sets clip, pen, brush and font afresh. Several DCs
    // of one window share a painter, so what another DC left in it must not carry over.
    DcState* st = dc->m_state;
    QPainter* p = DcPainter(st);
    if (!p)
        return nullptr;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // A null clip rectangle stands for no clip, so the clip left by an earlier user of the painter
    // has to be switched off explicitly.
    if (!st->clip.isNull())
        p->setClipRect(st->clip);
    else
        p->setClipping(false);
    // With no pen selected the DC draws with the black stock pen, and further down with the white
    // stock brush, as a fresh Win32 DC does. SelectObject therefore has no default objects to set
    // up.
    HGDIOBJ pen = st->pen ? st->pen : Stock(BLACK_PEN);
    if (pen->hollow || pen->penStyle == PS_NULL)
        p->setPen(Qt::NoPen);
    else {
        QPen qp(Q(pen->color));
        // Widths 0 and 1 both give a line one pixel wide.
        qp.setWidth(std::max(1, pen->penWidth));
        qp.setCosmetic(pen->penWidth <= 1);
        qp.setStyle(pen->penStyle == PS_DASH ? Qt::DashLine : Qt::SolidLine);
        qp.setJoinStyle(Qt::MiterJoin);
        qp.setCapStyle(Qt::SquareCap);
        p->setPen(qp);
    }
    HGDIOBJ br = st->brush ? st->brush : Stock(WHITE_BRUSH);
    p->setBrush(br->hollow ? QBrush(Qt::NoBrush) : QBrush(Q(br->color)));
    p->setFont(st->font ? st->font->font : QFontFromHandle(nullptr));
    p->setRenderHint(QPainter::Antialiasing, false);
    return p;
}

// Closes a memory DC's painter after the operation. QImage takes one active painter at a time, and
// the bitmap may next be copied from or selected into another DC. A window DC keeps its painter
// until DeleteDC.
void EndOp(CDC* dc)
{
    DcState* st = dc->m_state;
    if (st->memory && st->painter) {
        st->painter->end();
        delete st->painter;
        st->painter = nullptr;
    }
}

} // namespace

namespace platform::ui {

// Creates an object and registers it, and the caller fills in the fields its type uses. An object
// made without this call would fail the g_objects checks and could not be deleted through
// ::DeleteObject.
HGDIOBJ NewGdi(GdiType t)
{
    HGDIOBJ o = new HGDIOBJ__;
    o->type = t;
    g_objects.insert(o);
    return o;
}

// A null handle, a deleted one or one of another type falls back to the default font. The registry
// test stands before the type test because a deleted handle must not be dereferenced.
QFont QFontFromHandle(HFONT f)
{
    if (f && g_objects.count(f) && f->type == GdiType::Font)
        return f->font;
    return DefaultGuiFont();
}

QFont DefaultGuiFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    Narrow(f);
    f.setPixelSize(11);
    return f;
}

std::wstring DefaultFace() { return L"Tahoma"; }

// The returned colour 0 is also plain black, so callers need isNull to tell a hollow or invalid
// brush from a black one. isNull itself may be null.
COLORREF BrushColor(HBRUSH b, bool* isNull)
{
    if (!b || !g_objects.count(b) || b->type != GdiType::Brush) {
        if (isNull)
            *isNull = true;
        return 0;
    }
    if (isNull)
        *isNull = b->hollow;
    return b->color;
}

// The DCs of a window share one counted painter, since two painters cannot be active on the same
// image. Each call needs a matching ReleasePainter.
QPainter* AcquirePainter(HWND h)
{
    EnsureBacking(h);
    if (!h->painter)
        h->painter = new QPainter(&h->backing);
    ++h->painterRefs;
    return h->painter;
}

void ReleasePainter(HWND h)
{
    if (!Alive(h) || h->painterRefs <= 0)
        return;
    // The painter ends with the last user. With a paint DC and a GetDC handle both open the count
    // is 2, and closing one leaves the other drawing. The widget is asked to repaint once the
    // drawing is complete.
    if (--h->painterRefs == 0) {
        h->painter->end();
        delete h->painter;
        h->painter = nullptr;
        EnsureBacking(h);
        if (h->widget)
            h->widget->update();
    }
}

// Opens the painter on first use and keeps it in the state. A memory DC owns its painter, while a
// window DC borrows the shared one. ownPainter records which, so that DeleteDC knows whether to
// delete or release it.
QPainter* DcPainter(DcState* st)
{
    if (st->painter)
        return st->painter;
    if (st->memory) {
        QImage* img = TargetImage(st);
        if (!img || img->isNull())
            return nullptr;
        st->painter = new QPainter(img);
        st->ownPainter = true;
        return st->painter;
    }
    if (st->hwnd && Alive(st->hwnd)) {
        st->painter = AcquirePainter(st->hwnd);
        return st->painter;
    }
    return nullptr;
}

} // namespace platform::ui

// ---- free GDI functions ------------------------------------------------------------------

COLORREF GetSysColor(int index)
{
    // The low byte alone selects the colour, so an index with flag bits above it, such as
    // 0x40000005, gives the same colour as 5.
    switch (index & 0xFF) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT: return 0;
    case COLOR_BTNFACE: return RGB(224, 224, 224);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case 25: return RGB(255, 255, 255); // COLOR_STATIC
    default: return RGB(255, 255, 255);
    }
}

HBRUSH GetSysColorBrush(int index)
{
    static std::map<int, HBRUSH>* brushes = new std::map<int, HBRUSH>;
    auto it = brushes->find(index);
    if (it != brushes->end())
        return it->second;
    HBRUSH b = CreateSolidBrush(GetSysColor(index));
    // The brush is shared through the map, so it is marked as stock and a caller's DeleteObject
    // leaves it in place.
    b->stock = true;
    (*brushes)[index] = b;
    return b;
}

HGDIOBJ GetStockObject(int index) { return Stock(index); }

BOOL DeleteObject(HGDIOBJ obj)
{
    // Unknown or already deleted handles are refused before their memory is touched, which is why
    // the registry test comes before the stock test. DCs keep bare pointers, so an object must be
    // selected out of them before it is deleted.
    if (!obj || !g_objects.count(obj) || obj->stock)
        return FALSE;
    g_objects.erase(obj);
    delete obj;
    return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    HGDIOBJ o = NewGdi(GdiType::Brush);
    o->color = color;
    return o;
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    // Dashed pens are drawn dashed and PS_NULL pens not at all. Prepare draws any other style as a
    // solid line.
    HGDIOBJ o = NewGdi(GdiType::Pen);
    o->penStyle = style;
    o->penWidth = width;
    o->color = color;
    o->hollow = style == PS_NULL;
    return o;
}

HFONT CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return nullptr;
    HGDIOBJ o = NewGdi(GdiType::Font);
    o->lf = *lf;
    o->font = FontFromLogFont(*lf);
    return o;
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is formed in 64 bits, so two large int factors do not overflow before the
    // division.
    long long p = (long long)a * b;
    long long r = (p >= 0) == (c > 0) ? (p + (c > 0 ? c : -c) / 2) / c : (p - (c > 0 ? c : -c) / 2) / c;
    return int(r);
}

// ---- GDI object classes -----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)

CGdiObject::~CGdiObject() { DeleteObject(); }

HGDIOBJ CGdiObject::GetSafeHandle() const
{
    return m_hObject;
}

// Takes the handle over, and the destructor will delete it. A handle already held is overwritten
// and not freed, so the wrapper should be empty. Null is refused, which is how a failed create
// call turns into FALSE.
BOOL CGdiObject::Attach(HGDIOBJ h)
{
    if (!h)
        return FALSE;
    m_hObject = h;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detaching first empties the wrapper, so a second call, such as the one from the destructor,
    // finds nothing to delete. The wrapper ends up empty even when a stock object refuses deletion
    // and the result is FALSE.
    HGDIOBJ h = Detach();
    return ::DeleteObject(h);
}

BOOL CGdiObject::CreateStockObject(int index) { return Attach(GetStockObject(index)); }

BOOL CFont::CreateFontIndirect(const LOGFONT* lf) { return Attach(::CreateFontIndirect(lf)); }

BOOL CFont::CreatePointFont(int pointSize10, LPCTSTR face, CDC* dc)
{
    LOGFONT lf;
    lf.lfHeight = pointSize10;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (face)
        wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC*)
{
    if (!lf)
        return FALSE;
    LOGFONT l = *lf;
    // lfHeight comes in tenths of a point, and 720 of them make an inch of 96 pixels. 90 (9
    // points) gives 96 * 90 / 720 = 12, stored as -12 so that FontFromLogFont takes it as a
    // character height.
    l.lfHeight = -std::abs(MulDiv(96, lf->lfHeight, 720));
    return CreateFontIndirect(&l);
}

// Height, weight, italic, underline, strikeout and face shape the font that is drawn. The other
// values are kept in the LOGFONT and come back from GetLogFont.
BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR face)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (face)
        wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* lf) const
{
    if (!m_hObject || !lf)
        return 0;
    *lf = m_hObject->lf;
    return int(sizeof(LOGFONT));
}

CFont* CFont::FromHandle(HFONT h)
{
    // A temporary wrapper per handle, kept for the life of the process (as MFC's
    // temporary map keeps them until idle time).
    static std::map<HFONT, CFont*>* map = new std::map<HFONT, CFont*>;
    if (!h)
        return nullptr;
    auto it = map->find(h);
    if (it != map->end())
        return it->second;
    // The wrapper borrows the handle. It is not destroyed here or at exit, so its destructor does
    // not delete an object that belongs to someone else.
    auto* f = new CFont;
    f->m_hObject = h;
    (*map)[h] = f;
    return f;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }

CBrush* CBrush::FromHandle(HBRUSH h)
{
    static std::map<HBRUSH, CBrush*>* map = new std::map<HBRUSH, CBrush*>;
    if (!h)
        return nullptr;
    auto it = map->find(h);
    if (it != map->end())
        return it->second;
    auto* b = new CBrush;
    b->m_hObject = h;
    (*map)[h] = b;
    return b;
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }

BOOL CBitmap::LoadBitmap(UINT id)
{
    // The installed loader is asked first, and a null image from it falls back to the Qt resource,
    // ":/bitmaps/101.png" for id 101. No GDI object is made until an image is found, so failure
    // leaves nothing to free.
    QImage img;
    if (g_bitmapLoader)
        img = g_bitmapLoader(id);
    if (img.isNull())
        img.load(QStringLiteral(":/bitmaps/%1.png").arg(id));
    if (img.isNull())
        return FALSE;
    HGDIOBJ o = NewGdi(GdiType::Bitmap);
    o->image = img.convertToFormat(QImage::Format_RGB32);
    return Attach(o);
}

BOOL CBitmap::LoadBitmap(LPCTSTR name)
{
    if (!name)
        return FALSE;
    // Win32 passes resource ids through the name parameter as pointer values below 0x10000
    // (MAKEINTRESOURCE). Such a value must not be read as a string. Anything else is taken as the
    // path of an image file.
    if (uintptr_t(name) < 0x10000)
        return LoadBitmap(UINT(uintptr_t(name)));
    QImage img(QString::fromWCharArray(name));
    if (img.isNull())
        return FALSE;
    HGDIOBJ o = NewGdi(GdiType::Bitmap);
    o->image = img.convertToFormat(QImage::Format_RGB32);
    return Attach(o);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int w, int h)
{
    HGDIOBJ o = NewGdi(GdiType::Bitmap);
    // A QImage with a zero side is null and cannot be painted on, so the size is at least 1 x 1.
    // Its pixels start undefined, hence the fill with black.
    o->image = QImage(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    o->image.fill(Qt::black);
    return Attach(o);
}

BOOL CBitmap::CreateBitmap(int w, int h, UINT, UINT, const void*)
{
    return CreateCompatibleBitmap(nullptr, w, h);
}

int CBitmap::GetBitmap(BITMAP* bm) const
{
    if (!m_hObject || !bm)
        return 0;
    bm->bmWidth = m_hObject->image.width();
    bm->bmHeight = m_hObject->image.height();
    bm->bmWidthBytes = LONG(m_hObject->image.bytesPerLine());
    bm->bmBits = nullptr;
    return int(sizeof(BITMAP));
}

CSize CBitmap::GetBitmapDimension() const
{
    return m_hObject ? CSize(m_hObject->image.width(), m_hObject->image.height()) : CSize();
}

// ---- CDC ----------------------------------------------------------------------------------

CDC::CDC()
{
    m_state = new DcState;
    // The handle points back to this object, which is how the free functions taking an HDC reach
    // the CDC. It is valid as long as the CDC lives.
    m_hDC = new HDC__{this};
}

CDC::~CDC()
{
    // Has to come before the state is deleted, because it reads the painter and window from there.
    DeleteDC();
    delete m_hDC;
    delete m_state;
}

HDC CDC::GetSafeHdc() const
{
    return m_hDC;
}

CDC* CDC::FromHandle(HDC h) { return h ? h->dc : nullptr; }

BOOL CDC::CreateCompatibleDC(CDC*)
{
    // Only marks the DC. It has no pixels until a bitmap is selected, and drawing calls before
    // that fail.
    m_state->memory = true;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    DcState* st = m_state;
    // CPaintDC and CClientDC call this in their destructors and ~CDC calls it again. The second
    // call finds no painter, so a window's painter count is lowered once.
    if (st->painter) {
        if (st->ownPainter) {
            st->painter->end();
            delete st->painter;
        } else if (st->hwnd) {
            ReleasePainter(st->hwnd);
        }
        st->painter = nullptr;
        st->ownPainter = false;
    }
    return TRUE;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    HGDIOBJ o = GetStockObject(index);
    HGDIOBJ old = SelectObject(o);
    (void)old;
    return nullptr;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ obj)
{
    // A null object changes nothing. Otherwise the previous object of the same kind is returned,
    // or nullptr when none had been selected.
    if (!obj)
        return nullptr;
    DcState* st = m_state;
    HGDIOBJ old = nullptr;
    switch (obj->type) {
    case GdiType::Font: old = st->font; st->font = obj; break;
    case GdiType::Brush: old = st->brush; st->brush = obj; break;
    case GdiType::Pen: old = st->pen; st->pen = obj; break;
    case GdiType::Bitmap:
        // A painter still open on the old bitmap has to end first. DcPainter would otherwise go on
        // returning it, and drawing would land in the bitmap just selected out.
        EndOp(this);
        old = st->bitmap;
        st->bitmap = obj;
        break;
    }
    return old;
}

template <class T>
static T* SelectTyped(CDC* dc, T* obj)
{
    if (!obj)
        return nullptr;
    HGDIOBJ old = dc->SelectObject(obj->m_hObject);
    if (!old)
        return nullptr;
    // The previous object as a permanent wrapper (callers only select it back).
    static std::map<HGDIOBJ, T*>* map = new std::map<HGDIOBJ, T*>;
    auto it = map->find(old);
    if (it != map->end())
        return it->second;
    // This wrapper borrows the old handle and stays in the map, so the pointer the caller gets
    // remains valid without anyone having to free it.
    T* w = new T;
    w->m_hObject = old;
    (*map)[old] = w;
    return w;
}

CFont* CDC::SelectObject(CFont* font) { return SelectTyped(this, font); }
CBrush* CDC::SelectObject(CBrush* brush) { return SelectTyped(this, brush); }
CPen* CDC::SelectObject(CPen* pen) { return SelectTyped(this, pen); }
CBitmap* CDC::SelectObject(CBitmap* bitmap) { return SelectTyped(this, bitmap); }

COLORREF CDC::SetTextColor(COLORREF c)
{
    COLORREF old = m_state->text;
    m_state->text = c;
    m_state->textSet = true;
    return old;
}
COLORREF CDC::GetTextColor() const { return m_state->text; }
COLORREF CDC::SetBkColor(COLORREF c)
{
    COLORREF old = m_state->bk;
    m_state->bk = c;
    return old;
}
COLORREF CDC::GetBkColor() const { return m_state->bk; }
int CDC::SetBkMode(int mode)
{
    int old = m_state->bkMode;
    m_state->bkMode = mode;
    return old;
}
int CDC::GetBkMode() const { return m_state->bkMode; }

int CDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case LOGPIXELSX:
    // The same 96 dots per inch that CreatePointFontIndirect uses, so a program computing its own
    // font heights arrives at the same sizes.
    case LOGPIXELSY: return 96;
    case HORZRES: return 240;
    case VERTRES: return 320;
    default: return 0;
    }
}

BOOL CDC::Rectangle(int l, int t, int r, int b)
{
    QPainter* p = Prepare(this);
    if (!p)
        return FALSE;
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    HGDIOBJ br = m_state->brush ? m_state->brush : Stock(WHITE_BRUSH);
    // Win32 leaves the right and bottom edges out: Rectangle(0, 0, 10, 10) fills pixels 0 to 9.
    // Qt's drawRect covers one pixel more than its width, so the outline below is drawn with 9 to
    // land on the same border pixels.
    if (!br->hollow)
        p->fillRect(QRect(l, t, r - l, b - t), Q(br->color));
    if (p->pen().style() != Qt::NoPen) {
        p->setBrush(Qt::NoBrush);
        int w = p->pen().width();
        // A wide pen of odd width is moved by half a pixel so that its edges fall on whole pixels:
        // width 3 centred on 0.5 spans -1 to 2.
        if (w <= 1)
            p->drawRect(QRect(l, t, r - l - 1, b - t - 1));
        else
            p->drawRect(QRectF(l + (w % 2 ? 0.5 : 0.0), t + (w % 2 ? 0.5 : 0.0), r - l - 1, b - t - 1));
    }
    EndOp(this);
    return TRUE;
}

BOOL CDC::Ellipse(int l, int t, int r, int b)
{
    QPainter* p = Prepare(this);
    if (!p)
        return FALSE;
    p->drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
    EndOp(this);
    return TRUE;
}

void CDC::FillRect(LPCRECT r, CBrush* brush)
{
    if (!r || !brush || !brush->m_hObject)
        return;
    if (brush->m_hObject->hollow)
        return;
    FillSolidRect(r, brush->m_hObject->color);
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c)
{
    if (r)
        FillSolidRect(r->left, r->top, r->right - r->left, r->bottom - r->top, c);
}

void CDC::FillSolidRect(int x, int y, int w, int h, COLORREF c)
{
    QPainter* p = Prepare(this);
    if (!p)
        return;
    p->fillRect(QRect(x, y, w, h), Q(c));
    m_state->bk = c; // as the framework's FillSolidRect leaves it
    EndOp(this);
}

void CDC::FrameRect(LPCRECT r, CBrush* brush)
{
    QPainter* p = Prepare(this);
    if (!p || !r || !brush || !brush->m_hObject)
        return;
    QColor c = Q(brush->m_hObject->color);
    QRect q(r->left, r->top, r->right - r->left, r->bottom - r->top);
    p->fillRect(QRect(q.left(), q.top(), q.width(), 1), c);
    // QRect::bottom() and right() are the last pixels inside, so the frame stays within the
    // rectangle. For 0 to 10 the far lines lie on pixel 9.
    p->fillRect(QRect(q.left(), q.bottom(), q.width(), 1), c);
    p->fillRect(QRect(q.left(), q.top(), 1, q.height()), c);
    p->fillRect(QRect(q.right(), q.top(), 1, q.height()), c);
    EndOp(this);
}

void CDC::InvertRect(LPCRECT r)
{
    PatBlt(r->left, r->top, r->right - r->left, r->bottom - r->top, DSTINVERT);
}

CPoint CDC::MoveTo(int x, int y)
{
    CPoint old(m_state->pos.x(), m_state->pos.y());
    m_state->pos = QPoint(x, y);
    return old;
}

BOOL CDC::LineTo(int x, int y)
{
    QPainter* p = Prepare(this);
    if (!p)
        return FALSE;
    // Win32 leaves the end point out.
    QPoint a = m_state->pos, b(x, y);
    // A line to the current point draws nothing, and the test also keeps the division by steps
    // away from zero.
    if (a != b) {
        QPoint d = b - a;
        // The longer side counts the pixels, and the line stops one step short. From (0,0) to
        // (10,5) there are 10 steps, so the last pixel is (9, 4.5 rounded to 5).
        int steps = std::max(std::abs(d.x()), std::abs(d.y()));
        QPoint end = a + QPoint(int(std::lround(d.x() * double(steps - 1) / steps)),
                                int(std::lround(d.y() * double(steps - 1) / steps)));
        p->drawLine(a, end);
    }
    // The position moves to the real end point, so the next LineTo starts on the pixel this one
    // left out and a chain of lines has no gap.
    m_state->pos = b;
    EndOp(this);
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF c)
{
    QPainter* p = Prepare(this);
    if (!p)
        return COLORREF(-1);
    p->fillRect(QRect(x, y, 1, 1), Q(c));
    EndOp(this);
    return c;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    // Reads the image directly without a painter. A point outside it, or a DC without a target,
    // gives -1, the value of CLR_INVALID.
    QImage* img = TargetImage(m_state);
    if (!img || !img->valid(x, y))
        return COLORREF(-1);
    QRgb v = img->pixel(x, y);
    return RGB(qRed(v), qGreen(v), qBlue(v));
}

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    // Has to run before Prepare and QFontMetrics, because looking up a font can make Qt load the
    // font configuration itself.
    platform::ReadFontConfigurationBeforeText();
    QPainter* p = Prepare(this);
    if (!p)
        return FALSE;
    QString s = QString::fromStdWString(text.str());
    QFontMetrics fm(p->font());
    if (m_state->bkMode == OPAQUE)
        p->fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), Q(m_state->bk));
    p->setPen(Q(m_state->text));
    // Win32 gives the top of the text and Qt wants the baseline, so the ascent is added.
    p->drawText(QPoint(x, y + fm.ascent()), s);
    EndOp(this);
    return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT r, const CString& text, const int*)
{
    if (r && (options & 2)) { // ETO_OPAQUE
        FillSolidRect(r, m_state->bk);
    }
    int mode = SetBkMode(TRANSPARENT);
    BOOL ok = TextOut(x, y, text);
    SetBkMode(mode);
    return ok;
}

int CDC::DrawText(LPCTSTR text, int count, LPRECT r, UINT format)
{
    if (!text || !r)
        return 0;
    // A negative count means the text ends at its null character. Otherwise exactly count
    // characters are read, so the buffer must hold that many.
    std::wstring s = count < 0 ? std::wstring(text) : std::wstring(text, size_t(count));
    return DrawText(CString(s), r, format);
}

int CDC::DrawText(const CString& text, LPRECT r, UINT format)
{
    if (!r)
        return 0;
    platform::ReadFontConfigurationBeforeText();
    QString s = QString::fromStdWString(text.str());
    if (!(format & DT_NOPREFIX))
        s = StripPrefix(s);
    QFont font = m_state->font ? m_state->font->font : QFontFromHandle(nullptr);
    QFontMetrics fm(font);
    bool wrap = format & DT_WORDBREAK;
    // Text without wrapping or line breaks counts as a single line even without DT_SINGLELINE.
    // Vertical centring and bottom alignment apply to single lines and are ignored for the rest.
    bool single = (format & DT_SINGLELINE) || (!wrap && !s.contains('\n'));
    if (format & DT_SINGLELINE)
        s.replace('\n', ' ');
    int flags = 0;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (single && (format & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else if (single && (format & DT_BOTTOM))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (wrap)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    QRect rect(r->left, r->top, r->right - r->left, r->bottom - r->top);
    // Measured top-aligned in an oversized box, so the rectangle's height does not limit the
    // result. When wrapping, the real width is used, so lines break where they will when drawn.
    QRect bound = fm.boundingRect(QRect(rect.left(), rect.top(), wrap ? std::max(1, rect.width()) : 100000, 100000),
                                  (flags & ~(Qt::AlignVCenter | Qt::AlignBottom)) | Qt::AlignTop, s);
    // Measuring adjusts the right and bottom of the caller's rectangle and returns before a
    // painter is asked for. It therefore works on a DC that has nothing to draw on.
    if (format & DT_CALCRECT) {
        r->right = r->left + bound.width();
        r->bottom = r->top + bound.height();
        return bound.height();
    }
    if (s.isEmpty())
        return 0;
    QPainter* p = Prepare(this);
    if (!p)
        return 0;
    if (!(format & DT_NOCLIP)) {
        // The text is kept inside both its rectangle and the DC's own clip. With DT_NOCLIP the
        // clip Prepare set stays in force.
        QRect c = m_state->clip.isNull() ? rect : (rect & m_state->clip);
        p->setClipRect(c);
    }
    p->setPen(Q(m_state->text));
    if (m_state->bkMode == OPAQUE) {
        p->setBackgroundMode(Qt::OpaqueMode);
        p->setBackground(QBrush(Q(m_state->bk)));
    } else {
        p->setBackgroundMode(Qt::TransparentMode);
    }
    p->drawText(rect, flags, s);
    // Prepare does not reset the background mode, and the painter may be shared, so opaque mode
    // must not be left behind for the next text.
    p->setBackgroundMode(Qt::TransparentMode);
    EndOp(this);
    return bound.height();
}

CSize CDC::GetTextExtent(const CString& text) const
{
    platform::ReadFontConfigurationBeforeText();
    QFont font = m_state->font ? m_state->font->font : QFontFromHandle(nullptr);
    QFontMetrics fm(font);
    return CSize(fm.horizontalAdvance(QString::fromStdWString(text.str())), fm.height());
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!tm)
        return FALSE;
    platform::ReadFontConfigurationBeforeText();
    QFont font = m_state->font ? m_state->font->font : QFontFromHandle(nullptr);
    QFontMetrics fm(font);
    tm->tmHeight = fm.height();
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    // The fonts made here are sized with setPixelSize, which this relies on: pixelSize() is -1 for
    // a font sized in points.
    tm->tmInternalLeading = fm.height() - font.pixelSize();
    tm->tmExternalLeading = fm.leading();
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    tm->tmWeight = font.weight();
    return TRUE;
}

// Translates the raster operations that combine source and destination. For other codes ok becomes
// false, and StretchBlt hands them to PatBlt, which needs no source.
static QPainter::CompositionMode RopMode(DWORD rop, bool* ok)
{
    *ok = true;
    switch (rop) {
    case SRCCOPY: return QPainter::CompositionMode_Source;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case NOTSRCCOPY: return QPainter::RasterOp_NotSource;
    default: *ok = false; return QPainter::CompositionMode_Source;
    }
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop)
{
    if (!src)
        return PatBlt(x, y, w, h, rop);
    return StretchBlt(x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop)
{
    if (!src)
        return FALSE;
    bool ok;
    QPainter::CompositionMode mode = RopMode(rop, &ok);
    if (!ok)
        return PatBlt(x, y, w, h, rop);
    QImage* si = TargetImage(src->m_state);
    if (!si || si->isNull())
        return FALSE;
    // Copied before Prepare opens a painter, so reading and writing do not overlap when a DC is
    // blitted onto itself.
    QImage copy = si->copy(QRect(sx, sy, sw, sh)); // the source may be our own target
    QPainter* p = Prepare(this);
    if (!p)
        return FALSE;
    p->setCompositionMode(mode);
    p->drawImage(QRect(x, y, w, h), copy);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    EndOp(this);
    return TRUE;
}

BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop)
{
    QPainter* p = Prepare(this);
    if (!p)
        return FALSE;
    QRect r(x, y, w, h);
    switch (rop) {
    case BLACKNESS: p->fillRect(r, Qt::black); break;
    case WHITENESS: p->fillRect(r, Qt::white); break;
    case DSTINVERT:
        // XOR with white flips all the colour bits, so 0x102030 becomes 0xEFDFCF and a second pass
        // restores it.
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(r, Qt::white);
        break;
    case PATCOPY:
    default: {
        HGDIOBJ br = m_state->brush ? m_state->brush : Stock(WHITE_BRUSH);
        if (!br->hollow)
            p->fillRect(r, Q(br->color));
        break;
    }
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    EndOp(this);
    return TRUE;
}

// ---- window device contexts --------------------------------------------------------------

namespace {
void BeginPaintInto(CDC* dc, HWND h, PAINTSTRUCT* ps)
{
    QRect all(0, 0, h->geom.width(), h->geom.height());
    // With no invalid area recorded the whole window is painted.
    QRect rc = h->invalid.isNull() ? all : (h->invalid & all);
    bool erase = h->erase;
    h->paintBegun = true;
    // The pending paint state is cleared before WM_ERASEBKGND is sent, so an invalidation made by
    // the handler is kept for the next paint.
    h->invalid = QRect();
    h->needPaint = false;
    h->erase = false;
    h->paintRect = rc;
    ps->hdc = dc->m_hDC;
    ps->fErase = erase ? TRUE : FALSE;
    // QRect's right and bottom are the last pixels inside, while a RECT's lie one past them, hence
    // the + 1.
    ps->rcPaint = RECT{rc.left(), rc.top(), rc.right() + 1, rc.bottom() + 1};
    dc->m_state->hwnd = h;
    dc->m_state->clip = rc.isEmpty() ? QRect(0, 0, 0, 0) : rc;
    // The window and clip are already set, so the handler can draw through this DC. A handler
    // returning 0 has not erased, and fErase then tells the painting code to do it.
    if (erase)
        ps->fErase = Send(h, WM_ERASEBKGND, WPARAM(dc->m_hDC), 0) ? FALSE : TRUE;
}
} // namespace

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    if (Alive(m_hWnd))
        BeginPaintInto(this, m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    DeleteDC();
    // The window may have been destroyed while it was painted, so it is checked again before it is
    // touched.
    if (Alive(m_hWnd))
        m_hWnd->paintRect = QRect();
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    // Unlike a paint DC this sets no clip and leaves the window's invalid area as it is.
    if (Alive(m_hWnd))
        m_state->hwnd = m_hWnd;
}

CClientDC::~CClientDC() { DeleteDC(); }

HDC BeginPaint(HWND h, PAINTSTRUCT* ps)
{
    if (!Alive(h) || !ps)
        return nullptr;
    // The CDC lives on the heap behind its handle until EndPaint deletes it, so both calls need
    // the same PAINTSTRUCT. Deleting it releases the painter and so brings the drawing to the
    // widget.
    auto* dc = new CDC;
    BeginPaintInto(dc, h, ps);
    return dc->m_hDC;
}

BOOL EndPaint(HWND h, const PAINTSTRUCT* ps)
{
    if (ps && ps->hdc)
        delete ps->hdc->dc;
    if (Alive(h))
        h->paintRect = QRect();
    return TRUE;
}

HDC GetDC(HWND h)
{
    if (!Alive(h))
        return nullptr;
    auto* dc = new CDC;
    dc->m_state->hwnd = h;
    return dc->m_hDC;
}

int ReleaseDC(HWND, HDC dc)
{
    if (!dc)
        return 0;
    // Deletes the CDC behind the handle. The handle must come from GetDC, since that of a CDC
    // object with its own owner would be deleted twice.
    delete dc->dc;
    return 1;
}

int DrawText(HDC dc, LPCWSTR text, int count, LPRECT r, UINT format)
{
    return dc ? dc->dc->DrawText(text, count, r, format) : 0;
}

int FillRect(HDC dc, LPCRECT r, HBRUSH brush)
{
    if (!dc || !r || !brush)
        return 0;
    bool isNull;
    COLORREF c = BrushColor(brush, &isNull);
    // A hollow, deleted or non-brush handle draws nothing, yet the call still returns 1.
    if (!isNull)
        dc->dc->FillSolidRect(r, c);
    return 1;
}

COLORREF SetTextColor(HDC dc, COLORREF c) { return dc ? dc->dc->SetTextColor(c) : 0; }
int SetBkMode(HDC dc, int mode) { return dc ? dc->dc->SetBkMode(mode) : 0; }
COLORREF SetBkColor(HDC dc, COLORREF c) { return dc ? dc->dc->SetBkColor(c) : 0; }
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) { return dc ? dc->dc->SelectObject(obj) : nullptr; }

namespace platform {
void SetBitmapLoader(std::function<QImage(UINT id)> loader) { g_bitmapLoader = std::move(loader); }
const QImage* BitmapImage(HBITMAP h)
{
    if (!h || !g_objects.count(h) || h->type != GdiType::Bitmap)
        return nullptr;
    // Points into the GDI object, so it is valid until that object is deleted.
    return &h->image;
}
const void* FontOf(HFONT h)
{
    if (!h || !g_objects.count(h) || h->type != GdiType::Font)
        return nullptr;
    // The address is that of a QFont, to which the caller must cast it back. It is valid until the
    // font is deleted.
    return &h->font;
}
} // namespace platform
