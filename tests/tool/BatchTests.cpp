// zunbel render IN... --out-dir DIR: many files with the same settings in parallel jobs, each
// output the same bytes as a render of that file alone; refused up front when it would collide
// or overwrite; a bad file reported while the others go on.

#include <gtest/gtest.h>

#include "RunningProcess.h"
#include "ToolTestSupport.h"

using namespace tool_testing;

namespace
{
    // Runs the tool on several inputs at once and compares what lands in the output folder with a
    // reference: a separate run on one file, or a render made inside the test process. Refusals
    // are driven by a table whose rows share one folder layout, with a snapshot on either side of
    // the run to show that nothing was touched. The remaining tests read the tool's lines, both as
    // plain text and through a terminal, where a progress bar is drawn. The helpers here turn
    // files and folders into values that can be compared; a missing file reads as an empty string,
    // so its existence has to be asserted separately.
    std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        // An empty block may have no data pointer to build a string from, so that case is answered
        // on its own.
        return bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    // Looks at this folder alone, not its subfolders, and includes hidden files, so a leftover of
    // that kind would show up. The directory gives its entries in no fixed order, hence the sort.
    // It compares character by character: "take10.wav" comes before "take2.flac".
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            names.add (file.getFileName());
        names.sort (false);
        return names;
    }

    // "@name" stands for the file of that name in the test's folder.
    juce::StringArray withPaths (const TempFolder& temp, const juce::StringArray& arguments)
    {
        juce::StringArray result;
        for (const auto& argument : arguments)
            result.add (argument.startsWith ("@") ? temp[argument.substring (1)].getFullPathName() : argument);
        return result;
    }
}

TEST (ToolBatch, EveryOutputHoldsTheBytesOfARenderOfThatFileAlone)
{
    TempFolder temp;
    // The last field is the name expected in the output folder. It differs from the input's only
    // for d.ogg, since Ogg Vorbis is read but not written and becomes WAV.
    struct Input { const char* name; double rate; int length; bool mono; const char* output; };
    const Input inputs[] = {
        { "a.wav", 44100.0, 30000, false, "a.wav" },
        { "b.flac", 96000.0, 50000, false, "b.flac" },
        { "c.aiff", 48000.0, 20000, false, "c.aiff" },
        { "d.ogg", 48000.0, 30000, false, "d.wav" },
        { "e.wav", 48000.0, 10000, true, "e.wav" },
    };

    juce::StringArray names;
    for (const auto& input : inputs)
    {
        // The length also serves as the seed, so inputs of different lengths get different seeds.
        auto audio = testSignal (input.length, (unsigned) input.length);
        // The last argument keeps the existing content, so the mono file carries the first channel
        // of the signal.
        if (input.mono)
            audio.setSize (1, input.length, true);
        writeAudio (temp[input.name], audio, input.rate);
        names.add (temp[input.name].getFullPathName());
    }
    ASSERT_EQ (runTool ({ "preset", "save", temp["p.vstpreset"].getFullPathName(), "--set", "width=150", "--set", "dc=on" }).exitCode, 0);

    // Both times must fall inside every input, or that file is refused. The tightest is e.wav,
    // where 0.2 s is sample 9600 of 10000. At 44100 Hz the change at 0.1 s is sample 4410, which
    // is 14.7 blocks of 300, so it lands inside a block. --mono-to-stereo is there for e.wav,
    // though the stereo files are given it as well.
    const juce::StringArray settings { "--preset", temp["p.vstpreset"].getFullPathName(), "--set", "gain=-3", "--automate", "invertR=on@0.1",
                                       "--automate", "mono=on@0.2", "--block", "300", "--mono-to-stereo" };

    // Three jobs and then one, each into its own folder but held against the same single renders,
    // so the number of jobs must not affect the bytes.
    for (const auto* jobs : { "3", "1" })
    {
        SCOPED_TRACE (juce::String ("-j ") + jobs);
        const auto outDir = temp[juce::String ("out-") + jobs];
        auto arguments = juce::StringArray { "render" };
        arguments.addArray (names);
        arguments.addArray ({ "--out-dir", outDir.getFullPathName(), "-j", jobs });
        arguments.addArray (settings);
        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("Wrote 5 of 5 files into " + outDir.getFullPathName())) << run.output;

        for (const auto& input : inputs)
        {
            SCOPED_TRACE (input.name);
            // Made on the first pass and reused on the second. It takes its extension from the
            // output name, so d.ogg is compared as WAV with WAV, and it lies outside the batch's
            // folder so as not to disturb the count below.
            const auto alone = temp[juce::String ("alone-") + input.output];
            if (! alone.exists())
            {
                auto single = juce::StringArray { "render", temp[input.name].getFullPathName(), alone.getFullPathName() };
                single.addArray (settings);
                const auto singleRun = runTool (single);
                ASSERT_EQ (singleRun.exitCode, 0) << singleRun.output;
            }
            const auto output = outDir.getChildFile (input.output);
            ASSERT_TRUE (output.existsAsFile());
            EXPECT_TRUE (bytesOf (output) == bytesOf (alone)) << "the batch wrote other bytes than a render of the file alone";
        }
        // Exactly the five outputs, so a temporary file left beside them would fail here.
        EXPECT_EQ (namesIn (outDir).size(), 5) << namesIn (outDir).joinIntoString (" ");
    }
}

