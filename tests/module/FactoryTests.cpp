// Reads the module's VST3 factory directly, the first thing any host does with it.

#include "Vst3Plugin.h"

#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

using namespace Steinberg;
using vst3_host::LoadedModule;

namespace
{
    // Packs the first four characters into one word, first character highest: "Kstr" gives
    // 0x4B737472. Each goes through uint8 first, so a negative char cannot sign-extend over the
    // bytes beside it. The string must hold at least four characters.
    constexpr uint32 fourCC (const char* code)
    {
        return ((uint32) (uint8) code[0] << 24) | ((uint32) (uint8) code[1] << 16)
             | ((uint32) (uint8) code[2] << 8) | (uint32) (uint8) code[3];
    }

    // Holds just the values that differ from class to class; names, versions, flags and the other
    // three words of the ID are compared with the same constants in each pass of the loop.
    struct ExpectedClass
    {
        const char* category;
        const char* subCategories;
        uint32 secondWord;
    };
}

TEST (Factory, DescribesTheMakerAndThreeClasses)
{
    LoadedModule module;
    ASSERT_NE (module.handle, nullptr) << vst3_host::loadError();
    ASSERT_NE (module.factory, nullptr);

    PFactoryInfo factoryInfo;
    ASSERT_EQ (module.factory->getFactoryInfo (&factoryInfo), kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "Kestrune");
    EXPECT_STRNE (factoryInfo.url, "");
    EXPECT_STREQ (factoryInfo.email, "");
    EXPECT_EQ (factoryInfo.flags, PFactoryInfo::kUnicode);

    // The plain factory interface reports no subcategories, version or SDK version per class, so
    // the second version of the interface is asked for. The query hands over a reference, given
    // back by the release at the end.
    IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (module.factory->queryInterface (IPluginFactory2::iid, (void**) &factory2), kResultOk);

    // Rows stand in the order in which the factory numbers its classes, since the loop uses one
    // index for both. Reordering the classes in the module fails this test.
    const ExpectedClass expected[] = {
        { "Audio Module Class", "Fx", 0x9182FAEB },
        { "Component Controller Class", "Fx", 0x1234ABCD },
        { "Plugin Compatibility Class", "", 0xC0DEF00D },
    };
    // Stops the test on any other count, so the loop reads neither past the table nor past the
    // factory's last class.
    ASSERT_EQ (factory2->countClasses(), 3);

    for (int32 i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        PClassInfo2 info;
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), kResultOk);
        EXPECT_STREQ (info.category, expected[i].category);
        EXPECT_STREQ (info.subCategories, expected[i].subCategories);
        EXPECT_STREQ (info.name, "Kestrune Zunbel");
        EXPECT_STREQ (info.vendor, "Kestrune");
        EXPECT_STREQ (info.version, "0.1.0");
        EXPECT_STREQ (info.sdkVersion, "VST 3.7.12");
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);

        // FUID yields the ID as four 32-bit words, so the comparison does not depend on how the
        // platform lays out the bytes of a TUID. The second word alone tells the three classes
        // apart.
        const auto uid = FUID::fromTUID (info.cid);
        EXPECT_EQ (uid.getLong1(), 0xABCDEF01u);
        EXPECT_EQ (uid.getLong2(), expected[i].secondWord);
        EXPECT_EQ (uid.getLong3(), fourCC ("Kstr"));
        EXPECT_EQ (uid.getLong4(), fourCC ("Zbl1"));
    }
    factory2->release();
}

TEST (Factory, CompatibilityClassDeclaresNoOlderClasses)
{
    LoadedModule module;
    ASSERT_NE (module.factory, nullptr);

    PClassInfo info;
    // Index 2 is the compatibility class, the third row of the table in the test above.
    ASSERT_EQ (module.factory->getClassInfo (2, &info), kResultOk);

    // The compatibility interface's ID, as its header declares it.
    const FUID compatibilityIid (0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6);
    void* object = nullptr;
    ASSERT_EQ (module.factory->createInstance (info.cid, compatibilityIid, &object), kResultOk);
    auto* compatibility = static_cast<IPluginCompatibility*> (object);

    auto* stream = new MemoryStream();
    ASSERT_EQ (compatibility->getCompatibilityJSON (stream), kResultOk);
    // The length is passed because a memory stream holds bare bytes, with no promise of a
    // terminating zero.
    const juce::String json (stream->getData(), (size_t) stream->getSize());
    const auto parsed = juce::JSON::parse (json);
    // Must come before the size check: a failed parse gives a void var, whose size is also 0 and
    // would pass for an empty list.
    ASSERT_TRUE (parsed.isArray()) << json;
    EXPECT_EQ (parsed.size(), 0) << json;

    stream->release();
    compatibility->release();
}

TEST (Factory, ProgramListHoldsOneNamedProgram)
{
    LoadedModule module;
    ASSERT_NE (module.factory, nullptr);

    vst3_host::Plugin plugin (module);
    ASSERT_TRUE (plugin.isValid());
    auto* controller = plugin.controller;

    Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (controller->queryInterface (Vst::IUnitInfo::iid, (void**) &units), kResultOk);
    // Exactly one list is required before list 0 is read; its ID, not its index, then selects the
    // list in getProgramName.
    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo listInfo {};
    ASSERT_EQ (units->getProgramListInfo (0, listInfo), kResultOk);
    EXPECT_EQ (listInfo.programCount, 1);

    Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (listInfo.id, 0, name), kResultOk);
    EXPECT_NE (name[0], 0);

    // No program-change parameter: a single program needs none.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo parameterInfo {};
        controller->getParameterInfo (i, parameterInfo);
        EXPECT_EQ (parameterInfo.flags & Vst::ParameterInfo::kIsProgramChange, 0) << i;
    }

    // Gives back the reference from queryInterface before closing, so the test holds no interface
    // of the controller beyond that point.
    units->release();
    EXPECT_TRUE (plugin.close());
}
