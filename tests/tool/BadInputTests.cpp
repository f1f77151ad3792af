// Every bad input: a one-line message, its exit code, and no file changed, added or left behind.

#include <gtest/gtest.h>

#include "ChildRun.h"
#include "ToolTestSupport.h"

using namespace tool_testing;

namespace
{
    // Runs the tool as a child process on input it must turn down and checks three things: the
    // exit code, the single line of error text, and that the folder holds what it held before. The
    // table drives the parameterised test, where makeFiles fills a new folder, a snapshot is
    // taken, the tool runs, and a second snapshot is compared with the first. Two further tests
    // stand outside the table because they need a write that fails part of the way, or damage with
    // more than one acceptable outcome. The enumerators convert to int, so the rows and checks
    // compare them directly with the child's exit code.
    enum Exit { usage = 2, badInput = 3, badOutput = 4 };

    // One row gives one test. A row may use only files that makeFiles creates, or a name it leaves
    // out on purpose, such as nothing.wav.
    struct BadInputCase
    {
        const char* name;
        // Only a leading "@" is replaced, so "@in.wav" becomes a full path while "invertL=on@60"
        // reaches the tool as written.
        juce::StringArray arguments;   // "@name" stands for the file of that name in the test's folder
        int exitCode;
        // Matched anywhere in the output, so a row can leave out the folder's path, which it
        // cannot know beforehand.
        const char* message;
    };

