/*
 * Checks how settings travel through a saved state block: a magic number and a length of four
 * bytes each, XML text and a closing zero byte. Small helpers build such a block from hand-written
 * XML or take one from a processor, and restore hands it to a processor, whose parameters are then
 * read back or saved again for comparison. Rows of a case table get a fresh processor, so nothing
 * left over from one restore can reach the next. A block that cannot be used has to leave both the
 * parameter values and the saved bytes as they were.
 */
#include "ParamIDs.h"
#include "ProcessorHelpers.h"
#include "TamskZunbelProcessor.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace testing_helpers;

namespace
{
    juce::MemoryBlock stateOf (TamskZunbelProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // A state block in the saved format around the given XML text.
    juce::MemoryBlock blockFromXml (const juce::String& xml)
    {
        juce::MemoryOutputStream out;
        // writeInt stores the low byte first, so 0x21324356 becomes the bytes 56 43 32 21, which
        // read "VC2!".
        out.writeInt (0x21324356);
        const auto utf8 = xml.toUTF8();
        // sizeInBytes includes the terminating zero, which the length field leaves out: "<a/>"
        // gives 5 - 1 = 4.
        const auto length = (int) utf8.sizeInBytes() - 1;
        out.writeInt (length);
        out.write (utf8.getAddress(), (size_t) length);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    void restore (TamskZunbelProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    // Normalised values in the order of the parameter list, so the vectors of two processors line
    // up and can be compared as a whole.
    std::vector<float> allValues (TamskZunbelProcessor& processor)
    {
        std::vector<float> values;
        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());
        return values;
    }

    // Skips the 8 header bytes and drops the terminator, which is why 9 bytes are taken off the
    // size. The block has to be at least that long.
    juce::String xmlOf (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }
}

TEST (State, BlockLayoutMagicLengthAndTerminator)
{
    TamskZunbelProcessor processor;
    const auto block = stateOf (processor);
    // ASSERT rather than EXPECT, because the reads at fixed offsets below need the header and
    // terminator to be there.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto xml = xmlOf (block);
    // The declaration is followed by a space where a line break could stand, since the XML is
    // written on a single line.
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>")) << xml;
    EXPECT_FALSE (xml.containsChar ('\n'));
    // Values are saved as text in real units, not normalised: width is 100.0 and the bass corner
    // 120.0. A fresh processor writes all ten although none was changed.
    const std::pair<juce::String, const char*> defaults[] {
        { ParamIDs::gain, "0.0" }, { ParamIDs::pan, "0.0" }, { ParamIDs::width, "100.0" }, { ParamIDs::invertL, "0.0" },
        { ParamIDs::invertR, "0.0" }, { ParamIDs::swap, "0.0" }, { ParamIDs::mono, "0.0" }, { ParamIDs::bassMono, "0.0" },
        { ParamIDs::bassHz, "120.0" }, { ParamIDs::dc, "0.0" },
    };
    for (const auto& [id, value] : defaults)
        EXPECT_TRUE (xml.contains ("<PARAM id=\"" + id + "\" value=\"" + value + "\"/>")) << id << "\n" << xml;
}

TEST (State, RoundTripIntoAnotherInstance)
{
    TamskZunbelProcessor source;
    setParameter (source.apvts, ParamIDs::gain, -6.0f);
    setParameter (source.apvts, ParamIDs::mono, 1.0f);
    setParameter (source.apvts, ParamIDs::bassHz, 87.0f);
    setParameter (source.apvts, ParamIDs::pan, -35.0f);

    TamskZunbelProcessor target;
    restore (target, stateOf (source));
    // An exact comparison: the values must survive being turned into text and back without
    // drifting.
    EXPECT_EQ (allValues (target), allValues (source));
    EXPECT_EQ (realValue (target.apvts, ParamIDs::gain), -6.0f);
    EXPECT_EQ (realValue (target.apvts, ParamIDs::mono), 1.0f);
    // Width was not set on the source, so its default has to come across with the rest.
    EXPECT_EQ (realValue (target.apvts, ParamIDs::width), 100.0f);
}

TEST (State, PartialBlockKeepsTheOtherValues)
{
    TamskZunbelProcessor processor;
    setParameter (processor.apvts, ParamIDs::width, 150.0f);
    setParameter (processor.apvts, ParamIDs::dc, 1.0f);
    // The block names gain alone. Width and dc must keep what the processor held before, not fall
    // back to 100 and 0.
    restore (processor, blockFromXml ("<PARAMETERS><PARAM id=\"gain\" value=\"-3.5\"/></PARAMETERS>"));

    EXPECT_EQ (realValue (processor.apvts, ParamIDs::gain), -3.5f);
    EXPECT_EQ (realValue (processor.apvts, ParamIDs::width), 150.0f);
    EXPECT_EQ (realValue (processor.apvts, ParamIDs::dc), 1.0f);
    // The missing parameters are added back to the tree and saved again.
    const auto xml = xmlOf (stateOf (processor));
    // The closing quote is left out of the search, so both "150" and "150.0" match.
    EXPECT_TRUE (xml.contains ("id=\"width\" value=\"150")) << xml;
}

TEST (State, ValuesFromTheBlockAreDefaultedLimitedAndSnapped)
{
    struct Case { const char* xml; juce::String id; float expected; };
    // One rule per row: a missing value means the default, 30 dB is limited to 24, 10 Hz is raised
    // to 40, and -6.04 snaps to the nearest 0.1 dB step, -6.0. Of two elements with the same id
    // the last wins, and an element is matched by its id whatever its tag.
    for (const auto& c : { Case { "<PARAM id=\"width\"/>", ParamIDs::width, 100.0f },
                           Case { "<PARAM id=\"gain\" value=\"30\"/>", ParamIDs::gain, 24.0f },
                           Case { "<PARAM id=\"bassHz\" value=\"10\"/>", ParamIDs::bassHz, 40.0f },
                           Case { "<PARAM id=\"gain\" value=\"-6.04\"/>", ParamIDs::gain, -6.0f },
                           Case { "<PARAM id=\"pan\" value=\"5\"/><PARAM id=\"pan\" value=\"-7\"/>", ParamIDs::pan, -7.0f },
                           Case { "<ANYTHING id=\"mono\" value=\"1\"/>", ParamIDs::mono, 1.0f } })
    {
        TamskZunbelProcessor processor;
        // Moves width off its default, so the first row can tell a reset to 100 from a value that
        // was simply left alone.
        setParameter (processor.apvts, ParamIDs::width, 20.0f);
        restore (processor, blockFromXml (juce::String ("<PARAMETERS>") + c.xml + "</PARAMETERS>"));
        EXPECT_NEAR (realValue (processor.apvts, c.id), c.expected, 1e-5f) << c.xml;
    }
}

TEST (State, AnAttributeWrittenTwiceCountsOnceAsItsFirst)
{
    TamskZunbelProcessor processor;
    // Within one element the first of two equal attributes counts, while among repeated elements
    // with the same id the last one does. The NOTE shows that the same holds for an element that
    // belongs to no parameter.
    restore (processor, blockFromXml ("<PARAMETERS><PARAM id=\"pan\" value=\"40\" value=\"150\"/>"
                                      "<NOTE text=\"first\" text=\"second\"/></PARAMETERS>"));
    EXPECT_EQ (realValue (processor.apvts, ParamIDs::pan), 40.0f);

    const auto saved = stateOf (processor);
    const auto xml = xmlOf (saved);
    EXPECT_TRUE (xml.contains ("<PARAM id=\"pan\" value=\"40")) << xml;
    // No other value in this tree contains the digits 150, so finding them would mean the second
    // attribute had been saved.
    EXPECT_FALSE (xml.contains ("150")) << xml;
    EXPECT_TRUE (xml.contains ("<NOTE text=\"first\"/>")) << xml;

    TamskZunbelProcessor reloaded;
    restore (reloaded, saved);
    EXPECT_EQ (realValue (reloaded.apvts, ParamIDs::pan), 40.0f);
}

TEST (State, SavedValuesAreWhatTheParametersHoldAfterAnyRestore)
{
    // Values the parameter limits or snaps, including to the value it already had.
    struct Case { float before; const char* restored; float saved; };
    // The delicate rows are those where the result equals the value already held. With 24 before
    // and "30" restored the parameter does not move, yet the saved text must say 24 and not 30.
    // Likewise -7.29 snaps back to -7.3, and that is what has to be written.
    for (const auto& c : { Case { 24.0f, "30", 24.0f }, Case { 3.0f, "30", 24.0f }, Case { -7.3f, "-7.29", -7.3f },
                           Case { -7.3f, "-7.3", -7.3f }, Case { 0.0f, "abc", 0.0f }, Case { 1.0f, "", 0.0f } })
    {
        TamskZunbelProcessor processor;
        setParameter (processor.apvts, ParamIDs::gain, c.before);
        restore (processor, blockFromXml (juce::String ("<PARAMETERS><PARAM id=\"gain\" value=\"") + c.restored + "\"/></PARAMETERS>"));

        TamskZunbelProcessor reloaded;
        const auto saved = stateOf (processor);
        const auto xml = juce::parseXML (xmlOf (saved));
        // parseXML returns a null pointer for text it cannot parse, and the next line dereferences
        // the result.
        ASSERT_NE (xml, nullptr);
        EXPECT_NEAR (xml->getChildByAttribute ("id", ParamIDs::gain)->getDoubleAttribute ("value"), c.saved, 1e-5) << c.restored;
        restore (reloaded, saved);
        // Compares whole blocks byte by byte: loading a saved state and saving it again must
        // change nothing.
        EXPECT_EQ (stateOf (reloaded), saved) << c.restored;
    }
}

TEST (State, UnknownElementsAndOtherRootTagsAreKeptAndSavedAgain)
{
    TamskZunbelProcessor processor;
    // Parameters are found under a root with another name, so gain becomes 2. That name, its
    // attribute and the elements no parameter claims have to survive the next save.
    restore (processor, blockFromXml ("<OLDROOT extra=\"yes\"><PARAM id=\"gain\" value=\"2\"/>"
                                      "<PARAM id=\"notAParameter\" value=\"5\"/><NOTE text=\"hi\"/></OLDROOT>"));
    EXPECT_EQ (realValue (processor.apvts, ParamIDs::gain), 2.0f);

    const auto xml = xmlOf (stateOf (processor));
    EXPECT_TRUE (xml.contains ("<OLDROOT extra=\"yes\">")) << xml;
    EXPECT_TRUE (xml.contains ("<PARAM id=\"notAParameter\" value=\"5\"/>")) << xml;
    EXPECT_TRUE (xml.contains ("<NOTE text=\"hi\"/>")) << xml;

    // What was saved under the other root name must itself load again.
    TamskZunbelProcessor second;
    restore (second, stateOf (processor));
    EXPECT_EQ (realValue (second.apvts, ParamIDs::gain), 2.0f);
}

TEST (State, UnusableBlocksChangeNothing)
{
    // The fixed seed gives the same random blocks on every run, so a failure can be repeated.
    juce::Random random (1234);
    std::vector<juce::MemoryBlock> blocks;
    blocks.emplace_back();                                   // empty
    // The size is passed explicitly because these literals contain zero bytes, where a string
    // length would stop. Here the length field asks for 16 bytes and none follow.
    blocks.emplace_back ("VC2!\x10\0\0\0", 8);               // 8 bytes: too short
    blocks.emplace_back ("VC2!\0\0\0\0<a/>", 12);            // length 0
    blocks.emplace_back ("VC2!\xff\xff\xff\xff<a/>", 12);    // negative length
    blocks.emplace_back ("XC2!\x04\0\0\0<a/>", 12);          // wrong magic
    // Magic and length are right in this one, so the refusal has to come from parsing the text.
    blocks.push_back (blockFromXml ("this is not xml"));
    for (int n : { 1, 9, 100, 5000 })
    {
        juce::MemoryBlock noise ((size_t) n);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        blocks.push_back (noise);
    }

    for (const auto& block : blocks)
    {
        TamskZunbelProcessor processor;
        setParameter (processor.apvts, ParamIDs::gain, -9.0f);
        setParameter (processor.apvts, ParamIDs::swap, 1.0f);
        const auto before = allValues (processor);
        // The saved bytes are compared besides the values because they also cover what the tree
        // holds beyond the parameters.
        const auto savedBefore = stateOf (processor);
        restore (processor, block);
        EXPECT_EQ (allValues (processor), before) << block.getSize();
        EXPECT_EQ (stateOf (processor), savedBefore) << block.getSize();
    }

    // No data at all, whatever size comes with it.
    TamskZunbelProcessor processor;
    setParameter (processor.apvts, ParamIDs::gain, -9.0f);
    const auto before = allValues (processor);
    // A size such as 64 would pass a check on size alone, so the null pointer has to be caught by
    // itself.
    for (const int size : { 1, 9, 64, 1 << 20 })
    {
        processor.setStateInformation (nullptr, size);
        EXPECT_EQ (allValues (processor), before) << size;
    }
}

TEST (State, LengthFieldLargerThanTheDataReadsWhatIsThere)
{
    const juce::String xml ("<PARAMETERS><PARAM id=\"gain\" value=\"-1\"/></PARAMETERS>");
    auto block = blockFromXml (xml);
    auto* bytes = static_cast<uint8_t*> (block.getData());
    // Low byte first this is 0x7fffffff, or 2147483647, the largest int. Reading has to stop at
    // the end of the data, where the complete XML still gives a gain of -1.
    const uint8_t hugeLength[] = { 0xff, 0xff, 0xff, 0x7f };
    std::memcpy (bytes + 4, hugeLength, 4);

    TamskZunbelProcessor processor;
    restore (processor, block);
    EXPECT_EQ (realValue (processor.apvts, ParamIDs::gain), -1.0f);
}

TEST (State, RestoreLeavesChainAndMetersAlone)
{
    TamskZunbelProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    auto buffer = noise (2, 64, 3);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    const auto sums = processor.chain.sumLR;
    const auto peak = processor.peakLeftDb.load();

    // Switches on dc, a setting of the chain, and still the running sums and the last peak must
    // stay as the audio left them.
    restore (processor, blockFromXml ("<PARAMETERS><PARAM id=\"dc\" value=\"1\"/></PARAMETERS>"));
    EXPECT_EQ (processor.chain.sumLR, sums);
    EXPECT_EQ (processor.peakLeftDb.load(), peak);
}

TEST (State, NonNumericAndNonFiniteValuesStayInRange)
{
    // Spellings a number parser may turn into NaN or infinity, a value too large for a double,
    // text that is no number, and a number with spaces around it.
    for (const char* text : { "nan", "-nan", "inf", "-inf", "1e999", "abc", "", "0x10", "  7  " })
    {
        TamskZunbelProcessor processor;
        juce::String xml ("<PARAMETERS>");
        // The casts rely on the parameters being RangedAudioParameters, the JUCE class that offers
        // both the id and the range.
        for (auto* parameter : processor.getParameters())
            xml << "<PARAM id=\"" << dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID()
                << "\" value=\"" << text << "\"/>";
        // OTHER carries the same text under an id no parameter has. It must come back character
        // for character, spaces included, since limiting applies to parameter values and not to
        // foreign data.
        restore (processor, blockFromXml (xml + "<OTHER id=\"x\" value=\"" + text + "\"/></PARAMETERS>"));
        EXPECT_TRUE (xmlOf (stateOf (processor)).contains ("<OTHER id=\"x\" value=\"" + juce::String (text) + "\"/>")) << text;

        for (auto* parameter : processor.getParameters())
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto& range = ranged->getNormalisableRange();
            const float value = realValue (processor.apvts, ranged->getParameterID());
            // Tested separately so that NaN is reported as such; it would fail the two range
            // comparisons too, but with a less telling message.
            EXPECT_TRUE (std::isfinite (value)) << text << " " << ranged->getParameterID();
            EXPECT_GE (value, range.start) << text << " " << ranged->getParameterID();
            EXPECT_LE (value, range.end) << text << " " << ranged->getParameterID();
            EXPECT_TRUE (std::isfinite (parameter->getValue())) << text;
        }
    }
}

TEST (State, MalformedUtf8IsReadSafely)
{
    struct Case { std::string text; bool applies; };
    // The first two texts stop inside a character and leave the root open, so nothing is applied
    // although the gain element is complete. In the other two the bad bytes sit inside a finished
    // document, and gain becomes 3.
    const Case cases[] {
        { "<PARAMETERS><PARAM id=\"gain\" value=\"3\"/>\xe2", false },                     // cut inside a sequence
        { "<PARAMETERS><PARAM id=\"gain\" value=\"3\"/>text\xf0\x9f", false },
        { "<PARAMETERS><NOTE x=\"\xc3\x28\xff\"/><PARAM id=\"gain\" value=\"3\"/></PARAMETERS>", true },
        { "<PARAMETERS><PARAM id=\"gain\" value=\"3\"/>\xe2</PARAMETERS>", true },
    };
    for (const auto& c : cases)
    {
        TamskZunbelProcessor processor;
        // Put together by hand because blockFromXml goes through juce::String and adds a
        // terminator, while these bytes have to arrive exactly as written.
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) c.text.size());
        out.write (c.text.data(), c.text.size());   // no terminator: the block ends right after the text
        restore (processor, out.getMemoryBlock());
        EXPECT_EQ (realValue (processor.apvts, ParamIDs::gain), c.applies ? 3.0f : 0.0f) << c.text;
    }
}

