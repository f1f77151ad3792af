/*
 * Measures audio files on several threads, judges them against limits and reports each as text,
 * JSON or CSV; with --fix it also renders mended copies. A file's results travel in its FileCheck:
 * checkFile() fills in the measurement and findings, mend() adds the copy and its proof, and
 * print() reports them. A ToolFailure about one file is kept in its FileCheck, so the others carry
 * on. runCheck() prints during the checks, or after the mending when there is any, and then takes
 * the exit code from all the results.
 */
#include "check/CheckPicture.h"
#include "check/CheckReport.h"
#include "render/BatchPlan.h"
#include "render/RenderFile.h"
#include "shared/AudioFiles.h"
#include "shared/Commands.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>

namespace
{
    constexpr auto checkUsage = "zunbel check IN... [-j N] [--json | --csv] [--fail-on info|warning|error|none] "
                                "[--true-peak-limit DBTP] [--fix OUT-DIR [--force]] [--plot DIR] [--read-truncated] "
                                "[--block N] [--plugin PATH]";

    enum class Output { text, json, csv };

    // What every file of a check is measured and judged with.
    struct CheckSettings
    {
        int blockSize = 512;
        juce::File plotFolder;        // where the pictures go, if anywhere
        FindingLimits limits;
        bool readTruncated = false;
        bool bands = false;           // measured when fixes are to be proven
    };

    double truePeakLimitFrom (const CommandLine& line)
    {
        const auto text = line.lastValueOf ("--true-peak-limit", "-1");
        const auto value = text.getDoubleValue();
        // getDoubleValue() reads a leading number and ignores what follows, so the character test
        // is what turns away "-1dB".
        if (text.isEmpty() || ! text.containsOnly ("0123456789.-+") || value < -30.0 || value > 0.0)
            fail (ExitCode::usage, "--true-peak-limit takes a level in dBTP from -30 to 0, not '" + text + "'");
        return value;
    }

    // A fix of sign changes and channel swaps alone leaves every sample on its step, and rounding
    // gives the values back exactly; any other setting moves samples between steps, and an
    // output of 16 bits or fewer is then dithered rather than left with rounding distortion.
    bool movesSamplesBetweenSteps (const juce::StringArray& settings)
    {
        // One setting outside the three is enough: "swap=on" alone gives false, "swap=on" with
        // "gain=-3" gives true.
        for (const auto& setting : settings)
            if (! (setting.startsWith ("invertL=") || setting.startsWith ("invertR=") || setting.startsWith ("swap=")))
                return true;
        return false;
    }

    juce::String pictureTitle (const FileCheck& check)
    {
        // Loudness and correlation are optional in a measurement, and a figure that is absent is
        // left out of the title rather than shown as zero.
        const auto& m = check.measurement;
        juce::StringArray parts { check.file.getFileName() };
        if (m.integratedLufs)
            parts.add (figureText (*m.integratedLufs, 1) + " LUFS");
        if (m.stereo && m.stereo->correlation)
            parts.add ("correlation " + figureText (*m.stereo->correlation, 2));
        juce::StringArray ids;
        for (const auto& finding : check.findings)
            ids.add (finding.id);
        parts.add (ids.isEmpty() ? juce::String ("no findings") : ids.joinIntoString (", "));
        return parts.joinIntoString ("   ");
    }

    void writePicture (const FileCheck& check, const CheckPicture& picture, const juce::File& folder)
    {
        const auto file = folder.getChildFile (check.file.getFileNameWithoutExtension() + ".png");
        juce::PNGImageFormat png;
        // The picture is encoded in memory first, so a failed encoding leaves an older picture of
        // that name untouched.
        juce::MemoryOutputStream bytes;
        if (! png.writeImageToStream (picture.draw (pictureTitle (check)), bytes)
            || ! file.replaceWithData (bytes.getData(), bytes.getDataSize()))
            fail (ExitCode::badOutput, "cannot write " + file.getFullPathName());
    }

