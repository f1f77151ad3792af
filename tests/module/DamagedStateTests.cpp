// Saved states handed to the built module through the VST3 state entry points, the way a host
// hands back a project: valid ones must restore exactly; damaged ones (a truncated file, a bad
// sector, a half-written save) must not crash or hang the host, must leave every parameter in
// its range and the audio finite, and must still restore what is intact.

#include "StateChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using namespace Steinberg;
using vst3_host::Bytes;
using namespace state_checks;

namespace
{
    // The module is loaded once for the whole suite and each test gets its own plug-in instance.
    // That instance goes with the test's fixture, so it is gone before TearDownTestSuite deletes
    // the module its code lives in.
    class DamagedState : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { module = new vst3_host::LoadedModule(); }
        static void TearDownTestSuite() { delete module; module = nullptr; }

        void SetUp() override
        {
            // A failed ASSERT here ends SetUp and GoogleTest then skips the test body, so the
            // tests can use plugin and bypass without checking them.
            ASSERT_NE (module->factory, nullptr);
            plugin = std::make_unique<vst3_host::Plugin> (*module);
            ASSERT_TRUE (plugin->isValid());
            bypass = bypassId (*plugin);
            ASSERT_NE (bypass, Vst::kNoParamId);
        }

        Bytes savedState() { return savedMovedState (*plugin); }

        // Compared with an empty string rather than tested for emptiness, so a failure prints the
        // problems found.
        void expectSane (const std::string& what) { EXPECT_EQ (problems (*plugin), "") << what; }

        using EntryPoint = std::function<tresult (vst3_host::Plugin&, const Bytes&)>;

        static const std::vector<std::pair<std::string, EntryPoint>>& entryPoints()
        {
            static const std::vector<std::pair<std::string, EntryPoint>> points {
                { "IComponent::setState", [] (vst3_host::Plugin& p, const Bytes& b) { return p.setComponentState (b.data(), b.size()); } },
                { "IEditController::setComponentState", [] (vst3_host::Plugin& p, const Bytes& b) { return p.setControllerComponentState (b.data(), b.size()); } },
                { "IEditController::setState", [] (vst3_host::Plugin& p, const Bytes& b) { return p.setControllerState (b.data(), b.size()); } },
            };
            return points;
        }

        // Hands the bytes to every entry point in turn, each time after a reset to the defaults.
        void feedEverywhere (const Bytes& bytes, const std::string& what)
        {
            // The result of the entry point is ignored: damaged bytes may be accepted or refused,
            // as long as the plug-in is sane afterwards. The reset keeps what one entry point left
            // behind from affecting the check of the next.
            for (const auto& [name, enter] : entryPoints())
            {
                resetToDefaults (*plugin);
                enter (*plugin, bytes);
                expectSane (what + " through " + name);
            }
        }

