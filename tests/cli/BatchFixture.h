#pragma once
// Two folders of tiny pictures for the folder-comparison tests, and the
// pieces of ortlan-compare --batch's output read back.

#include <string>
#include <vector>

#include "CliFixture.h"
#include "JsonValue.h"

class BatchFixture : public CliFixture {
protected:
    BatchFixture();

    // Writes a file under the expected or the actual folder (making the
    // folders on its way); returns its path.
    std::string inExpected(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    std::string inActual(const std::string& relative, const std::vector<uint8_t>& bytes) const;

    // A small picture, and the same with one pixel changed.
    static std::vector<uint8_t> Picture(bool png = true, unsigned seed = 0);
    static std::vector<uint8_t> Changed(bool png = true, unsigned seed = 0);

    // The same picture in both folders; and one that differs.
    void samePair(const std::string& relative, bool png = true, unsigned seed = 0) const;
    void differingPair(const std::string& relative, bool png = true, unsigned seed = 0) const;

    std::vector<std::string> batchArgs(std::vector<std::string> options = {}) const;

    std::string expected;
    std::string actual;
};

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// Each line parsed; fails the test for a line that is not a JSON object.
std::vector<JsonValue> ParseLines(const std::string& text);

// "path status" of each line, for comparing runs at a glance.
std::vector<std::string> PathsAndStatuses(const std::string& text);

// A file's whole text.
std::string ReadText(const std::string& path);

// A text's bytes, for writing it as a file.
std::vector<uint8_t> BytesOf(const std::string& text);
