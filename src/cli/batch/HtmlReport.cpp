#include "batch/HtmlReport.h"

#include <cctype>

#include "PairComparison.h"
#include "ReportAssets.h"
#include "Utf8Text.h"
#include "batch/PageTemplate.h"
#include "batch/ReportPictures.h"
#include "batch/StatusCounts.h"
#include "batch/Thumbnail.h"

namespace {

std::string lowerExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".png" || extension == ".bmp" ? extension : ".img";
}

std::string figure(const std::string& folder, const char* which, const std::string& full, const char* small,
                   int32_t width, int32_t height, const std::string& flipFull = {}, const char* flipSmall = nullptr)
{
    const std::string size = " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
    std::string html = "<figure><a href=\"" + folder + "/" + full + "\"";
    if (flipSmall != nullptr)
        html += " data-other=\"" + folder + "/" + flipFull + "\"";
    html += "><img src=\"" + folder + "/" + small + "\"";
    if (flipSmall != nullptr)
        html += " data-other=\"" + folder + "/" + flipSmall + "\"";
    html += size + " loading=\"lazy\" alt=\"" + which + "\"></a><figcaption><span class=\"which\">" + which + "</span>";
    if (flipSmall != nullptr)
        html += "<button type=\"button\" class=\"flip\" title=\"Show the other image in this place\">flip</button>";
    return html + "</figcaption></figure>";
}

std::string messageDiv(const std::string& text)
{
    return "<div class=\"message\">" + MarkupText(text) + "</div>";
}

std::string picturesCell(const EntryResult& e)
{
    if (e.status == EntryStatus::Error)
        return messageDiv(e.message);
    // Both sizes, for a pair whose pictures show only the area they share.
    const std::string sizes =
        e.sizesDiffer() ? messageDiv(SizesDifferText(e.firstWidth, e.firstHeight, e.secondWidth, e.secondHeight))
                        : std::string();
    if (e.status != EntryStatus::Differ)
        return sizes;
    if (e.pictures.empty())
        return sizes + (e.message.empty() ? std::string() : messageDiv(e.message));
    const ThumbnailSize t = ThumbnailSizeOf(e.mapWidth, e.mapHeight);
    const std::string first = FullSizeName("first", e.firstPath), second = FullSizeName("second", e.secondPath);
    std::string html = sizes + "<div class=\"set\">";
    html += figure(e.pictures, "first", first, kFirstThumbnail, t.width, t.height, second, kSecondThumbnail);
    html += figure(e.pictures, "second", second, kSecondThumbnail, t.width, t.height);
    html += figure(e.pictures, "map", kMapPicture, kMapThumbnail, t.width, t.height);
    html += figure(e.pictures, "masked", kMaskedPicture, kMaskedThumbnail, t.width, t.height);
    return html + "</div>";
}

std::string row(const EntryResult& e, std::size_t order)
{
    const char* status = StatusName(e.status);
    std::string html = "<tr class=\"" + std::string(status) + "\" data-order=\"" + std::to_string(order) +
                       "\" data-status=\"" + status + "\" data-unmatched=\"" +
                       (e.compared() ? std::to_string(e.unmatched) : "") + "\" data-rate=\"" +
                       (e.compared() ? e.matchRate : "") + "\">";
    html += "<td class=\"path\">" + MarkupText(e.path) + "</td>";
    html += "<td class=\"status\"><span>" + std::string(status) + "</span></td>";
    html += "<td class=\"number\">" + (e.compared() ? std::to_string(e.unmatched) : "&#8212;") + "</td>";
    html += "<td class=\"number\">" + (e.compared() ? MarkupText(e.matchRate) + "&#160;%" : "&#8212;") + "</td>";
    html += "<td class=\"pictures\">" + picturesCell(e) + "</td></tr>\n";
    return html;
}

} // namespace

std::string FullSizeName(const std::string& which, const std::string& originalPath)
{
    return which + lowerExtension(originalPath);
}

std::string BuildHtmlReport(const std::vector<EntryResult>& entries, const ReportHeading& heading,
                            const std::string& nonce)
{
    const StatusCounts counts(entries);
    std::string countItems = "<li><b>" + std::to_string(counts.entries()) + "</b> entries</li>";
    for (const EntryStatus status : kEveryStatus)
        countItems += "<li class=\"" + std::string(StatusName(status)) + "\"><b>" + std::to_string(counts.of(status)) +
                      "</b> " + (status == EntryStatus::Error ? ErrorsNoun(counts.of(status)) : StatusName(status)) +
                      "</li>";
    if (heading.skipped >= 0)
        countItems += "<li><b>" + std::to_string(heading.skipped) + "</b> other files skipped</li>";
    std::string rows;
    for (std::size_t i = 0; i < entries.size(); ++i)
        rows += row(entries[i], i);
    return FillPage(embedded::kReportPage, {{"nonce", nonce},
                                            {"failing", std::to_string(counts.failing())},
                                            {"entries", std::to_string(counts.entries())},
                                            {"style", embedded::kReportStyle},
                                            {"script", embedded::kReportScript},
                                            {"origin", MarkupText(heading.origin)},
                                            {"settings", MarkupText(heading.settings)},
                                            {"counts", countItems},
                                            {"rows", rows}});
}