TEST (State, BlocksThatWouldTieUpTheReaderAreRefused)
{
    juce::String laughs ("<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"<PARAM id='gain' value='3'/>\">");
    // Each entity stands for ten of the one before: lol1 is 10 copies of the element, lol2 is 100,
    // and lol11 would expand to 10^11. The plain gain element behind it shows whether the block
    // was refused as a whole.
    for (int i = 1; i < 12; ++i)
        laughs << "<!ENTITY lol" << i << " \"" << juce::String::repeatedString ("&lol" + juce::String (i == 1 ? "" : juce::String (i - 1)) + ";", 10) << "\">";
    laughs << "]><PARAMETERS>&lol11;<PARAM id=\"gain\" value=\"3\"/></PARAMETERS>";

    // Opens 200000 levels and closes none. A reader that calls itself for each level would need as
    // many stack frames.
    const juce::String deep = juce::String::repeatedString ("<a>", 200000) + "<PARAM id=\"gain\" value=\"3\"/>";
    // 200 levels, all closed, must still load, so a limit on nesting has to lie above that.
    const juce::String fine = "<PARAM id=\"gain\" value=\"3\"/>" + juce::String::repeatedString ("<a>", 200)
                            + juce::String::repeatedString ("</a>", 200);

    struct Case { juce::String xml; float gain; };
    // A "<?...?>" inside the root makes the whole block count for nothing, even with a complete
    // gain element in front of it. The declaration at the start of the fourth text is not the
    // cause, since saved blocks begin with one too.
    for (const auto& c : { Case { laughs, 0.0f }, Case { "<PARAMETERS>" + deep + "</PARAMETERS>", 0.0f },
                           Case { "<PARAMETERS><PARAM id=\"gain\" value=\"3\"/><?x?>text</PARAMETERS>", 0.0f },
                           Case { "<?xml version=\"1.0\"?> <PARAMETERS><PARAM id=\"gain\" value=\"3\"/><?pi?></PARAMETERS>", 0.0f },
                           Case { "<PARAMETERS>" + fine + "</PARAMETERS>", 3.0f } })
    {
        TamskZunbelProcessor processor;
        restore (processor, blockFromXml (c.xml));
        EXPECT_EQ (realValue (processor.apvts, ParamIDs::gain), c.gain) << c.xml.substring (0, 80);
    }
}
