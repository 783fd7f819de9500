/*
 * Answers questions about key tables, which end with a marker entry, and supplies the key
 * pictures. VellLoadBitmap asks the loader the application has set, or else the resources.
 * Resource pictures are decoded into a cache guarded by a mutex, which VellReadBitmapsAhead can
 * fill from a thread of its own; lookups wait for that thread once it has been started.
 */
#include "VellKeyboard.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cwchar>
#include <future>
#include <mutex>
#include <unordered_map>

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
    // Walks to the end marker on each call, so a table without one would be read past its end.
    int n = 0;
    if (m_pKeys)
        while (!m_pKeys[n].m_bEnd)
            ++n;
    return n;
}

VellKeyFont VellKeyFontOf(int nFlags)
{
    // If several flags are set, small wins over large and large over thin. OnPaint chooses its
    // fonts by these sizes.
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
    // With a loader set, its result is returned as it is, even an empty image; the resources
    // aren't tried after it.
    if (Loader())
        return Loader()(nBitmapID);
    return VellBitmapResource(nBitmapID);
}

namespace {

QImage ReadBitmapResource(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// Decoded key bitmaps by id, each read from its resource once per process (a keyboard is
// drawn again whenever a key of it is pressed or let go).
struct BitmapCache {
    std::mutex mutex;
    std::unordered_map<int, QImage> images;
    std::shared_future<void> readAhead; // every resource, read on a thread of its own

    void Keep(int id, const QImage& image)
    {
        std::lock_guard lock(mutex);
        // An id already present keeps its first image, so two threads that read the same picture
        // do no harm to each other.
        images.emplace(id, image);
    }
    bool Find(int id, QImage& image)
    {
        // The future is copied under the lock but waited for without it: the reading thread needs
        // the same mutex in Keep, and waiting while holding it would deadlock.
        std::shared_future<void> ahead;
        {
            std::lock_guard lock(mutex);
            ahead = readAhead;
        }
        // A reading ahead that has begun is waited for rather than done twice.
        if (ahead.valid())
            ahead.wait();
        std::lock_guard lock(mutex);
        auto it = images.find(id);
        if (it == images.end())
            return false;
        image = it->second;
        return true;
    }
};

BitmapCache& Cache()
{
    static BitmapCache cache;
    return cache;
}

} // namespace

QImage VellBitmapResource(int nBitmapID)
{
    QImage image;
    if (Cache().Find(nBitmapID, image))
        return image;
    image = ReadBitmapResource(QStringLiteral(":/bitmaps/%1.png").arg(nBitmapID));
    // A failed read is kept as an empty image, so a missing resource is looked for once and not at
    // each paint.
    Cache().Keep(nBitmapID, image);
    return image;
}

void VellReadBitmapsAhead()
{
    BitmapCache& cache = Cache();
    // Held until readAhead is assigned, so that two callers can't start two readings. The new
    // thread must use Keep and not Find, which would wait for the thread itself.
    std::lock_guard lock(cache.mutex);
    if (cache.readAhead.valid())
        return;
    cache.readAhead = std::async(std::launch::async, [&cache] {
        QDirIterator it(QStringLiteral(":/bitmaps"), {QStringLiteral("*.png")}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            bool ok = false;
            // The file name is the id: 12.png is kept under 12, and a name that isn't a number is
            // passed over.
            const int id = it.fileInfo().completeBaseName().toInt(&ok);
            if (ok)
                cache.Keep(id, ReadBitmapResource(path));
        }
    }).share();
}
