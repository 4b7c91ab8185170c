/*
 * Checks the text report of a comparison and the match rate printed in it, working from pixel
 * counts alone. Whole reports are compared as strings, which fixes the labels, their padding, the
 * CRLF line ends and the order of the lines. The rate's arithmetic is tested through MatchRate and
 * MatchRateHundredths directly, while rateLine takes the last line out of a built report where
 * only the number's format matters. The locale test changes process-wide state and has to put it
 * back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "report/ResultReport.h"

namespace {

// The last line of a report: the rate.
std::string rateLine(const std::string& report)
{
    // The report ends in CRLF, so end stops just before that pair. Searching back from end - 1
    // cannot find it again and lands on the CRLF before the last line, which the + 2 skips. This
    // needs a report of at least two lines; one from BuildResultReportIgnoring would yield its
    // line of left-out pixels, as that comes after the rate.
    const std::size_t end = report.size() - 2;
    const std::size_t start = report.rfind("\r\n", end - 1) + 2;
    return report.substr(start, end - start);
}

TEST(ResultReportTest, SevenLinesCharacterForCharacter)
{
    // Label padding is ideographic space U+3000; the percent sign is U+FF05.
    const std::string expected = "<<比較結果>>\r\n"
                                 "横ピクセル数\u3000\u3000 = 640\r\n"
                                 "縦ピクセル数\u3000\u3000 = 480\r\n"
                                 "総ピクセル数\u3000\u3000 = 307200\r\n"
                                 "一致ピクセル数\u3000 = 300000\r\n"
                                 "不一致ピクセル数 = 7200\r\n"
                                 "一致率 =  97.65\uFF05\r\n";
    // 640 * 480 = 307200 pixels, of which 307200 - 300000 = 7200 are unmatched; the rate of
    // 97.656.. is cut to 97.65.
    EXPECT_EQ(BuildResultReport(640, 480, 300000), expected);
}

TEST(ResultReportTest, RateIsCutToHundredthsInTheFixedOrder)
{
    const struct {
        int64_t matched;
        int64_t total;
        double rate;
    } cases[] = {
        {29, 10000, 0.28},  // q is rounded before * 100: one hundredth low
        {1, 7, 14.28},      // cut, not rounded to 14.29
        {2, 3, 66.66},
        {300000, 307200, 97.65},
        {25000000, 25000000, 100.0}, // matched * 100 needs more than 32 bits
        {0, 12, 0.0},
        {12, 12, 100.0},
        {0, 0, 0.0}, // no pixels: reads as 0 %
        // The largest map a BMP can claim, 715827882 x 2147483647 pixels:
        // matched * 100 needs more than 64 bits.
        {1537228670661645654, 1537228670661645654, 100.0},
        {768614335330822827, 1537228670661645654, 50.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.matched << " of " << c.total);
        // Compared exactly, without a tolerance: the result has to be the same double as the
        // literal, so another order of operations can fail here. In the check after it, llround
        // takes up the binary error of rate * 100, which a plain cut could turn into a lost
        // hundredth.
        EXPECT_EQ(MatchRate(c.matched, c.total), c.rate);
        // The pass limits compare whole hundredths: the same cut value.
        EXPECT_EQ(MatchRateHundredths(c.matched, c.total), std::llround(c.rate * 100));
    }
}

TEST(ResultReportTest, RateLineIsPrintfSixPointTwo)
{
    // 100.00 fills the six characters, 66.66 gets one space in front and 0.00 two, besides the
    // fixed space after the equals sign. In the last case matched * 100 is 2500000000, more than a
    // signed 32-bit integer holds.
    const struct {
        int32_t width;
        int32_t height;
        int32_t matched;
        const char* line;
    } cases[] = {
        {4, 3, 12, "一致率 = 100.00\uFF05"},
        {4, 3, 0, "一致率 =   0.00\uFF05"},
        {3, 1, 2, "一致率 =  66.66\uFF05"},
        {100, 100, 29, "一致率 =   0.28\uFF05"},
        {5000, 5000, 25000000, "一致率 = 100.00\uFF05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(rateLine(BuildResultReport(c.width, c.height, c.matched)), c.line);
    }
}

TEST(ResultReportTest, EmptyMapReportsZeroPixelsAndZeroPercent)
{
    // The width of 7 is printed as given although there are no pixels, and the rate is 0.00
    // instead of a division by zero.
    EXPECT_EQ(BuildResultReport(7, 0, 0), "<<比較結果>>\r\n"
                                          "横ピクセル数\u3000\u3000 = 7\r\n"
                                          "縦ピクセル数\u3000\u3000 = 0\r\n"
                                          "総ピクセル数\u3000\u3000 = 0\r\n"
                                          "一致ピクセル数\u3000 = 0\r\n"
                                          "不一致ピクセル数 = 0\r\n"
                                          "一致率 =   0.00\uFF05\r\n");
}

TEST(ResultReportTest, IgnoredPixelsLeaveTheTotalAndGetAnEighthLine)
{
    // 640 x 480 with 7200 pixels left out: the total, the unmatched count and
    // the rate are of the 300000 compared; the equals signs still line up.
    EXPECT_EQ(BuildResultReportIgnoring(640, 480, 299000, 7200), "<<比較結果>>\r\n"
                                                                  "横ピクセル数\u3000\u3000 = 640\r\n"
                                                                  "縦ピクセル数\u3000\u3000 = 480\r\n"
                                                                  "総ピクセル数\u3000\u3000 = 300000\r\n"
                                                                  "一致ピクセル数\u3000 = 299000\r\n"
                                                                  "不一致ピクセル数 = 1000\r\n"
                                                                  "一致率 =  99.66\uFF05\r\n"
                                                                  "除外ピクセル数\u3000 = 7200\r\n");
    // With every pixel left out, 3 * 2 - 6 = 0 remain to compare, so the rate is 0.00 as for an
    // empty map, while the size lines keep the full 3 x 2.
    EXPECT_EQ(BuildResultReportIgnoring(3, 2, 0, 6), "<<比較結果>>\r\n"
                                                     "横ピクセル数\u3000\u3000 = 3\r\n"
                                                     "縦ピクセル数\u3000\u3000 = 2\r\n"
                                                     "総ピクセル数\u3000\u3000 = 0\r\n"
                                                     "一致ピクセル数\u3000 = 0\r\n"
                                                     "不一致ピクセル数 = 0\r\n"
                                                     "一致率 =   0.00\uFF05\r\n"
                                                     "除外ピクセル数\u3000 = 6\r\n");
}

TEST(ResultReportTest, DecimalPointIsAFullStopWhateverTheLocale)
{
    const char* commaLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR", "ru_RU.UTF-8"};
    // A null name only asks for the current locale. The answer is copied because a later setlocale
    // may overwrite the string it points to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* used = nullptr;
    for (const char* name : commaLocales)
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            used = name;
            break;
        }
    // A setlocale that fails changes nothing, so there is no locale to restore on this way out.
    if (used == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    const std::string line = rateLine(BuildResultReport(640, 480, 300000));
    // Put back before the check: LC_NUMERIC holds for the whole process, and later tests would
    // otherwise run with the decimal comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(line, "一致率 =  97.65\uFF05") << used;
}

} // namespace
