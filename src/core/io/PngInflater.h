#pragma once
// The image data's zlib stream inflated a piece at a time by ISA-L, whatever
// its size, into whatever output the caller gives: the header checked, the
// 32 KiB window kept by the inflater between calls, and the Adler-32 of the
// whole data checked at the stream's end.

#include <cstdint>
#include <memory>

#include "base/Expected.h"
#include "io/PngFault.h"

struct inflate_state;

class PngInflater {
public:
    PngInflater();
    ~PngInflater();
    PngInflater(const PngInflater&) = delete;
    PngInflater& operator=(const PngInflater&) = delete;

    // Whether the last input given has been taken whole.
    bool needsInput() const;
    // The next piece of the stream; the bytes must stay until taken.
    void give(const uint8_t* bytes, std::size_t size);
    // Inflates into `out`, at most `size` bytes: how many were written (0
    // when the input is used up or the stream has ended), or the fault.
    Expected<std::size_t, PngFault> inflate(uint8_t* out, std::size_t size);
    // Whether the stream has ended, its Adler-32 checked.
    bool ended() const;

private:
    std::unique_ptr<inflate_state> m_state;
};