        inline static vst3_host::LoadedModule* module = nullptr;
        std::unique_ptr<vst3_host::Plugin> plugin;
        Vst::ParamID bypass = Vst::kNoParamId;
    };

    // The parts of a saved state: the plug-in's block, eight zero bytes, the framework's private
    // tree, its length (eight bytes) and "JUCEPrivateData".
    struct Layout
    {
        // Works backwards from the end, since the length of the private tree stands behind it.
        // With 300 bytes of text and a 60-byte tree the state has 400 bytes: the plug-in's block
        // takes 309, the trailer starts at 385, the length field at 377 and the tree at 317.
        // Nothing is checked, so it must be given an undamaged state.
        explicit Layout (const Bytes& state)
        {
            // The 9 is the two four-byte numbers in front of the text and the zero byte after it;
            // the second number, at offset 4, is the length of the text.
            pluginBlockSize = 9 + (size_t) juce::ByteOrder::littleEndianInt (state.data() + 4);
            trailerStart = state.size() - 15;
            lengthField = trailerStart - 8;
            privateSize = (size_t) juce::ByteOrder::littleEndianInt64 (state.data() + lengthField);
            privateStart = lengthField - privateSize;
        }

        size_t pluginBlockSize, privateStart, privateSize, lengthField, trailerStart;
    };

    // Changes the length field alone, so the field disagrees with an otherwise intact state. The
    // bytes go in lowest first: 0x1234 is stored as 34 12 and six zeros.
    Bytes withLength (Bytes state, juce::uint64 length)
    {
        const Layout layout (state);
        for (int i = 0; i < 8; ++i)
            state[layout.lengthField + (size_t) i] = (juce::uint8) (length >> (8 * i));
        return state;
    }

    // Puts in another tree together with its true length, so the damage lies inside the tree and
    // the reader is not stopped by a length that does not fit. The plug-in's block and the eight
    // zero bytes stay as they were.
    Bytes withPrivateTree (const Bytes& state, const Bytes& tree)
    {
        const Layout layout (state);
        Bytes result (state.begin(), state.begin() + (long) layout.privateStart);
        result.insert (result.end(), tree.begin(), tree.end());
        Bytes tail (8);
        for (int i = 0; i < 8; ++i)
            tail[(size_t) i] = (juce::uint8) ((juce::uint64) tree.size() >> (8 * i));
        result.insert (result.end(), tail.begin(), tail.end());
        result.insert (result.end(), state.end() - 15, state.end());
        return result;
    }

    // JUCE's short form: a byte that says how many bytes follow, with its top bit set for a
    // negative number, then the magnitude, lowest byte first. 5 becomes 01 05, -5 becomes 81 05
    // and 0 is the single byte 00.
    Bytes compressedInt (int value)
    {
        juce::MemoryOutputStream out;
        out.writeCompressedInt (value);
        const auto* d = static_cast<const juce::uint8*> (out.getData());
        return { d, d + out.getDataSize() };
    }

    Bytes concat (std::initializer_list<Bytes> parts)
    {
        Bytes all;
        for (const auto& p : parts)
            all.insert (all.end(), p.begin(), p.end());
        return all;
    }

    // The + 1 takes in the terminating zero, which marks the end of a string in the tree.
    Bytes text (const char* s) { return { s, s + std::strlen (s) + 1 }; }
}

TEST_F (DamagedState, ValidStateRestoresExactlyWithTheHostBypass)
{
    const auto state = savedState();
    // Checked first, because a state saved without the moved values would make the comparisons
    // below prove nothing.
    ASSERT_TRUE (sameValues (vst3_host::savedValues (state), movedValues()));

    // A second instance that was never moved, so the values found in it can have come only from
    // the state.
    vst3_host::Plugin fresh (*module);
    ASSERT_EQ (fresh.restore (state.data(), state.size()), kResultTrue);
    EXPECT_TRUE (sameValues (vst3_host::savedValues (fresh.componentState()), movedValues()));
    EXPECT_EQ (fresh.normalisedValue (bypassId (fresh)), 1.0);
    EXPECT_EQ (fresh.componentState(), state);
}

TEST_F (DamagedState, StateSavedByTheFirstReleaseRestoresExactly)
{
    // Saved by version 0.1.0 with every parameter moved and the host's bypass on.
    juce::MemoryBlock saved;
    ASSERT_TRUE (juce::File (ZUNBEL_TEST_FIXTURES "/first-release-moved-bypassed.state").loadFileAsData (saved));
    const auto* bytes = static_cast<const juce::uint8*> (saved.getData());

    ASSERT_EQ (plugin->restore (saved.getData(), saved.getSize()), kResultTrue);
    EXPECT_TRUE (sameValues (vst3_host::savedValues (plugin->componentState()), movedValues()));
    EXPECT_EQ (plugin->normalisedValue (bypass), 1.0);
    // Saving again must give the stored file byte for byte, so a change to the saved format fails
    // here even when the old values are still read correctly.
    EXPECT_EQ (plugin->componentState(), Bytes (bytes, bytes + saved.getSize()));
}

