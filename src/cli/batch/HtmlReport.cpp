/*
 * Turns the finished entries into one HTML page held in a string. BuildHtmlReport counts the
 * statuses, has row() make one table row per entry in the order given, and fills the embedded page
 * template with the results. Each row carries its facts twice, as visible cells and as data
 * attributes on the <tr>, and an entry's status decides which figures, messages and attributes it
 * gets. The code opens no picture: links and thumbnails are built from the names and sizes in
 * EntryResult, so they have to match what was put in the entry's picture folder.
 */
#include "batch/HtmlReport.h"

#include <cctype>

#include "PairComparison.h"
#include "ReportAssets.h"
#include "Utf8Text.h"
#include "batch/ApproveCommand.h"
#include "batch/LonePicture.h"
#include "batch/PageTemplate.h"
#include "batch/ReportPictures.h"
#include "batch/StatusCounts.h"
#include "batch/Thumbnail.h"

namespace {

// Reduces the extension to one of three fixed strings, so nothing else of the original path
// reaches the result: "a/B.PNG" gives ".png", while "x.jpeg", a name with no dot and "a.b/c"
// (where the last dot is in a folder name) all give ".img".
std::string lowerExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    // Through unsigned char, because std::tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".png" || extension == ".bmp" ? extension : ".img";
}

// Starts with a space so that calls can be chained directly after a tag name or another attribute.
// The value goes in as it stands: text that may hold quotes or markup characters has to pass
// through MarkupText first, as the approve command does.
std::string attribute(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + value + "\"";
}

