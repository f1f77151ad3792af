/*
 * Moves plug-in state between a hosted instance and the bytes of a VST3 preset. Saving asks the
 * instance for its preset and writes it by way of a temporary file. Loading splits the file into
 * chunks, compares its class with that of the instance, checks the state block and restores it
 * last. stateBlock takes the instance's preset apart in the same way and keeps just the plug-in's
 * own block.
 */
#include "preset/PresetFile.h"

#include "StateBlockGuard.h"

#include "platform/Interruption.h"
#include "plugin/Vst3Sdk.h"
#include "shared/ToolError.h"

namespace
{
    using Vst3PresetFile = Steinberg::Vst::PresetFile;

    // getExtensions calls the visit method for the instance's format. For anything but VST3 the
    // block stays empty, which save reports as having no state.
    struct Vst3PresetAccess final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { preset = client.getPreset(); }
        juce::MemoryBlock preset;
    };

    juce::MemoryBlock presetOf (juce::AudioPluginInstance& instance)
    {
        // Asking for the host-side state first hands any pending parameter changes to the module.
        juce::MemoryBlock unused;
        instance.getStateInformation (unused);

        Vst3PresetAccess access;
        instance.getExtensions (access);
        return access.preset;
    }

    // The chunks of a .vstpreset file.
    struct PresetChunks
    {
        juce::String classId;
        juce::MemoryBlock component, controller;
    };

    // A missing chunk and one that does not fit into the data both give an empty block, so callers
    // need a single test.
    juce::MemoryBlock chunk (const Vst3PresetFile& file, const juce::MemoryBlock& data, Steinberg::Vst::ChunkType type)
    {
        const auto* entry = file.getEntry (type);
        const auto total = (Steinberg::int64) data.getSize();
        // The size is compared with what is left after the offset, since offset plus size could
        // overflow. With 100 bytes in total, an offset of 60 and a size of 50, 50 is more than the
        // remaining 40 and the chunk is refused.
        if (entry == nullptr || entry->offset < 0 || entry->size < 0 || entry->offset > total || entry->size > total - entry->offset)
            return {};
        return { static_cast<const char*> (data.getData()) + entry->offset, (size_t) entry->size };
    }

    std::optional<PresetChunks> readChunks (const juce::MemoryBlock& data)
    {
        // The stream takes a writable pointer and does not own the memory, so it gets a copy that
        // must outlive it. The chunks are cut from the original data, where the same offsets hold.
        juce::MemoryBlock copy (data);
        Steinberg::MemoryStream stream (copy.getData(), (Steinberg::TSize) copy.getSize());
        Vst3PresetFile file (&stream);
        if (! file.readChunkList())
            return {};

        char classId[64] {};
        file.getClassID().toString (classId);
        return PresetChunks { classId, chunk (file, data, Steinberg::Vst::kComponentState),
                              chunk (file, data, Steinberg::Vst::kControllerState) };
    }

    // The framework's host side takes a module's state in this form, and then updates its
    // view of every parameter from the module.
    void restore (juce::AudioPluginInstance& instance, const PresetChunks& chunks)
    {
        // Element names and Base64 form are what the framework's setStateInformation looks for, so
        // they cannot be changed here alone.
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (chunks.component.toBase64Encoding());
        if (! chunks.controller.isEmpty())
            state.createNewChildElement ("IEditController")->addTextElement (chunks.controller.toBase64Encoding());

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        instance.setStateInformation (block.getData(), (int) block.getSize());
    }
}

void PresetFile::save (HostedPlugin& plugin, const juce::File& file)
{
    const auto preset = presetOf (plugin.instance());
    if (preset.isEmpty())
        fail (ExitCode::failed, "the plug-in gave no state to save");

    // The data goes to a hidden file beside the target first. If that write fails, written stays
    // false, the move is skipped and an existing target keeps its content.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    bool written = false;
    PendingFile pending (temporary.getFile(), [&] { written = temporary.getFile().replaceWithData (preset.getData(), preset.getSize()); });
    if (! written || ! pending.moveIntoPlace ([&] { return temporary.overwriteTargetFileWithTemporary(); }))
        fail (ExitCode::badOutput, "cannot write " + file.getFullPathName());
}

juce::MemoryBlock PresetFile::stateBlock (HostedPlugin& plugin)
{
    const auto chunks = readChunks (presetOf (plugin.instance()));
    // The binary form stores the length of its XML, so reading stops there and bytes after it are
    // ignored. Encoding the XML again below therefore yields the block without them.
    const auto xml = chunks ? juce::AudioProcessor::getXmlFromBinary (chunks->component.getData(), (int) chunks->component.getSize())
                            : nullptr;
    if (xml == nullptr)
        fail (ExitCode::failed, "the plug-in gave no state block");

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

juce::String PresetFile::load (HostedPlugin& plugin, const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        fail (ExitCode::badInput, "cannot read preset " + file.getFullPathName());

    const auto notAPreset = file.getFullPathName() + " is not a Kestrune Zunbel preset: ";
    const auto chunks = readChunks (data);
    if (! chunks.has_value())
        fail (ExitCode::badInput, notAPreset + "no VST3 preset header and chunk list");

    // The expected class is read from the instance's own preset, so no class ID has to be kept in
    // this code.
    const auto ownClass = readChunks (presetOf (plugin.instance()));
    if (ownClass.has_value() && chunks->classId != ownClass->classId)
        fail (ExitCode::badInput, notAPreset + "it belongs to the plug-in class " + chunks->classId);

    // The same guard the plug-in puts in front of the XML reader: a preset comes from outside.
    const auto block = StateBlockGuard::readable (chunks->component.getData(), (int) chunks->component.getSize());
    // This XML serves for the check and the returned text. The module is given the component chunk
    // as it stands in the file.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        fail (ExitCode::badInput, notAPreset + "its state block is damaged");

    // Nothing from the file reaches the plug-in before this point, so a refused preset is not half
    // restored.
    restore (plugin.instance(), *chunks);
    return xml->toString (juce::XmlElement::TextFormat().singleLine());
}