    const BadInputCase badInputCases[] = {
        { "MissingInput", { "render", "@nothing.wav", "@out.wav" }, badInput, "no such file: " },
        { "UnreadableInput", { "render", "@notes.wav", "@out.wav" }, badInput, "as WAV, AIFF, FLAC, Ogg Vorbis or MP3 audio" },
        { "TextAsOgg", { "render", "@notes.ogg", "@out.wav" }, badInput, "notes.ogg as WAV, AIFF, FLAC, Ogg Vorbis or MP3 audio" },
        { "OggCutInItsHeaders", { "render", "@cut.ogg", "@out.wav" }, badInput, "cut.ogg as WAV, AIFF" },
        { "EmptyOgg", { "render", "@empty.ogg", "@out.wav" }, badInput, "empty.ogg as WAV, AIFF" },
        { "TextAsMp3", { "render", "@notes.mp3", "@out.wav" }, badInput, "notes.mp3 as WAV, AIFF, FLAC, Ogg Vorbis or MP3 audio" },
        { "Mp3WithoutFrameHeaders", { "render", "@noframes.mp3", "@out.wav" }, badInput, "noframes.mp3 as WAV, AIFF" },
        { "EmptyMp3", { "render", "@empty.mp3", "@out.wav" }, badInput, "empty.mp3 as WAV, AIFF" },
        { "MonoInput", { "render", "@mono.wav", "@out.wav" }, badInput, "is mono and the plug-in takes stereo only; add --mono-to-stereo" },
        { "FourChannels", { "render", "@quad.wav", "@out.wav", "--mono-to-stereo" }, badInput, "has 4 channels" },
        { "UnknownParameter", { "render", "@in.wav", "@out.wav", "--set", "loudness=3" }, usage,
          "unknown parameter 'loudness'; valid IDs: gain, pan, width, invertL, invertR, swap, mono, bassMono, bassHz, dc" },
        { "UnknownAutomatedParameter", { "render", "@in.wav", "@out.wav", "--automate", "Gain=1@2" }, usage,
          "unknown parameter 'Gain'; valid IDs: gain," },
        { "NotANumber", { "render", "@in.wav", "@out.wav", "--set", "gain=loud" }, usage,
          "cannot read 'loud' as a value of gain: use a number from -24.0 to 24.0 (dB)" },
        { "HexNumber", { "render", "@in.wav", "@out.wav", "--set", "width=0x20" }, usage, "cannot read '0x20' as a value of width" },
        { "WrongUnit", { "render", "@in.wav", "@out.wav", "--set", "bassHz=90dB" }, usage, "as a value of bassHz" },
        { "NotASwitchValue", { "render", "@in.wav", "@out.wav", "--set", "mono=maybe" }, usage, "as a value of mono: use on or off" },
        { "NoEqualsSign", { "render", "@in.wav", "@out.wav", "--set", "gain" }, usage, "cannot read 'gain': use ID=VALUE" },
        { "AutomationWithoutTime", { "render", "@in.wav", "@out.wav", "--automate", "gain=-3" }, usage, "use ID=VALUE@SECONDS" },
        { "AutomationBadTime", { "render", "@in.wav", "@out.wav", "--automate", "gain=-3@soon" }, usage, "cannot read the time" },
        { "AutomationPastTheEnd", { "render", "@in.wav", "@out.wav", "--automate", "invertL=on@60" }, usage,
          "the change of invertL at 60 s falls after the end of in.wav, whose last sample is at 0.083312 s" },
        { "BadBlockSize", { "render", "@in.wav", "@out.wav", "--block", "0" }, usage, "--block needs a whole number" },
        { "UnknownOption", { "render", "@in.wav", "@out.wav", "--loud" }, usage, "unknown option --loud" },
        { "MissingOut", { "render", "@in.wav" }, usage, "usage: zunbel render IN OUT" },
        { "UnknownOutputFormat", { "render", "@in.wav", "@out.mp3" }, usage, "cannot tell the output format from 'out.mp3'" },
        { "OggIsNoOutputFormat", { "render", "@in.wav", "@out.ogg" }, usage,
          "cannot tell the output format from 'out.ogg': use .wav, .aif, .aiff or .flac" },
        { "OutIsIn", { "render", "@in.wav", "@in.wav", "--force" }, badOutput, "OUT is the same file as IN" },
        { "OutExists", { "render", "@in.wav", "@existing.wav" }, badOutput, "existing.wav exists; add --force to replace it" },
        { "GarbagePreset", { "render", "@in.wav", "@out.wav", "--preset", "@garbage.vstpreset" }, badInput,
          "is not a Kestrune Zunbel preset: no VST3 preset header" },
        { "DamagedPresetState", { "preset", "show", "@damaged.vstpreset" }, badInput, "its state block is damaged" },
        { "MissingPreset", { "preset", "show", "@nothing.vstpreset" }, badInput, "cannot read preset" },
        { "PresetExists", { "preset", "save", "@good.vstpreset", "--set", "gain=1" }, badOutput, "exists; add --force" },
        { "UnknownPresetAction", { "preset", "load", "@good.vstpreset" }, usage, "usage: zunbel preset save FILE" },
        { "UnknownCommand", { "mix", "@in.wav" }, usage, "unknown command 'mix'" },
        { "MissingPlugin", { "info", "--plugin", "@nothing.vst3" }, 1, "no plug-in bundle at" },
    };

    // Test names and failure messages show the case by its name.
    void PrintTo (const BadInputCase& c, std::ostream* os) { *os << c.name; }

    // Holds no state: each case builds its own folder in the test body, so cases can run in any
    // order or alone.
    class BadInput : public ::testing::TestWithParam<BadInputCase> {};