TEST_F (DamagedState, TruncatedAtEveryLength)
{
    const auto state = savedState();
    // The layout gives the size from which an exact restore is expected: with a plug-in block of
    // 309 bytes that is 332. Shorter cuts are checked for sanity only.
    const Layout layout (state);
    for (size_t size = 0; size < state.size(); ++size)
    {
        resetToDefaults (*plugin);
        plugin->setComponentState (state.data(), size);
        expectSane ("first " + std::to_string (size) + " bytes");

        // Cut inside the trailer: the plug-in's own block is whole and still restores.
        if (size >= layout.pluginBlockSize + 8 + 15)
            EXPECT_TRUE (sameValues (vst3_host::savedValues (plugin->componentState()), movedValues())) << size;
    }
}

TEST_F (DamagedState, TrailerLengthThatDoesNotFit)
{
    const auto state = savedState();
    const Layout layout (state);
    // The tree's start is the length field's position minus the length. With that field at 377, a
    // length of 377 starts the tree at byte 0 and 378 starts it one byte before the data. Values
    // with the top bit set are negative when read as signed: ~0ull is -1.
    const std::pair<const char*, juce::uint64> lengths[] {
        { "zero", 0 },
        { "one short", layout.privateSize - 1 },
        { "one over", layout.privateSize + 1 },
        { "covering the zero bytes", layout.privateSize + 8 },
        { "reaching the start", layout.lengthField },
        { "one before the start", layout.lengthField + 1 },
        { "larger than the state", state.size() * 3 },
        { "huge", 0x7fffffffffffffffull },
        { "negative", ~0ull },
        { "negative, small", (juce::uint64) -40 },
        { "wrapping to the start", (juce::uint64) 0 - state.size() },
    };

    for (const auto& [name, length] : lengths)
    {
        const auto damaged = withLength (state, length);
        feedEverywhere (damaged, name);

        // Fed once more through the component alone, because feedEverywhere checks sanity and not
        // the values. The reset matters: without it, moved values left by the calls before could
        // pass for restored ones.
        resetToDefaults (*plugin);
        plugin->setComponentState (damaged.data(), damaged.size());
        EXPECT_TRUE (sameValues (vst3_host::savedValues (plugin->componentState()), movedValues())) << name;
    }
}

TEST_F (DamagedState, DamagedPrivateTree)
{
    const auto state = savedState();
    const auto type = text ("JUCEPrivateData");
    // A tree is its type, a property count, the properties and a child count; a property is its
    // name, the size of its value, a marker byte and the data. The huge cases announce up to
    // 2147483647 items or bytes and then end, so a reader that reserves or loops by the count
    // alone is caught.
    const std::pair<const char*, Bytes> trees[] {
        { "empty type", Bytes (6, 0) },
        { "huge property count", concat ({ type, compressedInt (0x7fffffff) }) },
        { "negative property count", concat ({ type, compressedInt (-5) }) },
        { "huge child count", concat ({ type, compressedInt (0), compressedInt (0x7fffffff) }) },
        { "huge binary value", concat ({ type, compressedInt (1), text ("Bypass"), compressedInt (0x7ffffff0), Bytes { 8 } }) },
        { "huge string value", concat ({ type, compressedInt (1), text ("Bypass"), compressedInt (0x7ffffff0), Bytes { 5, 'x' } }) },
        { "huge array", concat ({ type, compressedInt (1), text ("Bypass"), compressedInt (6), Bytes { 7 }, compressedInt (0x7fffffff) }) },
        { "unterminated type", Bytes (40, 'J') },
        { "garbage marker", concat ({ type, compressedInt (1), text ("Bypass"), compressedInt (3), Bytes { 99, 1, 2 } }) },
    };

    for (const auto& [name, tree] : trees)
        feedEverywhere (withPrivateTree (state, tree), name);

    // Nesting deep enough to exhaust a thread's stack, in children and in arrays.
    Bytes nestedChildren, nestedArrays = concat ({ type, compressedInt (1), text ("Bypass") });
    // Each turn adds five bytes to both trees, so they reach about a million bytes. The innermost
    // level still announces an item that never comes.
    for (int i = 0; i < 200000; ++i)
    {
        // 'c' and 0 are the type with its terminator, the next 0 is the property count, and 1, 1
        // is the compressed form of one child.
        nestedChildren.insert (nestedChildren.end(), { 'c', 0, 0, 1, 1 });   // type "c", no properties, one child
        // 1, 3 is the compressed size three, 7 the marker of an array and 1, 1 its count of one;
        // the next turn's bytes then stand as that one element.
        nestedArrays.insert (nestedArrays.end(), { 1, 3, 7, 1, 1 });         // three bytes: an array of one
    }
    feedEverywhere (withPrivateTree (state, nestedChildren), "children nested 200000 deep");
    feedEverywhere (withPrivateTree (state, nestedArrays), "arrays nested 200000 deep");
}

