// The printing component's page printer: QPainter on a PDF writer in memory; the file is
// written whole at the end of the document (beside the target, then renamed over it), so
// a job that fails leaves an earlier file of the same name as it was.
#include "PdfPagePrinter.h"

#include "DeviceFiles.h"
#include "RegularFile.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kUnitsPerInch = 1000;

QString FamilyOf(const CString& face)
{
    CString f = face;
    f.MakeLower();
    if (f.Find(L"courier") >= 0 || f.Find(L"lucida console") >= 0 || f.Find(L"mono") >= 0)
        return QStringLiteral("DejaVu Sans Mono");
    return QStringLiteral("DejaVu Sans");
}

// Writes the bytes to the Linux path through a file beside it, synced, renamed over it.
bool WriteWhole(const std::string& path, const QByteArray& bytes)
{
    std::string temp = path + ".part";
    int fd = OpenRegularFile(temp, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return false;
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    bool ok = true;
    while (ok && left > 0) {
        ssize_t n = ::write(fd, p, size_t(left));
        ok = n > 0;
        p += ok ? n : 0;
        left -= ok ? n : 0;
    }
    ok = ok && SyncFile(fd);
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0 && SyncParentFolder(path);
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace

PdfPagePrinter::PdfPagePrinter() = default;

PdfPagePrinter::~PdfPagePrinter()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

int PdfPagePrinter::Setup(int) { return 0; }

int PdfPagePrinter::SelectPrinter(int model, int port)
{
    m_model = model;
    m_port = port;
    return 0;
}

void PdfPagePrinter::Begin()
{
    if (m_painter)
        return;
    m_buffer.open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(&m_buffer);
    m_writer->setResolution(kUnitsPerInch);
    m_writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(6, 6, 6, 6),
                                        QPageLayout::Millimeter));
    m_writer->setCreator(QStringLiteral("WDL_CE"));
    m_writer->setTitle(QString::fromStdWString(m_path.str()));
    m_painter = std::make_unique<QPainter>(m_writer.get());
}

QFont PdfPagePrinter::CurrentFont() const
{
    QFont f(FamilyOf(m_fontName));
    f.setPointSizeF(m_fontSize);
    f.setBold(m_bold);
    f.setUnderline(m_underline);
    return f;
}

void PdfPagePrinter::PrintText(const CString& text)
{
    Begin();
    // Pages asked for before this text start now; a page end after the last text of the
    // job leaves no empty page behind.
    for (; m_pendingPages > 0; --m_pendingPages)
        m_writer->newPage();
    QFont font = CurrentFont();
    m_painter->setFont(font);
    QFontMetricsF metrics(font, m_writer.get());
    qreal bottom = m_painter->viewport().height();
    // A line that would run off the page starts the next page at its top.
    if (m_y > 0 && m_y + metrics.height() > bottom) {
        m_writer->newPage();
        m_y = 0;
    }
    if (!text.IsEmpty())
        m_painter->drawText(QPointF(m_x, m_y + metrics.ascent()), QString::fromStdWString(text.str()));
    m_y += float(metrics.lineSpacing());
}

void PdfPagePrinter::NewPage()
{
    ++m_pendingPages;
    m_x = 0;
    m_y = 0;
}

bool PdfPagePrinter::EndDoc()
{
    if (m_ended)
        return false;
    m_ended = true;
    Begin();
    bool ok = m_painter->end();
    m_buffer.close();
    std::string host;
    if (!ok || m_path.IsEmpty() || !MapDevicePath(m_path, host))
        return false;
    return WriteWhole(host, m_buffer.data());
}

} // namespace platform
