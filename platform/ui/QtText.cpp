/*
 * Converts between wide strings, one code point to each wchar_t, and Qt's UTF-16; byte escapes
 * pass unchanged both ways, while other lone surrogates become the replacement character.
 */
#include "WndInternal.h"

#include "Utf8.h"

namespace platform::ui {

QString ToQt(std::wstring_view text)
{
    QString out;
    out.reserve(qsizetype(text.size()));
    for (wchar_t c : text) {
        const char32_t cp = char32_t(c);
        // Tested before the surrogate range, whose branch would replace an escape that lies in it.
        if (IsByteEscape(cp)) {
            out += QChar(char16_t(cp)); // alone, as it is
        } else if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            out += QChar(QChar::ReplacementCharacter);
        } else if (cp >= 0x10000) {
            out += QChar(QChar::highSurrogate(cp));
            out += QChar(QChar::lowSurrogate(cp));
        } else {
            out += QChar(char16_t(cp));
        }
    }
    return out;
}

std::wstring FromQt(const QString& text)
{
    std::wstring out;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A pair is joined before lone halves are judged: D83D DE00 becomes 1F600, and the extra
        // step skips the second half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += wchar_t(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else if (c.isSurrogate() && !IsByteEscape(c.unicode())) {
            out += wchar_t(QChar::ReplacementCharacter);
        } else {
            out += wchar_t(c.unicode());
        }
    }
    return out;
}

} // namespace platform::ui