TEST (ToolBatch, FoldersGiveTheirAudioFilesInTheOrderOfTheirNames)
{
    TempFolder temp;
    const auto audio = testSignal (5000, 3);
    // take2 and take10 tell order by number from order by character. The hidden file and the one
    // in the subfolder are real audio, so they are absent from the output because of where they
    // are or what they are called, not because they cannot be read.
    for (const auto* name : { "takes/take10.wav", "takes/take2.flac", "takes/take1.ogg", "takes/.hidden.wav", "takes/sub/deep.wav",
                              "more/last.aif" })
    {
        temp[name].getParentDirectory().createDirectory();
        writeAudio (temp[name], audio, 48000.0);
    }
    temp["takes/notes.txt"].replaceWithText ("not audio");

    const auto run = runTool ({ "render", temp["takes"].getFullPathName(), temp["more/last.aif"].getFullPathName(),
                                "--out-dir", temp["out"].getFullPathName(), "-j", "1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // This list is in the order of namesIn, not the order of rendering; the lines below show the
    // latter, with take2 before take10.
    EXPECT_EQ (namesIn (temp["out"]), (juce::StringArray { "last.aif", "take1.wav", "take10.wav", "take2.flac" }));

    // Plain lines when the output is not a terminal: one a file, in order, then the batch's.
    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    // Four files and the closing line. One job is used so that the files finish in the order they
    // were started.
    ASSERT_EQ (lines.size(), 5) << run.output;
    EXPECT_TRUE (lines[0].startsWith ("take1.ogg -> " + temp["out/take1.wav"].getFullPathName() + "  peak L ")) << lines[0];
    EXPECT_TRUE (lines[1].startsWith ("take2.flac -> ")) << lines[1];
    EXPECT_TRUE (lines[2].startsWith ("take10.wav -> ")) << lines[2];
    EXPECT_TRUE (lines[3].startsWith ("last.aif -> ")) << lines[3];
    EXPECT_TRUE (lines[4].startsWith ("Wrote 4 of 4 files into " + temp["out"].getFullPathName() + " in ")) << lines[4];
    EXPECT_TRUE (lines[4].contains ("x real time")) << lines[4];
    EXPECT_FALSE (run.output.containsChar ('\r'));

    // With --format, each output takes the given extension whatever its input was: WAV, Ogg Vorbis
    // and FLAC all end up as .flac.
    const auto flac = runTool ({ "render", temp["takes"].getFullPathName(), "--out-dir", temp["flac"].getFullPathName(),
                                 "--format", "flac" });
    ASSERT_EQ (flac.exitCode, 0) << flac.output;
    EXPECT_EQ (namesIn (temp["flac"]), (juce::StringArray { "take1.flac", "take10.flac", "take2.flac" }));
}

namespace
{
    struct RefusalCase
    {
        const char* name;
        juce::StringArray arguments;   // after "render"
        int exitCode;
        // Here "@" may stand anywhere and becomes the test folder's path with a slash. The first
        // path in a message goes without it, because the text is only searched for inside the
        // output.
        const char* message;
    };

    // The rows depend on the files laid out in the test body. Folder x holds take.ogg and
    // take.wav, which both map to take.wav. done holds one of the two outputs and full holds both,
    // which gives the singular message and the one with "and 1 more".
    const RefusalCase refusalCases[] = {
        { "SameNameFromTwoFolders", { "@x/take.wav", "@y/take.wav", "--out-dir", "@out" }, 2,
          "x/take.wav and @y/take.wav would both be written to @out/take.wav; render them into different folders" },
        { "SameNameInAnotherFormat", { "@x", "--out-dir", "@out" }, 2, "x/take.ogg and @x/take.wav would both be written to @out/take.wav" },
        { "AFileGivenTwice", { "@y", "@y/take.wav", "--out-dir", "@out" }, 2, "y/take.wav is given twice" },
        { "AnOutputIsAnInput", { "@y/take.wav", "--out-dir", "@y" }, 4, "y/take.wav is also an input; choose another --out-dir" },
        { "AnOutputExists", { "@y/take.wav", "@x/other.wav", "--out-dir", "@done" }, 4, "done/take.wav exists; add --force to replace it" },
        { "OutputsExist", { "@y/take.wav", "@x/other.wav", "--out-dir", "@full" }, 4,
          "full/take.wav and 1 more outputs exist; add --force to replace them" },
        { "AFolderWithoutAudio", { "@empty", "@y/take.wav", "--out-dir", "@out" }, 3, "empty holds no WAV, AIFF, FLAC, Ogg Vorbis or MP3 files" },
        { "OutDirIsAFile", { "@y/take.wav", "--out-dir", "@x/other.wav" }, 4, "x/other.wav is a file, not a folder" },
        { "NoJobs", { "@y/take.wav", "--out-dir", "@out", "-j", "0" }, 2, "-j needs a whole number of jobs from 1 to 256, not '0'" },
        { "AFormatNotWritten", { "@y/take.wav", "--out-dir", "@out", "--format", "mp3" }, 2, "cannot tell the output format from 'take.mp3'" },
        { "JobsWithoutOutDir", { "@y/take.wav", "@single.wav", "-j", "2" }, 2, "-j goes with --out-dir" },
        { "ABadSetting", { "@y/take.wav", "--out-dir", "@out", "--set", "gain=loud" }, 2, "cannot read 'loud' as a value of gain" },
        { "NoInput", { "--out-dir", "@out" }, 2, "usage: zunbel render IN OUT" },
    };

    // GoogleTest finds this through the argument's type, so it has to stay in the same namespace
    // as RefusalCase.
    void PrintTo (const RefusalCase& c, std::ostream* os) { *os << c.name; }

    class BatchRefusal : public ::testing::TestWithParam<RefusalCase> {};
}

TEST_P (BatchRefusal, RefusesBeforeAnyFileIsTouched)
{
    const auto& c = GetParam();
    TempFolder temp;
    const auto audio = testSignal (2000, 1);
    // Every row gets the whole layout, so adding a file here can change another row's outcome: one
    // more in x, for example, adds an input to SameNameInAnotherFormat.
    for (const auto* name : { "x/take.wav", "x/take.ogg", "x/other.wav", "y/take.wav", "done/take.wav", "full/take.wav", "full/other.wav" })
    {
        temp[name].getParentDirectory().createDirectory();
        writeAudio (temp[name], audio, 48000.0);
    }
    temp["empty"].createDirectory();
    temp["empty/readme.txt"].replaceWithText ("nothing to render");
    const auto before = temp.snapshot();

    auto arguments = juce::StringArray { "render" };
    arguments.addArray (withPaths (temp, c.arguments));
    const auto run = runTool (arguments, juce::ChildProcess::wantStdErr);

    EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
    // "@out/take.wav" becomes the full path of out/take.wav in this run's folder, as the tool
    // prints it.
    const auto message = juce::String (c.message).replace ("@", temp.folder.getFullPathName() + "/");
    EXPECT_TRUE (run.output.startsWith ("zunbel: ")) << run.output;
    EXPECT_TRUE (run.output.contains (message)) << run.output << "\nexpected: " << message;
    EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;
    EXPECT_FALSE (temp["out"].exists()) << "the output folder was made";
    EXPECT_TRUE (temp.snapshot() == before) << "a file was changed, added or left behind";
}

INSTANTIATE_TEST_SUITE_P (Tool, BatchRefusal, ::testing::ValuesIn (refusalCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (ToolBatch, ABadFileGetsItsErrorAndTheOthersAreWritten)
{
    TempFolder temp;
    const auto audio = testSignal (20000, 7);
    writeAudio (temp["good1.wav"], audio, 48000.0);
    writeAudio (temp["good2.flac"], audio, 48000.0);
    // The change at 0.1 s is sample 4800, past the last of these 1000 samples but well within the
    // 20000 of the good files.
    writeAudio (temp["short.wav"], testSignal (1000, 2), 48000.0);   // shorter than the automation's time
    writeAudio (temp["mono.wav"], juce::AudioBuffer<float> (1, 1000), 48000.0);
    temp["notes.wav"].replaceWithText ("not audio at all");

    // missing.wav is never created. The four bad files stand between and after the good ones, so
    // good2.flac is written only if the batch carries on past a failure.
    const auto run = runTool (withPaths (temp, { "render", "@good1.wav", "@notes.wav", "@short.wav", "@mono.wav", "@good2.flac",
                                                 "@missing.wav", "--out-dir", "@out", "-j", "2", "--automate", "invertL=on@0.1" }));

    // The first failure in the order given is notes.wav, with 3. A change past the end, as in
    // short.wav, gives 2 when that file is rendered alone, so the code must not come from there.
    EXPECT_EQ (run.exitCode, 3) << "the code of the first file that failed\n" << run.output;
    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    // With two jobs the files may finish in either order, so a line is looked for by how it
    // starts, at any position. Only the closing line has a fixed place.
    const auto hasLine = [&] (const juce::String& start) { return std::any_of (lines.begin(), lines.end(), [&] (auto& l) { return l.startsWith (start); }); };
    EXPECT_EQ (lines.size(), 7) << run.output;
    EXPECT_TRUE (hasLine ("good1.wav -> ")) << run.output;
    EXPECT_TRUE (hasLine ("good2.flac -> ")) << run.output;
    EXPECT_TRUE (hasLine ("zunbel: notes.wav: cannot read " + temp["notes.wav"].getFullPathName() + " as WAV")) << run.output;
    EXPECT_TRUE (hasLine ("zunbel: short.wav: the change of invertL at 0.1 s falls after the end of short.wav")) << run.output;
    EXPECT_TRUE (hasLine ("zunbel: mono.wav: mono.wav is mono and the plug-in takes stereo only")) << run.output;
    EXPECT_TRUE (hasLine ("zunbel: missing.wav: no such file: " + temp["missing.wav"].getFullPathName())) << run.output;
    EXPECT_TRUE (lines[lines.size() - 1].startsWith ("Wrote 2 of 6 files into ")) << run.output;
    EXPECT_TRUE (lines[lines.size() - 1].endsWith ("; 4 failed")) << run.output;

    EXPECT_EQ (namesIn (temp["out"]), (juce::StringArray { "good1.wav", "good2.flac" }));
    // 0.1 s × 48000 is sample 4800, which lies 192 samples into the tenth block of 512. The
    // reference is rendered without the tool, so it also shows that the failures around it left
    // the good file's samples alone.
    const auto expected = renderInProcess (audio, 48000.0, 512, { { 4800, "invertL", 1.0f } });
    EXPECT_TRUE (sameSamples (readAudio (temp["out/good1.wav"]), expected));
}

TEST (ToolBatch, ForceReplacesTheOutputsThatExist)
{
    TempFolder temp;
    const auto audio = testSignal (3000, 5);
    temp["in"].createDirectory();
    writeAudio (temp["in/take.wav"], audio, 48000.0);
    temp["out"].createDirectory();
    // Not audio, so the comparison below can only succeed if the file was really replaced.
    temp["out/take.wav"].replaceWithText ("an old render");

    const auto run = runTool ({ "render", temp["in"].getFullPathName(), "--out-dir", temp["out"].getFullPathName(), "--force" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (sameSamples (readAudio (temp["out/take.wav"]), renderInProcess (audio, 48000.0, 512, {})));
}

TEST (ToolBatch, OnATerminalOneProgressLineStandsForTheWholeBatch)
{
    TempFolder temp;
    // script takes the whole command as one string and hands it to a shell, so the tool's path and
    // every file path carry their own quotes.
    juce::StringArray command { "\"" ZUNBEL_TOOL "\"", "render" };
    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
    {
        writeAudio (temp[name], testSignal (48000, 9), 48000.0);
        command.add (temp[name].getFullPathName().quoted());
    }
    command.addArray ({ "--out-dir", temp["out"].getFullPathName().quoted(), "-j", "1" });

    // script(1) gives the tool a terminal of its own and passes on what it shows.
    RunningProcess script ({ "script", "--quiet", "--return", "--command", command.joinIntoString (" "), "/dev/null" });
    const auto run = script.wait();
    // --return makes script exit with the tool's own code; without it a failed render could go
    // unnoticed here.
    ASSERT_TRUE (run.exited && run.exitCode == 0) << run.describe();

    // Every drawing of the bar starts at the line's beginning and names the files done.
    const auto drawings = juce::StringArray::fromTokens (run.output, "\r", "");
    int bars = 0;
    for (const auto& drawing : drawings)
        if (drawing.startsWith ("[") && drawing.contains ("% ") && drawing.contains ("/3 files"))
            ++bars;
    // A lower bound only, since how often the bar is redrawn can vary with the speed of the
    // machine. For the same reason the next check accepts a bar that was last seen at 2/3.
    EXPECT_GE (bars, 3) << run.output;
    EXPECT_TRUE (run.output.contains ("3/3 files") || run.output.contains ("2/3 files")) << run.output;
    for (const auto* name : { "a.wav -> ", "b.wav -> ", "c.wav -> ", "Wrote 3 of 3 files into " })
        EXPECT_TRUE (run.output.contains (name)) << run.output;
}
