// Damaged .vstpreset files given to zunbel: each is either read or refused with one line and the
// bad-input exit code; none may crash or hang the tool.

#include <gtest/gtest.h>

#include "ToolTestSupport.h"

#include <functional>

using namespace tool_testing;

namespace
{
    using Bytes = std::vector<juce::uint8>;

    // Overwrites eight bytes in place, lowest byte first whatever the host's order: 48 becomes
    // 0x30 and seven zeros, -1 eight times 0xff. The vector is not grown or checked, so at + 8
    // must lie within it.
    void putInt64 (Bytes& bytes, size_t at, juce::int64 value)
    {
        for (int i = 0; i < 8; ++i)
            bytes[at + (size_t) i] = (juce::uint8) ((juce::uint64) value >> (8 * i));
    }

    juce::int64 int64At (const Bytes& bytes, size_t at)
    {
        return (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes.data() + at);
    }

    // A preset file: the 48-byte header ("VST3", version, class ID, list offset), the component
    // state, and the chunk list naming it.
    Bytes presetAround (const Bytes& good, const Bytes& componentState)
    {
        // The header is taken from a real preset so that its class ID stays right; good must hold
        // at least 48 bytes.
        Bytes preset (good.begin(), good.begin() + 48);
        for (const auto byte : componentState)
            preset.push_back (byte);
        const auto listOffset = preset.size();
        putInt64 (preset, 40, (juce::int64) listOffset);
        const char list[] = "List\x01\0\0\0Comp";
        // Twelve bytes leave out the literal's closing zero: "List", the entry count 1 as four
        // bytes, and "Comp".
        preset.insert (preset.end(), list, list + 12);
        // Makes room for the entry's offset and size, which putInt64 can only fill in once the
        // bytes exist.
        preset.resize (preset.size() + 16);
        putInt64 (preset, listOffset + 12, 48);
        putInt64 (preset, listOffset + 20, (juce::int64) componentState.size());
        return preset;
    }

    // Wraps the text as marker, four-byte length with the lowest byte first, text and a closing
    // zero that the length does not count. A text of 300000 bytes gets the length E0 93 04 00.
    Bytes stateBlock (const std::string& xml)
    {
        Bytes block { 'V', 'C', '2', '!' };
        for (int i = 0; i < 4; ++i)
            block.push_back ((juce::uint8) (xml.size() >> (8 * i)));
        block.insert (block.end(), xml.begin(), xml.end());
        block.push_back (0);
        return block;
    }

    // Each entity holds ten of the one before, so a1 stands for 10 PARAM elements, a2 for 100 and
    // a11 for 10^11, from less than a kilobyte of text. A reader that expands them all would run
    // out of time or memory.
    std::string entityBomb()
    {
        std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY a \"<PARAM id='gain' value='3'/>\">";
        for (int i = 1; i < 12; ++i)
        {
            xml += "<!ENTITY a" + std::to_string (i) + " \"";
            for (int n = 0; n < 10; ++n)
                xml += i == 1 ? "&a;" : "&a" + std::to_string (i - 1) + ";";
            xml += "\">";
        }
        return xml + "]><PARAMETERS>&a11;</PARAMETERS>";
    }
}

TEST (ToolDamagedPreset, IsReadOrRefusedNeverCrashes)
{
    TempFolder temp;
    ASSERT_EQ (runTool ({ "preset", "save", temp["good.vstpreset"].getFullPathName(), "--set", "gain=-4" }).exitCode, 0);
    juce::MemoryBlock saved;
    temp["good.vstpreset"].loadFileAsData (saved);
    const auto* data = static_cast<const juce::uint8*> (saved.getData());
    const Bytes good (data, data + saved.getSize());

    // The offsets used below come from this intact file, with the component state as the first
    // list entry and starting right after the header.
    const auto listOffset = (size_t) int64At (good, 40);
    const auto componentSize = (size_t) int64At (good, listOffset + 20);
    const Bytes component (good.begin() + 48, good.begin() + 48 + (long) componentSize);

    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "<a>";

    // The framework's trailer at the end of the component state, its length damaged.
    auto withTrailerLength = component;
    // The length sits 23 bytes before the end, with 15 more bytes behind it. A reader stepping
    // back by -40 would go forward instead, out of the block.
    putInt64 (withTrailerLength, withTrailerLength.size() - 23, -40);

    // The byte \xe2 opens a three-byte UTF-8 character whose other two bytes are missing.
    std::vector<std::pair<std::string, Bytes>> presets {
        { "state block with a document type", presetAround (good, stateBlock (entityBomb())) },
        { "state block nested 100000 deep", presetAround (good, stateBlock (nested)) },
        { "state block cut inside a character", presetAround (good, stateBlock ("<PARAMETERS><PARAM id=\"gain\" value=\"3\"/>\xe2")) },
        { "trailer length pointing outside", presetAround (good, withTrailerLength) },
        { "empty component state", presetAround (good, {}) },
    };

    // Two values of 2^62 add up to 2^63, one more than a signed 64-bit number holds. The huge
    // entry count is 0x7fffffff, the largest signed 32-bit one.
    const std::pair<const char*, std::function<void (Bytes&)>> damages[] {
        { "chunk offset and size overflowing", [&] (Bytes& b) { putInt64 (b, listOffset + 12, 1ll << 62); putInt64 (b, listOffset + 20, 1ll << 62); } },
        { "chunk size beyond the file", [&] (Bytes& b) { putInt64 (b, listOffset + 20, (juce::int64) b.size()); } },
        { "chunk offset negative", [&] (Bytes& b) { putInt64 (b, listOffset + 12, -48); } },
        { "list offset beyond the file", [&] (Bytes& b) { putInt64 (b, 40, 1ll << 40); } },
        { "list offset negative", [&] (Bytes& b) { putInt64 (b, 40, -1); } },
        { "entry count huge", [&] (Bytes& b) { b[listOffset + 4] = b[listOffset + 5] = b[listOffset + 6] = 0xff; b[listOffset + 7] = 0x7f; } },
    };
    for (const auto& [name, damage] : damages)
    {
        // A fresh copy each time, so that damages do not pile up.
        auto damaged = good;
        damage (damaged);
        presets.emplace_back (name, damaged);
    }
    // The cuts fall inside and at the end of the header, inside the state, on both sides of the
    // list's start, before the entry's offset, and one byte short of the whole.
    for (const size_t cut : { (size_t) 4, (size_t) 40, (size_t) 48, (size_t) 56, listOffset - 1, listOffset, listOffset + 12, good.size() - 1 })
        presets.emplace_back ("cut to " + std::to_string (cut) + " bytes", Bytes (good.begin(), good.begin() + (long) cut));

    for (const auto& [name, bytes] : presets)
    {
        temp["damaged.vstpreset"].replaceWithData (bytes.data(), bytes.size());
        const auto run = runTool ({ "preset", "show", temp["damaged.vstpreset"].getFullPathName() }, juce::ChildProcess::wantStdErr);
        EXPECT_TRUE (run.exitCode == 0 || run.exitCode == 3) << name << ": exit " << run.exitCode << " " << run.output;
        if (run.exitCode == 3)
        {
            EXPECT_TRUE (run.output.startsWith ("zunbel: ")) << name << ": " << run.output;
            // Trimming takes off the final newline, so one still found means a second line.
            EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << name << ": " << run.output;
        }
    }
}
