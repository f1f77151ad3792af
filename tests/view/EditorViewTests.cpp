// The editor opened by a host through the module's VST3 view, in a real window (needs a display).

#include "BuiltModule.h"
#include "DesktopAtoms.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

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
