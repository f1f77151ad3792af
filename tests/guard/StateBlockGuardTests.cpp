// The guard in front of the XML reader, built here with the framework's assertions reported, so
// that a framework assertion fired on a state's bytes fails the test as it would stop a debug build.

#include "StateBlockGuard.h"

#include <gtest/gtest.h>

namespace
{
    // JUCE sends a reported assertion to the current logger, and there is one for the whole
    // process, so a single recorder lives at a time and takes itself out before its messages are
    // destroyed.
    struct AssertionRecorder final : juce::Logger
    {
        AssertionRecorder() { juce::Logger::setCurrentLogger (this); }
        ~AssertionRecorder() override { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String& message) override { messages.add (message); }
        juce::StringArray messages;
    };

    // Four bytes of a fixed number, four of length, the text and a zero byte: a 13-byte text makes
    // a 22-byte block. writeInt stores both numbers little-endian.
    juce::MemoryBlock block (const std::string& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // Strips the 8 bytes in front and the zero byte behind. Exactly 9 bytes give an empty string,
    // which stays distinct from "(nothing)".
    std::string textOf (const juce::MemoryBlock& guarded)
    {
        if (guarded.getSize() < 9)
            return "(nothing)";
        return { static_cast<const char*> (guarded.getData()) + 8, guarded.getSize() - 9 };
    }
}

TEST (StateBlockGuard, AnyTextIsReadWithoutTheFrameworkAsserting)
{
    struct Case { const char* name; std::string text; std::string expected; };
    // In the malformed case 0xff and the 0xc3 without a continuation byte each become the three
    // bytes of U+FFFD, so the text grows by four. The Spanish literals are split after \xb1
    // because the escape would otherwise take the following a as another hex digit.
    const Case cases[] {
        { "plain", "<PARAMETERS><PARAM id=\"gain\" value=\"3\"/></PARAMETERS>",
          "<PARAMETERS><PARAM id=\"gain\" value=\"3\"/></PARAMETERS>" },
        { "Spanish text", "<PARAMETERS><NOTA texto=\"Ganancia, anchura y se\xc3\xb1" "al\"/></PARAMETERS>",
          "<PARAMETERS><NOTA texto=\"Ganancia, anchura y se\xc3\xb1" "al\"/></PARAMETERS>" },
        { "four-byte characters", "<PARAMETERS a=\"\xf0\x9f\x8e\x9a\"/>", "<PARAMETERS a=\"\xf0\x9f\x8e\x9a\"/>" },
        { "malformed bytes", "<PARAMETERS a=\"\xff\xc3\"/>", "<PARAMETERS a=\"\xef\xbf\xbd\xef\xbf\xbd\"/>" },
        { "the replacement character itself", "<P a=\"\xef\xbf\xbd\"/>", "<P a=\"\xef\xbf\xbd\"/>" },
        { "document type after non-ASCII text", "<P a=\"\xc3\xa9\"/><!DOCTYPE x>", "(nothing)" },
    };

    for (const auto& c : cases)
    {
        AssertionRecorder assertions;
        const auto guarded = StateBlockGuard::readable (block (c.text).getData(), (int) block (c.text).getSize());
        EXPECT_EQ (textOf (guarded), c.expected) << c.name;
        EXPECT_TRUE (assertions.messages.isEmpty()) << c.name << ": " << assertions.messages.joinIntoString ("; ");
    }
}

TEST (StateBlockGuard, NoDataGivesNothingWhateverTheSize)
{
    // With a null pointer the size alone must not lead to a read, whether it is below, at or far
    // above the 9 bytes of an empty block.
    for (const int size : { 0, 1, 9, 64, 1 << 20 })
        EXPECT_EQ (StateBlockGuard::readable (nullptr, size).getSize(), 0u) << size;
}
