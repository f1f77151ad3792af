/*
 * Checks the editor's geometry in pixels. A table gives the expected rectangles for two window
 * sizes, and one parameterised test sets each size and compares the areas and controls with it.
 * Two further tests cover the opening size with its resize limits, and how space is shared out at
 * the largest size.
 */
#include "EditorAccess.h"

#include <gtest/gtest.h>

namespace
{
    using R = juce::Rectangle<int>;

    // Expected positions for one window size, in the editor's coordinates. Entries are filled by
    // position, so a field moved here must move in every table row too.
    struct LayoutCase
    {
        int width, height;
        R header, title, knobPanel, switchPanel, meterPanel;
        R gainColumn, gainSlider; int gainTextBox; R gainLabel;
        R bassColumn, bassSlider;
        R correlation;
        std::array<int, 6> switchX; int switchY, switchW;
        R meterLeft, meterRight;
    };

    // GoogleTest calls this to print a failing case as, say, 820x420 instead of dumping its bytes.
    void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

    // Rounding explains the uneven numbers. At 820 wide the inner row is 658: four knob columns
    // take 164 each and the last gets the remainder, 166. Six buttons with five gaps of 8 get (658
    // - 40) / 6 = 103 each. At 720 the row is 558, giving columns of 139 and 141 and buttons of
    // 86.
    const LayoutCase layoutCases[] {
        { 820, 420, { 22, 18, 776, 54 }, { 32, 26, 756, 38 }, { 22, 80, 678, 186 }, { 22, 274, 678, 120 }, { 708, 80, 90, 314 },
          { 32, 90, 164, 166 }, { 48, 106, 132, 150 }, 132, { 32, 90, 164, 16 },
          { 524, 90, 166, 166 }, { 541, 106, 132, 150 },
          { 32, 354, 658, 30 },
          { 32, 143, 254, 365, 476, 587 }, 297, 103,
          { 722, 92, 28, 270 }, { 756, 92, 28, 270 } },
        { 720, 380, { 22, 18, 676, 54 }, { 32, 26, 656, 38 }, { 22, 80, 578, 146 }, { 22, 234, 578, 120 }, { 608, 80, 90, 274 },
          { 32, 90, 139, 126 }, { 55, 106, 92, 110 }, 92, { 32, 90, 139, 16 },
          { 449, 90, 141, 126 }, { 473, 106, 92, 110 },
          { 32, 314, 558, 30 },
          { 32, 126, 220, 314, 408, 502 }, 257, 86,
          { 622, 92, 28, 230 }, { 656, 92, 28, 230 } },
    };
}

class EditorLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P (EditorLayout, EveryAreaAndControlSitsWhereItBelongs)
{
    const auto& c = GetParam();
    TamskZunbelProcessor processor;
    TamskZunbelEditor editor (processor);
    // The layout is redone within this call, so the areas can be read straight afterwards.
    editor.setSize (c.width, c.height);
    TamskZunbelEditorInspector inspect (editor);

    EXPECT_EQ (inspect.headerArea(), c.header);
    EXPECT_EQ (inspect.titleArea(), c.title);
    EXPECT_EQ (inspect.knobPanelArea(), c.knobPanel);
    EXPECT_EQ (inspect.switchPanelArea(), c.switchPanel);
    EXPECT_EQ (inspect.meterPanelArea(), c.meterPanel);
    EXPECT_EQ (inspect.correlationArea(), c.correlation);

    EXPECT_EQ (inspect.slider (0).getBounds(), c.gainSlider);
    EXPECT_EQ (inspect.slider (0).getTextBoxWidth(), c.gainTextBox);
    EXPECT_EQ (inspect.knobLabel (0).getBounds(), c.gainLabel);
    EXPECT_EQ (inspect.slider (3).getBounds(), c.bassSlider);
    // A label takes the top 16 pixels of its column at full column width, while the slider below
    // it may be narrower.
    EXPECT_EQ (inspect.knobLabel (3).getBounds(), c.bassColumn.withHeight (16));

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (inspect.switchButton (i).getBounds(), R (c.switchX[(size_t) i], c.switchY, c.switchW, 34)) << i;

    EXPECT_EQ (inspect.meterLeft().getBounds(), c.meterLeft);
    EXPECT_EQ (inspect.meterRight().getBounds(), c.meterRight);
}

// These cases are reported under Sizes/EditorLayout, apart from the plain tests that use the suite
// name alone.
INSTANTIATE_TEST_SUITE_P (Sizes, EditorLayout, ::testing::ValuesIn (layoutCases));

TEST (EditorLayout, OpensAt820x420AndKeepsWithinTheResizeLimits)
{
    TamskZunbelProcessor processor;
    TamskZunbelEditor editor (processor);
    EXPECT_EQ (editor.getWidth(), 820);
    EXPECT_EQ (editor.getHeight(), 420);
    EXPECT_TRUE (editor.isResizable());

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 720);
    EXPECT_EQ (constrainer->getMinimumHeight(), 380);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1400);
    EXPECT_EQ (constrainer->getMaximumHeight(), 800);
    // A ratio of zero means that width and height may be changed independently.
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 0.0);

    struct Case { int askedW, askedH, w, h; };
    // One size below both minimums, one above both maximums and one within them, which must pass
    // unchanged. setBoundsConstrained is used because setSize would not apply the limits.
    for (auto c : { Case { 600, 300, 720, 380 }, Case { 2000, 1000, 1400, 800 }, Case { 1000, 500, 1000, 500 } })
    {
        editor.setBoundsConstrained ({ 0, 0, c.askedW, c.askedH });
        EXPECT_EQ (editor.getWidth(), c.w) << c.askedW;
        EXPECT_EQ (editor.getHeight(), c.h) << c.askedH;
    }
}

TEST (EditorLayout, AtTheLargestSizeKnobsGrowAndPanelsKeepTheirDepth)
{
    TamskZunbelProcessor processor;
    TamskZunbelEditor editor (processor);
    editor.setSize (1400, 800);
    TamskZunbelEditorInspector inspect (editor);

    EXPECT_EQ (inspect.meterPanelArea().getWidth(), 90);
    EXPECT_EQ (inspect.switchPanelArea().getHeight(), 120);
    // The row is 1238 wide here, so three columns get 309 and the last gets 311. The sliders now
    // fill their columns, whereas at the smaller sizes the height keeps them narrower.
    const int expectedWidths[] { 309, 309, 309, 311 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (inspect.knobLabel (i).getWidth(), expectedWidths[i]) << i;
        EXPECT_EQ (inspect.slider (i).getWidth(), expectedWidths[i]) << i;
        EXPECT_EQ (inspect.slider (i).getTextBoxWidth(), expectedWidths[i]) << i;
    }

    // Six equal buttons with 8-pixel gaps from the left edge of the row.
    const int rowX = inspect.switchPanelArea().getX() + 10;
    // The first button sets the expected width for the rest. Here it is (1238 - 40) / 6, rounded
    // down to 199, and the leftover pixels stay at the right end.
    const int w = inspect.switchButton (0).getWidth();
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (inspect.switchButton (i).getWidth(), w);
        EXPECT_EQ (inspect.switchButton (i).getX(), rowX + i * (w + 8));
    }
}
