// What only the Windows module has: a DLL with its exports and version resource, and class IDs in
// the byte order of Windows' COM.

#include "CrossPlatformData.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace Steinberg;

namespace
{
    // Looks one string up in a version block that GetFileVersionInfoW has already filled.
    // VerQueryValueW hands back a pointer into that block, so the text is copied into a String
    // that can outlive it. An absent or empty entry gives "(missing)", which makes the caller's
    // comparison fail with readable text.
    juce::String versionString (const std::vector<char>& info, const char* name)
    {
        void* value = nullptr;
        UINT length = 0;
        // Only this one language and code page table is searched: strings stored under another
        // read as missing.
        const auto path = juce::String ("\\StringFileInfo\\040904E4\\") + name;
        if (! VerQueryValueW (info.data(), path.toWideCharPointer(), &value, &length) || length == 0)
            return "(missing)";
        return juce::String (static_cast<const wchar_t*> (value));
    }
}

TEST (WindowsModule, ExportsTheThreeEntryPoints)
{
    vst3_host::LoadedModule module;
    // A null handle ends the test here, before symbols are looked up in it.
    ASSERT_NE (module.handle, nullptr) << vst3_host::loadError();
    for (const auto* name : { "GetPluginFactory", "InitDll", "ExitDll" })
        EXPECT_NE (module.symbol (name), nullptr) << name;
    EXPECT_NE (module.factory, nullptr);
}

TEST (WindowsModule, CarriesTheVersionResource)
{
    const auto path = vst3_host::bundleBinary().replaceCharacter ('/', '\\');
    DWORD ignored = 0;
    const auto size = GetFileVersionInfoSizeW (path.toWideCharPointer(), &ignored);
    ASSERT_GT (size, 0u) << "no version resource in " << path;
    std::vector<char> info (size);
    ASSERT_TRUE (GetFileVersionInfoW (path.toWideCharPointer(), 0, size, info.data()));

    EXPECT_EQ (versionString (info, "CompanyName"), "Kestrune");
    EXPECT_EQ (versionString (info, "FileDescription"), "Kestrune Zunbel");
    EXPECT_EQ (versionString (info, "ProductName"), "Kestrune Zunbel");
    EXPECT_EQ (versionString (info, "FileVersion"), "0.1.0");
    EXPECT_EQ (versionString (info, "ProductVersion"), "0.1.0");

    // The root block is the binary version record. The pointer set here leads into info, so it
    // holds only while that vector lives unchanged.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE (VerQueryValueW (info.data(), L"\\", (void**) &fixed, &length));
    // Each half packs two 16-bit numbers, the higher first: 0.1 is 0x00000001, while 1.2 would be
    // 0x00010002.
    EXPECT_EQ (fixed->dwFileVersionMS, 0x00000001u); // 0.1
    EXPECT_EQ (fixed->dwFileVersionLS, 0x00000000u); // .0.0
}

// The first word little-endian, the halves of the second little-endian, then the third and fourth
// words big-endian: the two four-character codes read as text at the end.
TEST (WindowsModule, ClassIdsHaveTheComByteLayout)
{
    vst3_host::LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << vst3_host::loadError();

    // One row per class, in the factory's own order, so reordering the classes fails the test. In
    // the first row 0x9182FAEB splits into 0x9182 and 0xFAEB, stored as 82 91 and EB FA.
    const std::array<std::array<unsigned char, 8>, 3> heads { {
        { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA },   // 0xABCDEF01, 0x9182FAEB
        { 0x01, 0xEF, 0xCD, 0xAB, 0x34, 0x12, 0xCD, 0xAB },   // 0xABCDEF01, 0x1234ABCD
        { 0x01, 0xEF, 0xCD, 0xAB, 0xDE, 0xC0, 0x0D, 0xF0 },   // 0xABCDEF01, 0xC0DEF00D
    } };
    for (int32 i = 0; i < 3; ++i)
    {
        PClassInfo info;
        ASSERT_EQ (module.factory->getClassInfo (i, &info), kResultOk);
        const auto* bytes = reinterpret_cast<const unsigned char*> (info.cid);
        EXPECT_EQ (std::memcmp (bytes, heads[(size_t) i].data(), 8), 0) << "class " << i;
        EXPECT_EQ (std::memcmp (bytes + 8, "KstrZbl1", 8), 0) << "class " << i;
    }
}

TEST (WindowsModule, OffersTheTenParametersAndTheHostsBypass)
{
    vst3_host::LoadedModule module;
    // Declared after the module, so it is destroyed before it.
    vst3_host::Plugin plugin (module);
    ASSERT_TRUE (plugin.isValid()) << vst3_host::loadError();

    const auto infos = plugin.parameterInfos();
    ASSERT_EQ (infos.size(), 11u);
    juce::StringArray titles;
    for (const auto& info : infos)
        titles.add (cross_platform::text (info.title));
    // Joining the titles checks their order as well as their wording.
    EXPECT_EQ (titles.joinIntoString (", "),
               "Gain, Pan, Width, Invert L, Invert R, Swap L/R, Mono, Bass Mono, Bass Mono Freq, DC Filter, Bypass");
    // The size check above guarantees a last entry.
    EXPECT_NE (infos.back().flags & Vst::ParameterInfo::kIsBypass, 0);
}
