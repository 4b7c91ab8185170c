#include "report/ResultReport.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>

namespace {

// Line labels; the padding is ideographic space (U+3000) so that the equals
// signs line up in a fixed-pitch Japanese font.
constexpr char kTitle[] = "<<比較結果>>";
constexpr char kWidth[] = "横ピクセル数　　 = ";
constexpr char kHeight[] = "縦ピクセル数　　 = ";
constexpr char kTotal[] = "総ピクセル数　　 = ";
constexpr char kMatched[] = "一致ピクセル数　 = ";
constexpr char kUnmatched[] = "不一致ピクセル数 = ";
constexpr char kRate[] = "一致率 = ";
constexpr char kIgnored[] = "除外ピクセル数　 = ";
constexpr char kPercent[] = "％"; // full-width, U+FF05
constexpr char kLineEnd[] = "\r\n";

// The rate, in hundredths of a percent, in the report's order of operations.
// A 64-bit total, so that the report of any width and height is computed
// without overflow; no map that can be compared has 0 pixels, and a total of
// 0 reads as 0.00 %.
int64_t hundredthsOf(int64_t matched, int64_t total)
{
    if (total == 0)
        return 0;
    // |matched| <= width * height < 2^62, so 100 times it needs more than 64
    // bits once a map claims more than 2^56 pixels (a file that holds only its
    // headers may); the product is exact in 128 bits, and rounded once to a
    // double as a 64-bit product would be.
    const __int128 percentTimesTotal = static_cast<__int128>(matched) * 100;
    const double q = static_cast<double>(percentTimesTotal) / static_cast<double>(total);
    const double s = q * 100.0;
    // Cut toward zero. |s| is at most 10^4 for any counts of a real map, so
    // the cut value is held exactly.
    return static_cast<int64_t>(std::trunc(s));
}

double rateOf(int64_t matched, int64_t total)
{
    return static_cast<double>(hundredthsOf(matched, total)) / 100.0;
}

// printf's formatting with the "C" locale, whatever locale the program has
// set: the report's decimal point is always a full stop.
class CLocaleScope {
public:
    CLocaleScope()
    {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (cLocale != static_cast<locale_t>(nullptr))
            m_previous = uselocale(cLocale);
    }
    ~CLocaleScope()
    {
        if (m_previous != static_cast<locale_t>(nullptr))
            uselocale(m_previous);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous = static_cast<locale_t>(nullptr);
};

std::string formatInteger(int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}

std::string formatRate(double rate)
{
    const CLocaleScope cLocale;
    char text[400]; // room for any double in %6.2f
    std::snprintf(text, sizeof text, "%6.2f", rate);
    return text;
}

} // namespace

double MatchRate(int64_t matched, int64_t total)
{
    return rateOf(matched, total);
}

int64_t MatchRateHundredths(int64_t matched, int64_t total)
{
    return hundredthsOf(matched, total);
}

namespace {

std::string buildReport(int32_t width, int32_t height, int64_t total, int64_t matched)
{
    std::string text;
    text.append(kTitle).append(kLineEnd);
    text.append(kWidth).append(formatInteger(width)).append(kLineEnd);
    text.append(kHeight).append(formatInteger(height)).append(kLineEnd);
    text.append(kTotal).append(formatInteger(total)).append(kLineEnd);
    text.append(kMatched).append(formatInteger(matched)).append(kLineEnd);
    text.append(kUnmatched).append(formatInteger(total - matched)).append(kLineEnd);
    text.append(kRate).append(formatRate(rateOf(matched, total))).append(kPercent).append(kLineEnd);
    return text;
}

} // namespace

std::string BuildResultReport(int32_t width, int32_t height, int64_t matched)
{
    return buildReport(width, height, int64_t{width} * height, matched);
}

std::string BuildResultReportIgnoring(int32_t width, int32_t height, int64_t matched, int64_t ignored)
{
    return buildReport(width, height, int64_t{width} * height - ignored, matched)
        .append(kIgnored)
        .append(formatInteger(ignored))
        .append(kLineEnd);
}
