#include "io/PngInflater.h"

#include <isa-l.h>

#include <algorithm>
#include <limits>

// The state is left uninitialised (it holds a 64 KiB window) for
// isal_inflate_init to set up.
PngInflater::PngInflater() : m_state(new inflate_state)
{
    isal_inflate_init(m_state.get());
    m_state->crc_flag = ISAL_ZLIB;
}

PngInflater::~PngInflater() = default;

bool PngInflater::needsInput() const
{
    return m_state->avail_in == 0;
}

void PngInflater::give(const uint8_t* bytes, std::size_t size)
{
    m_state->next_in = const_cast<uint8_t*>(bytes);
    m_state->avail_in = static_cast<uint32_t>(size);
}

bool PngInflater::ended() const
{
    return m_state->block_state == ISAL_BLOCK_FINISH;
}

Expected<std::size_t, PngFault> PngInflater::inflate(uint8_t* out, std::size_t size)
{
    // ISA-L counts in 32 bits.
    const auto most = static_cast<std::size_t>(std::numeric_limits<uint32_t>::max());
    m_state->next_out = out;
    m_state->avail_out = static_cast<uint32_t>(std::min(size, most));
    // A call may take input (a block's header) and give nothing: call again
    // while it takes some, so that 0 means the input is used up or the
    // stream has ended.
    for (;;) {
        if (ended())
            return static_cast<std::size_t>(m_state->next_out - out);
        const uint32_t before = m_state->avail_in;
        switch (isal_inflate(m_state.get())) {
        case ISAL_DECOMP_OK:
        case ISAL_END_INPUT:
        case ISAL_OUT_OVERFLOW: break;
        case ISAL_INCORRECT_CHECKSUM: return Fail(PngFault::BadAdler);
        case ISAL_INVALID_WRAPPER:
        case ISAL_UNSUPPORTED_METHOD:
        case ISAL_NEED_DICT: return Fail(PngFault::BadZlibHeader);
        default: return Fail(PngFault::BadDeflate);
        }
        const auto written = static_cast<std::size_t>(m_state->next_out - out);
        if (written > 0 || m_state->avail_in == 0 || m_state->avail_in == before)
            return written;
    }
}