    FileCheck checkFile (const juce::File& file, const CheckSettings& settings, bool withPicture = true)
    {
        FileCheck check;
        check.file = file;
        // checkFile() runs on the threads of checkAll(), where an exception that got out would end
        // the whole process. A failure is stored instead, beside whatever was filled in before it;
        // with a failed picture, that includes the findings.
        try
        {
            const auto reader = AudioFiles::openReader (file);
            std::optional<CheckPicture> picture;
            // Needs a plot folder, for which a default File means none, and at least two channels.
            if (withPicture && settings.plotFolder != juce::File() && reader->numChannels >= 2)
                picture.emplace (reader->lengthInSamples, reader->sampleRate, settings.limits.truePeakDb);

            MeasureOptions options;
            options.blockSize = settings.blockSize;
            // Points into the local optional, which has to outlive measure(); the picture is drawn
            // only after that call.
            options.picture = picture ? &*picture : nullptr;
            options.bands = settings.bands;
            options.readTruncated = settings.readTruncated;
            check.measurement = measure (*reader, file, options);
            check.findings = findingsFor (check.measurement, settings.limits);

            // A DC fix can raise the true peak that a gain of the same mend is to bring under.
            const auto found = [&] (const char* id)
            {
                return std::any_of (check.findings.begin(), check.findings.end(), [&] (const Finding& f) { return f.id == id; });
            };
            // Both findings must be known before this second pass over the file makes sense, so it
            // cannot be part of the first. The findings are then worked out again, because the
            // measurement they rest on has changed.
            if (found ("dc-offset") && found ("true-peak"))
            {
                measureTruePeakWithoutOffset (*reader, check.measurement, settings.blockSize);
                check.findings = findingsFor (check.measurement, settings.limits);
            }
            if (picture)
                writePicture (check, *picture, settings.plotFolder);
        }
        catch (const ToolFailure& failure)
        {
            check.failure = failure;
        }
        return check;
    }

    void print (const FileCheck& check, Output output)
    {
        // A failed file is named on standard error and still gets its entry on standard output
        // below.
        if (check.failure)
            std::cerr << "zunbel: " << check.file.getFileName() << ": " << check.failure->message << std::endl;

        if (output == Output::json)
            std::cout << CheckReport::json (check) << "\n";
        else if (output == Output::csv)
            std::cout << CheckReport::csvRow (check) << "\n";
        else
            std::cout << CheckReport::text (check);
        // Flushed for each file, so a program reading from a pipe gets every result as it is
        // printed.
        std::cout << std::flush;
    }

    // Checks every file in up to 'jobs' threads; 'done' hears of each file in the given order, as
    // soon as it and all before it are done.
    std::vector<FileCheck> checkAll (const juce::Array<juce::File>& files, int jobs, const CheckSettings& settings,
                                     const std::function<void (const FileCheck&)>& done)
    {
        std::vector<FileCheck> checks ((size_t) files.size());
        // A vector<bool> packs its flags into shared words, so even different elements may only be
        // written under the lock.
        std::vector<bool> finished (checks.size(), false);
        std::mutex order;
        size_t told = 0;
        std::atomic<size_t> next { 0 };

        auto work = [&]
        {
            // The atomic counter gives each index to one thread only. Each thread ends on its
            // first index past the end, so the counter finishes above the number of files.
            for (auto index = next++; index < checks.size(); index = next++)
            {
                // Done before taking the lock; inside it, the files would be checked one at a
                // time.
                auto check = checkFile (files[(int) index], settings);
                const std::lock_guard<std::mutex> hold (order);
                checks[index] = std::move (check);
                finished[index] = true;
                // Tells of the unbroken run of finished files. If the third of three ends first,
                // nothing is told; the first then releases itself, and the second releases both
                // itself and the third. The lock is held meanwhile, so calls to 'done' do not
                // overlap.
                for (; told < checks.size() && finished[told]; ++told)
                    done (checks[told]);
            }
        };

        std::vector<std::thread> threads;
        // No more threads than files: 8 jobs for 3 files start 3. The lower bound of 1 covers an
        // empty list or a job count below 1.
        for (int i = 0; i < std::max (1, std::min (jobs, files.size())); ++i)
            threads.emplace_back (work);
        for (auto& thread : threads)
            thread.join();
        return checks;
    }