    // The files every case starts from.
    void makeFiles (const TempFolder& temp)
    {
        // The length is tied to the AutomationPastTheEnd row: the last sample is 3999, and 3999 /
        // 48000 is the 0.083312 s in its message. Change one and the other must follow.
        writeAudio (temp["in.wav"], testSignal (4000, 1), 48000.0);
        writeAudio (temp["existing.wav"], testSignal (100, 2), 48000.0);
        // Only the channel counts matter here: one channel is refused without --mono-to-stereo,
        // four are refused even with it.
        writeAudio (temp["mono.wav"], juce::AudioBuffer<float> (1, 1000), 48000.0);
        writeAudio (temp["quad.wav"], juce::AudioBuffer<float> (4, 1000), 48000.0);
        // The same text under three extensions, so that a name that promises a known format is not
        // enough to get the file accepted.
        temp["notes.wav"].replaceWithText ("not audio at all");
        temp["notes.ogg"].replaceWithText ("not audio at all");
        temp["notes.mp3"].replaceWithText ("not audio at all");
        temp["empty.ogg"].create();
        temp["empty.mp3"].create();

        // An Ogg Vorbis file cut off inside its header pages, and an MP3 file without a single
        // frame header left (every byte that could start one cleared).
        juce::MemoryBlock compressed;
        // A scratch file, there only to get real encoded bytes; no case names it.
        writeAudio (temp["whole.ogg"], testSignal (4000, 1), 48000.0);
        temp["whole.ogg"].loadFileAsData (compressed);
        // The encoded file must be at least 200 bytes long, since that many are read from the
        // block whatever its size.
        temp["cut.ogg"].replaceWithData (compressed.getData(), 200);
        temp["whole.ogg"].deleteFile();

        writeAudio (temp["whole.mp3"], testSignal (4000, 1), 48000.0);
        temp["whole.mp3"].loadFileAsData (compressed);
        // An MPEG audio frame header begins with a byte of eight set bits, so clearing each of
        // those leaves no place to start decoding. The cast matters: where char is signed the
        // stored byte reads as -1 and would not equal a plain 0xff. The file keeps its length.
        for (size_t i = 0; i < compressed.getSize(); ++i)
            if (compressed[i] == (char) 0xff)
                compressed[i] = 0;
        temp["noframes.mp3"].replaceWithData (compressed.getData(), compressed.getSize());
        temp["whole.mp3"].deleteFile();
        temp["garbage.vstpreset"].replaceWithText ("VST3 but nothing else that a preset needs");

        // The tool writes the preset itself, so the damaged copy below differs from a real one
        // only where it is overwritten. ASSERT_EQ returns without a value, so this function has to
        // stay void.
        ASSERT_EQ (runTool ({ "preset", "save", temp["good.vstpreset"].getFullPathName() }).exitCode, 0);
        juce::MemoryBlock preset;
        temp["good.vstpreset"].loadFileAsData (preset);
        auto* bytes = static_cast<char*> (preset.getData());
        // Writing i + 4 on the left keeps the unsigned arithmetic from wrapping when the file is
        // shorter than four bytes. Each match is replaced by as many bytes, so nothing else in the
        // preset moves and any sizes or offsets stored in it still fit.
        for (size_t i = 0; i + 4 <= preset.getSize(); ++i)
            if (std::memcmp (bytes + i, "VC2!", 4) == 0)
                std::memcpy (bytes + i, "XXXX", 4);
        temp["damaged.vstpreset"].replaceWithData (preset.getData(), preset.getSize());
    }
}

TEST_P (BadInput, GivesItsMessageAndExitCodeAndChangesNoFile)
{
    const auto& c = GetParam();
    TempFolder temp;
    makeFiles (temp);
    // Has to come after makeFiles and before the run; otherwise the test's own files would count
    // as changes, or the tool's would be missed.
    const auto before = temp.snapshot();

    juce::StringArray arguments;
    for (const auto& argument : c.arguments)
        arguments.add (argument.startsWith ("@") ? temp[argument.substring (1)].getFullPathName() : argument);

    // Asks for the error stream, so the message has to arrive there and not on standard output.
    const auto run = runTool (arguments, juce::ChildProcess::wantStdErr);
    EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
    EXPECT_TRUE (run.output.startsWith ("zunbel: ")) << run.output;
    EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    // The newline that ends the message is trimmed first; one found after that would mean a second
    // line.
    EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;

    EXPECT_TRUE (temp.snapshot() == before) << "a file was changed, added or left behind";
}

