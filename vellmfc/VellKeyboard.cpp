#include "VellKeyboard.h"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <cwchar>

bool CVellKey::LabelIs(LPCTSTR s) const
{
    return m_pszLabel && std::wcscmp(m_pszLabel, s) == 0;
}

LPCTSTR CVellKeyboard::TableText(const CVellKey& key) const
{
    if (m_nPages < 1 || key.m_nTableIndex < 0 || !m_ppszTexts)
        return nullptr;
    return m_ppszTexts[TableEntry(key.m_nTableIndex)];
}

int CVellKeyboard::KeyCount() const
{
    int n = 0;
    if (m_pKeys)
        while (!m_pKeys[n].m_bEnd)
            ++n;
    return n;
}

VellKeyFont VellKeyFontOf(int nFlags)
{
    if (nFlags & KEYF_SMALL)
        return {10, true};
    if (nFlags & KEYF_LARGE)
        return {20, true};
    if (nFlags & KEYF_THIN)
        return {9, false};
    return {12, true};
}

namespace {
VellBitmapLoader& Loader()
{
    static VellBitmapLoader loader;
    return loader;
}
} // namespace

void VellSetBitmapLoader(VellBitmapLoader loader)
{
    Loader() = std::move(loader);
}

QImage VellLoadBitmap(int nBitmapID)
{
    if (nBitmapID == 0)
        return {};
    if (Loader())
        return Loader()(nBitmapID);
    return VellBitmapResource(nBitmapID);
}

QImage VellBitmapResource(int nBitmapID)
{
    QImageReader reader(QStringLiteral(":/bitmaps/%1.png").arg(nBitmapID), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
