#pragma once
// The printing component: a page printer that the printer engine drives with the
// component's calls (select printer, text at a position, bold, underline, font, X/Y,
// new page, end of document). Ours draws every page with QPainter into a PDF file of the
// device folder, one file a job, whatever printer model and port are selected.
//
// Positions are in thousandths of an inch from the page's printable corner; a text is
// drawn with its top at Y and then moves Y down one line of the current font (as the
// component's own text call does), so a caller that wants to stay on the line sets Y back.
// Pages fill line after line: an empty text (a line feed) only moves Y down, a text that
// would run past the page's foot starts the next page (positions go on from there), and a
// new page begins only with the text that follows it, so no document ends with an empty page.
#include "CString.h"

#include <functional>
#include <memory>

namespace platform {

class PagePrinter {
public:
    static constexpr int kVersion = 2711;

    virtual ~PagePrinter() = default;

    virtual int Version() const { return kVersion; }
    // The call made once after creation (mode 2); 0 when accepted.
    virtual int Setup(int mode) = 0;
    // Selects the printer model and port (indexes of the model and port tables); 0 on success.
    virtual int SelectPrinter(int model, int port) = 0;
    // Where the job goes: a device path ("\Name.pdf"). Set before the first text.
    virtual void SetOutputFile(const CString& devicePath) = 0;

    virtual void PrintText(const CString& text) = 0;
    virtual void NewPage() = 0;
    // Ends the document and writes the file; false when it could not be written (a job
    // that printed nothing writes one empty page).
    virtual bool EndDoc() = 0;

    virtual void SetBold(bool on) = 0;
    virtual void SetUnderline(bool on) = 0;
    virtual void SetFontName(const CString& name) = 0;
    virtual int FontSize() const = 0;
    virtual void SetFontSize(int points) = 0;
    virtual float X() const = 0;
    virtual void SetX(float x) = 0;
    virtual float Y() const = 0;
    virtual void SetY(float y) = 0;
};

// Creates the component (our PDF page printer unless a test replaced the factory);
// nullptr when it cannot be created.
std::unique_ptr<PagePrinter> CreatePagePrinter();
// Replaces the factory; an empty function restores ours.
void SetPagePrinterFactory(std::function<std::unique_ptr<PagePrinter>()> factory);

} // namespace platform