// GoogleTest builds the test names from these, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (Tool, BadInput, ::testing::ValuesIn (badInputCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (ToolBadOutput, AWriteThatFailsHalfWayLeavesNoFileAndTheOldOutputUntouched)
{
    // The shell limits the size of files the tool may write (and ignores the signal that limit
    // raises), so the write fails part of the way through, as on a full disk.
    TempFolder temp;
    // Ten seconds of stereo come to 1920000 bytes even at 16 bits. The limit below is 512 blocks,
    // at most 524288 bytes whether the shell counts in units of 512 or 1024, so the output cannot
    // fit.
    writeAudio (temp["in.wav"], testSignal (480000, 4), 48000.0);
    writeAudio (temp["out.wav"], testSignal (100, 2), 48000.0);
    const auto before = temp.snapshot();

    // The arguments after the command string become $0, $1 and $2, so paths with spaces need no
    // quoting inside the script. exec puts the tool in the shell's place with the limit and the
    // ignored signal still in force, so an oversized write returns an error instead of killing the
    // process.
    const auto command = "ulimit -f 512; trap '' XFSZ; exec \"$0\" render \"$1\" \"$2\" --force 2>&1";
    const auto shell = child_run::run (commandLine ({ "/bin/sh", "-c", command, ZUNBEL_TOOL,
                                                      temp["in.wav"].getFullPathName(), temp["out.wav"].getFullPathName() }));
    const auto output = juce::String (shell.output);

    EXPECT_TRUE (child_run::exitedWith (shell, badOutput));
    EXPECT_TRUE (output.startsWith ("zunbel: writing the output failed after")) << output;
    EXPECT_TRUE (temp.snapshot() == before) << "a partial file was left, or the old output was changed";
}

TEST (ToolBadInput, CompressedFilesDamagedInsideTheirStreamAreRenderedOrRefusedNeverCrash)
{
    // Damage past the headers cannot always be told from audio: the decoders skip what they
    // cannot use or decode what they find. Whatever they make of it, zunbel either writes a
    // complete file or refuses with its message, and never crashes or hangs.
    for (const auto* name : { "in.ogg", "in.mp3" })
    {
        for (int damage = 0; damage < 3; ++damage)
        {
            SCOPED_TRACE (juce::String (name) + ", damage " + juce::String (damage));
            TempFolder temp;
            writeAudio (temp[name], testSignal (48000, 5), 48000.0);
            juce::MemoryBlock bytes;
            temp[name].loadFileAsData (bytes);
            const auto size = bytes.getSize();
            // Seeded by the damage number, so a failing run can be repeated with the same noise.
            juce::Random random (damage);

            // For a file of 9000 bytes, the cut keeps 6000, the noise covers bytes 3000 to 4999,
            // and the flips hit bytes 500, 597, 694 and so on. The XOR changes every byte it
            // touches, while a random byte may happen to equal the old one.
            if (damage == 0)        // cut off two thirds of the way
                bytes.setSize (size * 2 / 3);
            else if (damage == 1)   // a run of noise in the middle
                for (size_t i = size / 3; i < std::min (size, size / 3 + 2000); ++i)
                    bytes[i] = (char) random.nextInt (256);
            else                    // bits flipped all the way through
                for (size_t i = 500; i < size; i += 97)
                    bytes[i] = (char) (bytes[i] ^ 0x5a);
            temp[name].replaceWithData (bytes.getData(), bytes.getSize());

            const auto run = runTool ({ "render", temp[name].getFullPathName(), temp["out.wav"].getFullPathName() },
                                      juce::ChildProcess::wantStdErr);
            // Only two outcomes pass. Any code other than badInput goes to the else branch and
            // must be 0 there, so a crash fails the test too.
            if (run.exitCode == badInput)
            {
                EXPECT_TRUE (run.output.startsWith ("zunbel: ")) << run.output;
                EXPECT_FALSE (temp["out.wav"].exists());
            }
            else
            {
                EXPECT_EQ (run.exitCode, 0) << run.output;
                // Reading the file back shows that it is complete enough to open. Its length is
                // not compared, because a decoder may drop part of a damaged stream.
                EXPECT_EQ (readAudio (temp["out.wav"]).getNumChannels(), 2);
            }
        }
    }
}
