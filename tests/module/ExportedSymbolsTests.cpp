// What the module offers the process that loads it, read from its dynamic symbol table. A host
// that loads two plug-ins built on the same framework could otherwise bind one plug-in's calls
// (the framework's, or those that fetch the built-in fonts and pictures) to the other's copy.

#include <juce_core/juce_core.h>
#include "plugin/ModuleBinary.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
    template <typename Record>
    bool readRecord (const juce::MemoryBlock& file, juce::uint64 offset, Record& record)
    {
        if (offset > file.getSize() || file.getSize() - offset < sizeof (Record))
            return false;
        std::memcpy (&record, static_cast<const char*> (file.getData()) + offset, sizeof (Record));
        return true;
    }

    // The defined symbols of a 64-bit ELF shared object that another module can bind to.
    std::set<std::string> exportedSymbols (const juce::File& binary)
    {
        juce::MemoryBlock file;
        Elf64_Ehdr header {};
        if (! binary.loadFileAsData (file) || ! readRecord (file, 0, header)
            || std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        {
            ADD_FAILURE() << "not a 64-bit ELF file: " << binary.getFullPathName();
            return {};
        }

        std::set<std::string> names;
        for (juce::uint64 s = 0; s < header.e_shnum; ++s)
        {
            Elf64_Shdr table {}, strings {};
            if (! readRecord (file, header.e_shoff + s * header.e_shentsize, table) || table.sh_type != SHT_DYNSYM
                || ! readRecord (file, header.e_shoff + table.sh_link * header.e_shentsize, strings))
                continue;

            for (juce::uint64 offset = table.sh_offset; offset + sizeof (Elf64_Sym) <= table.sh_offset + table.sh_size;
                 offset += sizeof (Elf64_Sym))
            {
                Elf64_Sym symbol {};
                if (! readRecord (file, offset, symbol) || symbol.st_shndx == SHN_UNDEF
                    || ELF64_ST_BIND (symbol.st_info) == STB_LOCAL
                    || ELF64_ST_VISIBILITY (symbol.st_other) == STV_HIDDEN
                    || ELF64_ST_VISIBILITY (symbol.st_other) == STV_INTERNAL
                    || symbol.st_name >= strings.sh_size)
                    continue;

                const auto* text = static_cast<const char*> (file.getData()) + strings.sh_offset + symbol.st_name;
                names.insert (std::string (text, strnlen (text, (size_t) (strings.sh_size - symbol.st_name))));
            }
        }
        return names;
    }
}

TEST (ModuleExports, OnlyTheEntryPointsAVst3HostCalls)
{
    const auto binary = vst3ModuleBinary (juce::File (ZUNBEL_TEST_BUNDLE));
    const std::set<std::string> entryPoints { "GetPluginFactory", "ModuleEntry", "ModuleExit" };

    EXPECT_EQ (exportedSymbols (binary), entryPoints);
}
