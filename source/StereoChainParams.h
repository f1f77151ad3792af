#pragma once

// One block's snapshot of the parameters, in the units the chain works in.
struct StereoChainParams
{
    float gainDb   = 0.0f;   // dB
    float pan      = 0.0f;   // -1 .. +1
    float width    = 1.0f;   // 0 .. 2, 1 leaves the image unchanged
    bool invertL   = false;
    bool invertR   = false;
    bool swap      = false;
    bool mono      = false;
    bool bassMono  = false;
    float bassHz   = 120.0f; // Hz
    bool dc        = false;
};
