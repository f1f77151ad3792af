// The Windows module against the Linux module, through the files the Linux side wrote
// (ZUNBEL_CROSS_DIR): the same parameters, the Linux states restoring and saving the same bytes,
// and the same output, bit for bit, for every setting. The states this module saves are left in
// the folder for the Linux side to restore.

#include "CrossPlatformData.h"

#include <gtest/gtest.h>

using namespace cross_platform;

namespace
{
    juce::File exchangeFolder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("ZUNBEL_CROSS_DIR", {}));
    }

    class CrossPlatform : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = exchangeFolder();
            if (folder == juce::File() || ! inputFile (folder).existsAsFile())
                GTEST_SKIP() << "no output of the Linux module to compare with (ZUNBEL_CROSS_DIR)";
            ASSERT_NE (module.factory, nullptr) << vst3_host::loadError();
        }

        juce::File folder;
        vst3_host::LoadedModule module;
    };
}

TEST_F (CrossPlatform, ParametersAreTheLinuxModules)
{
    vst3_host::Plugin plugin (module);
    ASSERT_TRUE (plugin.isValid());
    juce::StringArray linuxLines;
    parametersFile (folder).readLines (linuxLines);
    const auto windowsLines = describeParameters (plugin);
    ASSERT_EQ (windowsLines.size(), linuxLines.size());
    for (int i = 0; i < windowsLines.size(); ++i)
        EXPECT_EQ (windowsLines[i], linuxLines[i]);
}

TEST_F (CrossPlatform, LinuxStatesRestoreAndSoundTheSame)
{
    const auto input = readSignal (inputFile (folder));
    const auto cases = countCases (folder);
    ASSERT_GT (cases, 0);
    ASSERT_FALSE (input.left.empty());

    for (int i = 0; i < cases; ++i)
    {
        SCOPED_TRACE ("setting " + std::to_string (i) + " at " + std::to_string (sampleRateFor (i)) + " Hz");
        const auto fromLinux = readBytes (linuxState (folder, i));
        vst3_host::Plugin plugin (module, sampleRateFor (i));
        ASSERT_TRUE (plugin.isValid());
        ASSERT_EQ (plugin.restore (fromLinux.data(), fromLinux.size()), Steinberg::kResultOk);

        const auto saved = plugin.componentState();
        EXPECT_TRUE (saved == fromLinux) << "the restored state saves other bytes";
        EXPECT_TRUE (writeBytes (windowsState (folder, i), saved));

        const auto output = render (plugin, input);
        EXPECT_EQ (firstDifference (readSignal (linuxOutput (folder, i)), output), "");
    }
}
