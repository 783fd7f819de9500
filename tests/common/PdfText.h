#pragma once
// A PDF read back as text with pdftotext (poppler-utils), laid out as on its pages.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The text of the PDF at a Linux path; "<pdftotext failed>" when it could not be read.
inline std::string PdfText(const std::string& pdf)
{
    const std::string txt = pdf + ".txt";
    if (std::system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()) != 0)
        return "<pdftotext failed>";
    std::ifstream in(txt, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::filesystem::remove(txt);
    return s.str();
}

// The lines of each page that hold text, each from its first character that is no blank.
inline std::vector<std::vector<std::string>> PdfPages(const std::string& pdf)
{
    const std::string text = PdfText(pdf);
    std::vector<std::vector<std::string>> pages;
    size_t at = 0, ff;
    while ((ff = text.find('\f', at)) != std::string::npos) {
        std::istringstream page(text.substr(at, ff - at));
        pages.emplace_back();
        for (std::string line; std::getline(page, line);)
            if (const size_t first = line.find_first_not_of(' '); first != std::string::npos)
                pages.back().push_back(line.substr(first));
        at = ff + 1;
    }
    return pages;
}
