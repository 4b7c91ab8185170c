#pragma once
// The state of the three lock keys, where the windowing system can tell it.

#include <optional>

struct KeyLocks {
    bool caps = false;
    bool num = false;
    bool scroll = false;
    bool operator==(const KeyLocks&) const = default;
};

// The lock keys' state now; nothing when the platform cannot tell (the
// offscreen platform, Wayland, or an X server without the keyboard extension).
std::optional<KeyLocks> QueryKeyLocks();