std::string sizeText(int32_t width, int32_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// One thumbnail and its caption. `flip`: the full-size and small pictures
// the first one flips to in place.
struct Figure {
    const char* which;
    std::string full;
    const char* small;
    // Left at its default when the figure does not flip; flipSmall alone decides that, so the two
    // are set together.
    std::string flipFull = {};
    const char* flipSmall = nullptr;
};

// Builds a link to the full-size picture around its thumbnail. When the figure flips, both the
// link and the image get a data-other attribute naming their counterpart, so that the two can be
// swapped together.
std::string figure(const std::string& folder, const Figure& f, const ThumbnailLayout& layout)
{
    const bool flips = f.flipSmall != nullptr;
    std::string html = "<figure><a href=\"";
    html += folder + "/" + f.full + "\"";
    if (flips)
        html += attribute("data-other", folder + "/" + f.flipFull);
    html += "><img src=\"" + folder + "/" + f.small + "\"";
    if (flips)
        html += attribute("data-other", folder + "/" + f.flipSmall);
    // The size is written out so that the browser can reserve the space before a lazily loaded
    // thumbnail arrives.
    html += attribute("width", std::to_string(layout.keptWidth));
    html += attribute("height", std::to_string(layout.keptHeight));
    html += " loading=\"lazy\"";
    html += attribute("alt", f.which);
    html += ">";
    if (layout.crop)
        html += "<span class=\"crop\" title=\"Part of the picture: select it for the whole\">crop</span>";
    html += "</a><figcaption><span class=\"which\">";
    html += f.which;
    html += "</span>";
    if (flips)
        html += "<button type=\"button\" class=\"flip\" title=\"Show the other image in this place\" hidden>flip</button>";
    html += "</figcaption></figure>";
    return html;
}

std::string message(const std::string& text)
{
    return "<div class=\"message\">" + MarkupText(text) + "</div>";
}

std::string pairFigures(const EntryResult& e)
{
    // One layout, taken from the shared area, serves all four figures, so they have the same size
    // even when the two images do not.
    const ThumbnailLayout layout = ThumbnailLayoutOf(e.mapWidth, e.mapHeight);
    const std::string first = FullSizeName("first", e.first.path), second = FullSizeName("second", e.second.path);
    std::string html = "<div class=\"set\">";
    // Only this figure names a counterpart, so the flip button appears once in the set.
    html += figure(e.pictures, {"first", first, kFirstThumbnail, second, kSecondThumbnail}, layout);
    html += figure(e.pictures, {"second", second, kSecondThumbnail}, layout);
    html += figure(e.pictures, {"map", kMapPicture, kMapThumbnail}, layout);
    html += figure(e.pictures, {"masked", kMaskedPicture, kMaskedThumbnail}, layout);
    return html + "</div>";
}

std::string loneFigure(const EntryResult& e)
{
    // A missing entry exists only in the expected tree, which is the first side; the other status
    // that gets here is New, with only the second side filled in.
    const bool first = e.status == EntryStatus::Missing;
    const ImageFacts& image = first ? e.first : e.second;
    const char* which = first ? "first" : "second";
    const ThumbnailLayout layout = ThumbnailLayoutOf(image.width, image.height);
    return "<div class=\"set\">" +
           figure(e.pictures, {which, FullSizeName(which, image.path), ThumbnailName(which)}, layout) + "</div>";
}

std::string sizesDifferText(const EntryResult& e)
{
    return SizesDifferText(e.first.width, e.first.height, e.second.width, e.second.height);
}

// Chooses the cell's content in order: an error shows only its message; a matched entry, or one
// without pictures, shows its message if it has one; whatever is left is Differ, Missing or New
// with pictures and gets figures. A size difference is put in front in the last two cases.
std::string picturesCell(const EntryResult& e)
{
    if (e.status == EntryStatus::Error)
        return message(e.message);
    // Both sizes, for a pair whose pictures show only the area they share.
    std::string html = e.sizesDiffer() ? message(sizesDifferText(e)) : std::string();
    if (e.status == EntryStatus::Matched || e.pictures.empty())
        return html + (e.message.empty() ? std::string() : message(e.message));
    return html + (e.status == EntryStatus::Differ ? pairFigures(e) : loneFigure(e));
}

// The path's parts, each "folder/" and the name kept whole: a long path
// breaks only after a '/'.
std::string pathCell(const std::string& path)
{
    std::string html = "<td class=\"path\">";
    for (std::size_t at = 0; at < path.size();) {
        // With no '/' left, find returns npos and the minimum picks the last character, so the
        // rest is taken whole. "a/b.png" gives "a/" and then "b.png". An empty path never enters
        // the loop, so size() - 1 cannot wrap.
        const std::size_t end = std::min(path.find('/', at), path.size() - 1) + 1;
        html += "<span>" + MarkupText(path.substr(at, end - at)) + "</span>";
        at = end;
    }
    return html + "</td>";
}

// What the viewer needs of an entry with pictures, as data attributes.
std::string viewerData(const EntryResult& e, const ReportHeading& heading)
{
    // Has to accept the same entries as the View button's condition in row(), or a button would
    // stand on a row without data.
    if (e.pictures.empty() || (e.status != EntryStatus::Differ && e.status != EntryStatus::Missing &&
                               e.status != EntryStatus::New))
        return {};
    std::string data = attribute("data-pictures", e.pictures);
    // An absent side has an empty path, so a missing entry gets only the first set of attributes
    // and a new one only the second.
    if (!e.first.path.empty())
        data += attribute("data-first", FullSizeName("first", e.first.path)) +
                attribute("data-first-size", sizeText(e.first.width, e.first.height));
    if (!e.second.path.empty())
        data += attribute("data-second", FullSizeName("second", e.second.path)) +
                attribute("data-second-size", sizeText(e.second.width, e.second.height));
    if (e.status == EntryStatus::Differ) {
        data += attribute("data-map", kMapPicture) + attribute("data-map-size", sizeText(e.mapWidth, e.mapHeight)) +
                attribute("data-total", std::to_string(e.total));
        if (e.sizesDiffer())
            data += attribute("data-sizes-differ", MarkupText(sizesDifferText(e)));
        // Regions are joined as x,y,width,height with ';' between them, in the order of the
        // entry's list: an 8x8 region at 0,0 and a 4x2 one at 16,0 give "0,0,8,8;16,0,4,2".
        std::string regions;
        for (const Region& r : e.regions) {
            if (!regions.empty())
                regions += ';';
            regions += std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
                       std::to_string(r.height);
        }
        data += attribute("data-regions", regions);
    }
    // The command needs the report's path and both root folders, so it is left out if any of them
    // is unknown.
    if (!heading.reportPath.empty() && !heading.folders.expected.empty() && !heading.folders.actual.empty())
        data += attribute("data-approve", MarkupText(ApproveCommand(heading.reportPath, heading.folders, e.path,
                                                                     e.status == EntryStatus::Missing)));
    return data;
}

std::string row(const EntryResult& e, std::size_t order, const ReportHeading& heading)
{
    const char* status = StatusName(e.status);
    // data-order keeps the entry's index in the original list, so that order can be restored after
    // sorting. The unmatched count and the rate stay empty for an entry that was not compared,
    // which keeps it distinct from a real 0; the visible cells show a dash instead.
    std::string html = "<tr class=\"" + std::string(status) + "\" data-order=\"" + std::to_string(order) +
                       "\" data-status=\"" + status + "\" data-unmatched=\"" +
                       (e.compared() ? std::to_string(e.unmatched) : "") + "\" data-rate=\"" +
                       (e.compared() ? e.matchRate : "") + "\"" + viewerData(e, heading) + ">";
    html += pathCell(e.path);
    html += "<td class=\"status\"><span>" + std::string(status) + "</span>";
    if (!e.pictures.empty() && e.status != EntryStatus::Matched && e.status != EntryStatus::Error)
        html += "<button type=\"button\" class=\"view\" hidden>View</button>";
    html += "</td>";
    html += "<td class=\"number\">" + (e.compared() ? std::to_string(e.unmatched) : "&#8212;") + "</td>";
    html += "<td class=\"number\">" + (e.compared() ? MarkupText(e.matchRate) + "&#160;%" : "&#8212;") + "</td>";
    html += "<td class=\"pictures\">" + picturesCell(e) + "</td></tr>\n";
    return html;
}

} // namespace

// The figures' links and the viewer's attributes both take their names from here, so they point to
// the same file: "first" with "icons/A.BMP" gives "first.bmp".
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
    // A negative count leaves the item out, while 0 is still shown.
    if (heading.skipped >= 0)
        countItems += "<li><b>" + std::to_string(heading.skipped) + "</b> other files skipped</li>";
    std::string rows;
    for (std::size_t i = 0; i < entries.size(); ++i)
        rows += row(entries[i], i, heading);
    // Origin and settings are plain text and are escaped here. The counts and rows are already
    // markup, with their text escaped as they were built; escaping them again would show the tags
    // as text.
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
