/*
 * Paints a chain of keyboards into one white 240 x 320 image, following m_pNext from the given
 * head, so what comes later in the chain is painted over what came before. For each key the frame
 * and background go first, then the bitmap, then the text chosen by LabelText. Key positions are
 * relative to their keyboard's m_nX and m_nY.
 */
#include "KeyboardRender.h"

#include <QFont>
#include <QPainter>
#include <QString>

namespace {

QString LabelText(const CVellKeyboard& kb, const CVellKey& key)
{
    if (key.IsShift())
        return key.m_nBitmapID ? QString() : QStringLiteral("^");
    if (key.IsPageUp())
        return key.m_nBitmapID ? QString() : QStringLiteral("«");
    if (key.IsPageDown())
        return key.m_nBitmapID ? QString() : QStringLiteral("»");
    LPCTSTR s = nullptr;
    if (kb.m_nPages >= 1 && key.m_nTableIndex >= 0)
        s = kb.TableText(key);
    else
        s = kb.m_bShift ? key.m_pszShiftLabel : key.m_pszLabel;
    if (!s)
        return {};
    QString t = QString::fromWCharArray(s);
    // A label of blanks only ends up empty here, and the caller then draws no text for it.
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    // A doubled ampersand stands for one printed ampersand: "A&&B" becomes "A&B".
    t.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return t;
}

} // namespace

QImage RenderKeyboard(const CVellKeyboard& head)
{
    QImage img(240, 320, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (const CVellKeyboard* kb = &head; kb; kb = kb->m_pNext) {
        if (!kb->m_pKeys)
            continue;
        // The entry with m_bEnd set terminates the array and is not drawn itself.
        for (const CVellKey* key = kb->m_pKeys; !key->m_bEnd; ++key) {
            const bool inverse = (key->m_nFlags & KEYF_INVERT) != 0;
            const QColor fg = inverse ? Qt::white : Qt::black;
            const QColor bg = inverse ? Qt::black : Qt::white;
            const VellKeyFont vf = VellKeyFontOf(key->m_nFlags);
            QFont font(QStringLiteral("DejaVu Sans"));
            // Points to pixels at 96 dpi, rounded down: 9 gives 12, 10 gives 13.
            font.setPixelSize(vf.nPointSize * 96 / 72);
            font.setBold(vf.bBold);
            p.setFont(font);

            const QRect r(kb->m_nX + key->m_nX, kb->m_nY + key->m_nY, key->m_nWidth, key->m_nHeight);
            // Without a frame the background is not filled either, so an inverted key's white text
            // lands on what is already there.
            if (!(key->m_nFlags & KEYF_NOFRAME)) {
                p.setPen(QPen(Qt::black, 2));
                p.setBrush(bg);
                p.drawRect(r);
            }
            if (key->m_nBitmapID) {
                QImage bmp = VellLoadBitmap(key->m_nBitmapID);
                if (!bmp.isNull()) {
                    const int x = r.left() + (r.width() - bmp.width()) / 2;
                    int y = r.top() + 3;
                    // Centring wins when both flags are set.
                    if (key->m_nFlags & KEYF_BMPCENTER)
                        y = r.top() + (r.height() - bmp.height()) / 2;
                    else if (key->m_nFlags & KEYF_NOFRAME)
                        y = r.top();
                    if (inverse)
                        bmp.invertPixels();
                    p.drawImage(x, y, bmp);
                }
            }
            const QString text = LabelText(*kb, *key);
            if (text.isEmpty())
                continue;
            // Wrapped text starts at the top even when the key has a bitmap.
            int flags = (key->m_nFlags & KEYF_WRAP) ? Qt::TextWordWrap | Qt::AlignTop
                        : key->m_nBitmapID        ? Qt::AlignBottom
                                                  : Qt::AlignVCenter;
            flags |= (key->m_nFlags & KEYF_LEFT) ? Qt::AlignLeft : Qt::AlignHCenter;
            p.setPen(fg);
            p.drawText(r.adjusted(1, 1, -1, -1), flags, text);
        }
    }
    return img;
}
