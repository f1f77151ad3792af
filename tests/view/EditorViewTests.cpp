// The editor opened by a host through the module's VST3 view, in a real window (needs a display).

#include "BuiltModule.h"
#include "DesktopAtoms.h"
#include "MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace
{
    struct DesktopAtomsForTheRun : ::testing::Environment
    {
        void SetUp() override { atoms = std::make_unique<DesktopAtoms>(); }
        void TearDown() override { atoms.reset(); }
        std::unique_ptr<DesktopAtoms> atoms;
    };

    [[maybe_unused]] const auto* const desktopAtoms = ::testing::AddGlobalTestEnvironment (new DesktopAtomsForTheRun());
}

TEST (EditorView, OpensResizesWithinLimitsAndClosesBeforeTheInstance)
{
    ASSERT_TRUE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr) << "no display";

    auto instance = built_module::load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (instance->getActiveEditor(), editor.get());
        EXPECT_EQ (editor->getWidth(), 820);
        EXPECT_EQ (editor->getHeight(), 420);

        editor->addToDesktop (0);
        editor->setVisible (true);
        EXPECT_TRUE (editor->isShowing());

        struct Case { int askedW, askedH, w, h; };
        for (auto c : { Case { 1000, 600, 1000, 600 }, Case { 600, 300, 720, 380 }, Case { 2000, 1000, 1400, 800 } })
        {
            editor->setSize (c.askedW, c.askedH);
            EXPECT_EQ (editor->getWidth(), c.w) << c.askedW << "x" << c.askedH;
            EXPECT_EQ (editor->getHeight(), c.h) << c.askedW << "x" << c.askedH;
        }

        // Closed the way a host closes it: the view is removed while its window still exists.
        instance->editorBeingDeleted (editor.get());
    }

    EXPECT_EQ (instance->getActiveEditor(), nullptr);
    instance.reset();
}

// A host keeps the locale it chose (here the C locale, as hosts keep it for the numbers in their
// files) while the user's environment names another: the plug-in's editor drawing its text must
// not switch the host's locale to the environment's.
TEST (EditorView, DrawingItsTextLeavesTheHostsLocaleAsItWas)
{
    ASSERT_TRUE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr) << "no display";

    const auto* previous = std::getenv ("LC_ALL");
    const std::string previousLcAll = previous != nullptr ? previous : "";
    ::setenv ("LC_ALL", "C.UTF-8", 1);
    auto environmentLocale = ::newlocale (LC_ALL_MASK, "", (locale_t) 0);
    ASSERT_NE (environmentLocale, (locale_t) 0) << "this system has no C.UTF-8 locale to name in the environment";
    ::freelocale (environmentLocale);
    const std::string hostLocale = std::setlocale (LC_ALL, "C");

    {
        auto instance = built_module::load();
        ASSERT_NE (instance, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        message_loop::runFor (1500);
        EXPECT_EQ (std::setlocale (LC_ALL, nullptr), hostLocale) << "the editor's drawing switched the host's locale";

        instance->editorBeingDeleted (editor.get());
    }

    if (previous != nullptr)
        ::setenv ("LC_ALL", previousLcAll.c_str(), 1);
    else
        ::unsetenv ("LC_ALL");
}
