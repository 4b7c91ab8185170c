/*
 * Writes benchmark pictures to the temporary folder as BMP files when they are first asked for,
 * and removes them when the process ends. BenchFilePath passes each request to one static object,
 * which keeps a path per width, height and kind of file. A later request for the same three gets
 * the stored path without touching the disk.
 */
#include "BenchFiles.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <tuple>
#include <vector>

#include "BmpWriter.h"

namespace {

class Files {
public:
    ~Files()
    {
        for (const auto& [key, path] : m_paths)
            if (!path.empty())
                std::remove(path.c_str());
    }

    const std::string& pathFor(BenchPair& pair, BenchFile which)
    {
        std::string& path = m_paths[{pair.width(), pair.height(), which}];
        // An empty path means not written yet or failed. A failed write prints its error and
        // leaves the entry empty, so the next request tries again.
        if (path.empty()) {
            const std::string candidate =
                (std::filesystem::temp_directory_path() /
                 ("ortlan-bench-" + std::to_string(::getpid()) + "-" + std::to_string(pair.width()) + "x" +
                  std::to_string(pair.height()) + "-" + std::to_string(static_cast<int>(which)) + ".bmp"))
                    .string();
            const std::string error = write(candidate, which == BenchFile::Second ? pair.second() : pair.first(),
                                            which == BenchFile::Unrelated ? 0x80 : 0);
            if (error.empty())
                path = candidate;
            else
                std::cerr << error << '\n';
        }
        return path;
    }

private:
    static std::string write(const std::string& path, const ImageDesc& image, uint8_t flip)
    {
        BmpFileWriter writer(path, image.width, image.height);
        std::vector<uint8_t> line(static_cast<std::size_t>(writer.lineBytes()), 0);
        for (int64_t y = 0; y < image.height; ++y) {
            const uint8_t* row = image.row(y);
            // Flipping the top bit moves a byte by exactly 128 either way: 200 becomes 72, 72
            // becomes 200. A flip of 0 copies the row unchanged.
            for (int64_t i = 0; i < int64_t{image.width} * 3; ++i)
                line[static_cast<std::size_t>(i)] = row[i] ^ flip;
            writer.writeLines(y, 1, line.data());
        }
        return writer.commit(false);
    }

    std::map<std::tuple<int, int, BenchFile>, std::string> m_paths;
};

Files g_files;

} // namespace

const std::string& BenchFilePath(BenchPair& pair, BenchFile which)
{
    return g_files.pathFor(pair, which);
}
