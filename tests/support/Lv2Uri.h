#pragma once

// The LV2 plug-in's URI, its identity for LV2 hosts, as the tests and benchmarks expect it: written
// here rather than taken from the build, so that a changed URI fails them.
namespace lv2_identity
{
    inline constexpr const char* pluginUri = "https://kestrune.example/plugins/zunbel";
}
