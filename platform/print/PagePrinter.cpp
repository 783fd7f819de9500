// The factory of the printing component.
#include "PagePrinter.h"

#include "PdfPagePrinter.h"

namespace platform {

namespace {
std::function<std::unique_ptr<PagePrinter>()>& Factory()
{
    // Built empty on the first call, whichever function makes it, so a factory can be set before
    // the first printer is made. Empty selects the PDF printer below.
    static std::function<std::unique_ptr<PagePrinter>()> factory;
    return factory;
}
} // namespace

std::unique_ptr<PagePrinter> CreatePagePrinter()
{
    if (Factory())
        return Factory()();
    return std::make_unique<PdfPagePrinter>();
}

void SetPagePrinterFactory(std::function<std::unique_ptr<PagePrinter>()> factory) { Factory() = std::move(factory); }

} // namespace platform
