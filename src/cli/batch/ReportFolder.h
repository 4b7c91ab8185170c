#pragma once
// The folder of the HTML report, built under a temporary name beside its
// destination, ".DIR.ortlan-report-XXXXXX", and put in place only when
// complete. A folder already at the destination is replaced only when it is
// empty or an earlier report (it holds the marker file this writes); anything
// else is left alone and the report refused, so that --report can never
// remove a folder of the user's.
//
// The temporary folder is removed when the run fails or is interrupted
// (TemporaryPaths). A run killed outright leaves it behind; the next report
// to the same destination removes such folders: named as ours for that
// destination, holding the marker, older than the run, and whose run is gone
// (each run holds a lock on its folder's marker while it lives).

#include <chrono>
#include <cstdint>
#include <string>

inline constexpr char kReportMarker[] = ".ortlan-report";
// Between ".DIR" and the six characters that make a temporary folder's name
// its own.
inline constexpr char kTemporaryReportInfix[] = ".ortlan-report-";

class ReportFolder {
public:
    // `runStart`: when the run began; only folders older than it can be
    // left over from an earlier one.
    ReportFolder(std::string destination, std::chrono::system_clock::time_point runStart);
    ~ReportFolder(); // removes the temporary folder unless it was put in place
    ReportFolder(const ReportFolder&) = delete;
    ReportFolder& operator=(const ReportFolder&) = delete;

    // Empty, or why the report cannot be written.
    const std::string& error() const { return m_error; }
    // Where the files go until commit().
    const std::string& path() const { return m_path; }

    // Makes the folder "pairs/NAME" for one entry's pictures: its path
    // relative to the report, or empty when it could not be made.
    std::string pairFolder(const std::string& name) const;
    // Removes such a folder again, with whatever it holds.
    void dropPairFolder(const std::string& relative) const;

    // Writes `text` as the file `name` in the folder: empty, or what failed.
    std::string writeFile(const std::string& name, const std::string& text) const;

    // Puts the folder in place: empty, or what failed.
    std::string commit();

private:
    std::string writeMarker();
    std::string putInPlace();

    std::string m_destination;
    std::string m_path;
    std::string m_error;
    int m_marker = -1; // the marker, locked while the run lives
    bool m_committed = false;
};

// Whether `folder` may be replaced by a report: it does not exist, is empty,
// or holds an earlier report. Empty, or why not.
std::string ReplaceableAsReport(const std::string& folder);

// Copies the file `from` to `to` (a new file): empty, or what failed.
std::string CopyFile(const std::string& from, const std::string& to);

// Copies the regular files directly in the folder `from` into the folder
// `to`; false when one could not be copied.
bool CopyFolderFiles(const std::string& from, const std::string& to);