TEST_F (DamagedState, BytesChangedNearTheEndAndAnywhere)
{
    const auto state = savedState();
    // A fixed seed gives the same sequence on every run, so the round number in a failure message
    // is enough to repeat the damage.
    std::mt19937 random (2024);

    // The damage that first showed the fault: a few of the last 40 bytes changed.
    for (size_t i = state.size() - 40; i < state.size(); ++i)
        for (const juce::uint8 flip : { 0x01, 0x80, 0xff })
        {
            // Starts from the intact state each time, so one byte differs. The last 40 bytes cover
            // the 15 of the trailer, the 8 of the length and the 17 before them; the three masks
            // change the lowest bit, the top bit or all bits.
            auto damaged = state;
            damaged[i] ^= flip;
            feedEverywhere (damaged, "byte " + std::to_string (i) + " ^ " + std::to_string (flip));
        }

    for (int round = 0; round < 200; ++round)
    {
        // Up to three bytes change, as positions can repeat. There is no reset between rounds, so
        // each state arrives on top of what the one before left.
        auto damaged = state;
        for (int n = 0; n < 3; ++n)
            damaged[random() % damaged.size()] = (juce::uint8) random();
        plugin->setComponentState (damaged.data(), damaged.size());
        expectSane ("random damage, round " + std::to_string (round));
    }
}

TEST_F (DamagedState, ForeignBytes)
{
    std::mt19937 random (99);
    Bytes noise (5000);
    for (auto& b : noise)
        b = (juce::uint8) random();

    const auto state = savedState();
    Bytes onlyTrailer (state.end() - 15, state.end());
    // 123 bytes in all: 100 of noise, a length field that reads as -1 when signed, and a genuine
    // identifier that invites the reader to use that length.
    Bytes trailerAfterNoise = concat ({ Bytes (noise.begin(), noise.begin() + 100), Bytes (8, 0xff), onlyTrailer });

    // The last three inputs have a proper start but a length that does not match: 0xfffffff0 is
    // -16 as a signed 32-bit number, and 0x7fffffff reaches far beyond the text.
    const std::pair<const char*, Bytes> inputs[] {
        { "nothing", {} },
        { "one byte", { 'V' } },
        { "random bytes", noise },
        { "only the identifier", onlyTrailer },
        { "identifier after random bytes", trailerAfterNoise },
        { "magic with zero length", pluginBlock ("", 0) },
        { "magic with negative length", pluginBlock ("<PARAMETERS/>", 0xfffffff0) },
        { "magic with length beyond the data", pluginBlock (movedXml(), 0x7fffffff) },
    };
    for (const auto& [name, bytes] : inputs)
        feedEverywhere (bytes, name);

    // Calls the interface directly to pass a null stream, which must be refused with an error code
    // instead of being read.
    EXPECT_EQ (plugin->component->setState (nullptr), kInvalidArgument);
}