    // Why a file with findings gets no mended copy, or nothing when it gets one.
    juce::String cannotMend (const FileCheck& check)
    {
        // An empty answer here does not mean the file can be mended, so mendAll() tests for a
        // failure and for missing findings itself.
        if (check.failure || check.findings.empty())
            return {};
        if (fixOf (check.findings).isEmpty())
            return "no setting of the plug-in mends what was found";
        if (check.measurement.fileChannels != 2)
            return "the plug-in renders stereo files only";
        if (check.measurement.isCutShort())
            return "the file is cut short; mend it from a complete copy";
        return {};
    }

    // Renders one file through the plug-in with its suggested settings, the way `render` does,
    // into a file of the input's kind, checks what came out and proves the fix on it against the
    // original; a mended file that does not prove out is deleted.
    void mend (FileCheck& check, const juce::File& out, const CommandLine& line, const CheckSettings& settings)
    {
        FileCheck::Mended mended;
        mended.output = out;
        mended.settings = fixOf (check.findings);
        try
        {
            const auto reader = AudioFiles::openReader (check.file);
            auto plugin = loadPlugin (line, reader->sampleRate, settings.blockSize);

            // The settings are put into the form of command-line words, so they are parsed as
            // typed --set options would be.
            juce::StringArray words;
            for (const auto& setting : mended.settings)
                words.addArray ({ "--set", setting });
            const auto recipe = RenderRecipe::read (CommandLine::parse (words, { "--set" }, {}), plugin, settings.blockSize);
            auto kind = AudioFiles::keeping (*reader, out, mended.kindChange);
            // Judged by the output's depth, not the input's: a 16-bit output with a gain change is
            // dithered, a 24-bit one or a mere channel swap is not.
            kind.dither = kind.bitsPerSample <= 16 && movesSamplesBetweenSteps (mended.settings);
            renderFile (recipe, *reader, plugin, out, false, {}, kind);

            // Checked with the same settings as the original, so the two measurements can be
            // compared, but without a picture.
            const auto again = checkFile (out, settings, false);
            // Thrown again so that a failed second check is stored by the handler below, like a
            // failed render.
            if (again.failure)
                throw *again.failure;
            mended.findings = again.findings;
            mended.proof = proveFix (check.measurement, check.findings, again.measurement, again.findings);
            if (! mended.proof.proven())
                out.deleteFile();
        }
        catch (const ToolFailure& failure)
        {
            mended.failure = failure;
        }
        // Set after a failure as well; runCheck() looks for the failure in here.
        check.mended = std::move (mended);
    }

    void mendAll (std::vector<FileCheck>& checks, const CommandLine& line, const CheckSettings& settings)
    {
        BatchOptions options;
        options.outDir = fileFromArgument (line.lastValueOf ("--fix"));
        options.force = line.has ("--force");
        // Grows in step with options.inputs, so the same index finds a file's check and its
        // planned output in the loop below. The pointers stay valid because 'checks' is not
        // resized meanwhile.
        std::vector<FileCheck*> toMend;
        for (auto& check : checks)
        {
            check.fixSkipped = cannotMend (check);
            if (! check.failure && check.fixSkipped.isEmpty() && ! check.findings.empty())
            {
                options.inputs.add (check.file.getFullPathName());
                toMend.push_back (&check);
            }
        }
        // With nothing to mend, the output folder is not created.
        if (toMend.empty())
            return;

        // The outputs are planned together before the first is rendered, so a failure in the
        // planning comes before any of them is written.
        const auto plan = BatchPlan::make (options);
        if (! plan.outDir.isDirectory() && ! plan.outDir.createDirectory())
            fail (ExitCode::badOutput, "cannot create the folder " + plan.outDir.getFullPathName());

        for (size_t i = 0; i < toMend.size(); ++i)
            mend (*toMend[i], plan.entries[i].out, line, settings);
    }
}

