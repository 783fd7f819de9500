#pragma once
// The page printer that draws into a PDF file (A4, positions in thousandths of an inch).
#include "PagePrinter.h"

#include <QBuffer>
#include <QFont>
#include <memory>

class QPdfWriter;
class QPainter;

namespace platform {

class PdfPagePrinter : public PagePrinter {
public:
    PdfPagePrinter();
    ~PdfPagePrinter() override;

    int Setup(int mode) override;
    int SelectPrinter(int model, int port) override;
    void SetOutputFile(const CString& devicePath) override { m_path = devicePath; }

    void PrintText(const CString& text) override;
    void NewPage() override;
    bool EndDoc() override;

    void SetBold(bool on) override { m_bold = on; }
    void SetUnderline(bool on) override { m_underline = on; }
    void SetFontName(const CString& name) override { m_fontName = name; }
    int FontSize() const override { return m_fontSize; }
    void SetFontSize(int points) override { m_fontSize = points > 0 ? points : m_fontSize; }
    float X() const override { return m_x; }
    void SetX(float x) override { m_x = x; }
    float Y() const override { return m_y; }
    void SetY(float y) override { m_y = y; }

    int Model() const { return m_model; }
    int Port() const { return m_port; }

private:
    void Begin();
    QFont CurrentFont() const;

    CString m_path;
    CString m_fontName = L"Courier New";
    int m_fontSize = 10;
    bool m_bold = false;
    bool m_underline = false;
    float m_x = 0;
    float m_y = 0;
    int m_model = -1;
    int m_port = -1;
    bool m_ended = false;
    int m_pendingPages = 0;
    float m_pageTop = 0; // the Y at which the page began that a full page moved on to
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
};

} // namespace platform
