#pragma once
// How a map byte colours one channel of the map pane's and the masked pane's
// pictures. Each byte is decided by itself: a map pixel whose bytes disagree
// shows the colour its channels give.

#include <cstdint>

// 255 where the map byte is 1 (matched), else 0.
constexpr uint8_t MapChannel(uint8_t mapByte)
{
    return mapByte == 1 ? 255 : 0;
}

// The first image's byte where the map byte is 1, else middle grey.
constexpr uint8_t MaskedChannel(uint8_t mapByte, uint8_t imageByte)
{
    return mapByte == 1 ? imageByte : 128;
}