int runCheck (const juce::StringArray& words)
{
    const auto line = CommandLine::parse (words, { "-j", "--jobs", "--fail-on", "--fix", "--plot", "--block", "--plugin", "--true-peak-limit" },
                                          { "--json", "--csv", "--force", "--read-truncated" });
    if (line.positional.isEmpty())
        fail (ExitCode::usage, "usage: " + juce::String (checkUsage));
    if (line.has ("--json") && line.has ("--csv"))
        fail (ExitCode::usage, "--json and --csv go one at a time");
    if (line.has ("--force") && line.valuesOf ("--fix").isEmpty())
        fail (ExitCode::usage, "--force goes with --fix");

    const auto failOnText = line.lastValueOf ("--fail-on", "error");
    // For "none" the value stays empty, which the last loop of this function takes as no severity
    // at all; any other word without a severity is refused.
    const auto failOn = severityNamed (failOnText);
    if (! failOn && failOnText != "none")
        fail (ExitCode::usage, "--fail-on takes info, warning, error or none, not '" + failOnText + "'");

    const bool mending = ! line.valuesOf ("--fix").isEmpty();
    CheckSettings settings;
    settings.blockSize = parseWholeNumber ("--block", line.lastValueOf ("--block", "512"), 65536, "samples");
    settings.limits.truePeakDb = truePeakLimitFrom (line);
    settings.readTruncated = line.has ("--read-truncated");
    // Proving a fix compares the bands of the original with those of the result, so they are
    // measured from the first check on.
    settings.bands = mending;
    const auto jobs = jobsFrom (line);
    const auto output = line.has ("--json") ? Output::json : line.has ("--csv") ? Output::csv : Output::text;

    juce::StringArray inputs;
    for (const auto& input : line.positional)
        inputs.add (fileFromArgument (input).getFullPathName());
    const auto files = BatchPlan::inputFiles (inputs);

    // Printed after the options and inputs have been read, so a mistake in those does not leave a
    // lone header on standard output.
    if (output == Output::csv)
        std::cout << CheckReport::csvHeader() << "\n";

    if (! line.valuesOf ("--plot").isEmpty())
        settings.plotFolder = fileFromArgument (line.lastValueOf ("--plot"));
    // Made before the threads start, since each of them may write a picture into it.
    if (settings.plotFolder != juce::File() && ! settings.plotFolder.isDirectory() && ! settings.plotFolder.createDirectory())
        fail (ExitCode::badOutput, "cannot create the folder " + settings.plotFolder.getFullPathName());

    // When mending, nothing is printed yet, because the report of a file also covers its mended
    // copy.
    auto checks = checkAll (files, jobs, settings, [&] (const FileCheck& check) { if (! mending) print (check, output); });
    if (mending)
    {
        mendAll (checks, line, settings);
        for (const auto& check : checks)
            print (check, output);
    }

    // The loops from here on rank the outcomes: a file that could not be checked, a mend that
    // failed, a fix that did not prove out, then the findings. Within a rank the first file in
    // order decides, so an unreadable last file outweighs findings in the first.
    for (const auto& check : checks)
        if (check.failure)
            return (int) check.failure->code;

    for (const auto& check : checks)
        if (check.mended && check.mended->failure)
            return (int) check.mended->failure->code;

    for (const auto& check : checks)
        if (check.mended && check.mended->failed())
            return (int) ExitCode::fixFailed;

    // These are the findings of the originals, so a file whose fix was proven still counts. The
    // comparison relies on severities being ordered from mild to bad: with "warning", an error
    // counts too.
    for (const auto& check : checks)
        for (const auto& finding : check.findings)
            if (failOn && finding.severity >= *failOn)
                return (int) ExitCode::findings;
    return (int) ExitCode::ok;
}
