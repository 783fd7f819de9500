// The printing component's page printer: QPainter on a PDF writer in memory; the file is
// written whole at the end of the document (WriteWholeFile: beside the target, then renamed
// over it, a link there replaced), so a job that fails leaves an earlier file of the same
// name as it was.
#include "PdfPagePrinter.h"

#include "DeviceFiles.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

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
    QFont font = CurrentFont();
    QFontMetricsF metrics(font, m_writer.get());
    if (!text.IsEmpty()) {
        // Pages asked for before this text start now; a page end after the last text of the
        // job leaves no empty page behind.
        for (; m_pendingPages > 0; --m_pendingPages)
            m_writer->newPage();
        // A line that would run off the page starts the next page at its top; the caller's
        // positions go on from there (the rest of the line, set back to its Y, follows it).
        if (m_y - m_pageTop > 0 && m_y - m_pageTop + metrics.height() > m_painter->viewport().height()) {
            m_writer->newPage();
            m_pageTop = m_y;
        }
        m_painter->setFont(font);
        m_painter->drawText(QPointF(m_x, m_y - m_pageTop + metrics.ascent()), QString::fromStdWString(text.str()));
    }
    // An empty text (a line feed) only moves down one line: it starts no page.
    m_y += float(metrics.lineSpacing());
}

void PdfPagePrinter::NewPage()
{
    ++m_pendingPages;
    m_x = 0;
    m_y = 0;
    m_pageTop = 0;
}

bool PdfPagePrinter::EndDoc()
{
    if (m_ended)
        return false;
    m_ended = true;
    Begin();
    bool ok = m_painter->end();
    m_buffer.close();
    if (!ok || m_path.IsEmpty())
        return false;
    const QByteArray& pdf = m_buffer.data();
    return WriteWholeFile(m_path, std::string(pdf.constData(), size_t(pdf.size())));
}

} // namespace platform
