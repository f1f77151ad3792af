#include "ChildRun.h"
#include "PixelComparison.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// The README shows docs/editor.png. It must be what tools/render-editor draws of the editor as it
// is now; after a change to the painting, the test leaves the new picture in its working folder,
// ready to replace docs/editor.png.
TEST (EditorPicture, TheReadmePictureIsWhatTheEditorDrawsNow)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("editor-picture");
    folder.deleteRecursively();

    ASSERT_TRUE (child_run::exitedWith (child_run::run ({ ZUNBEL_RENDER_EDITOR, folder.getFullPathName().toStdString() },
                                                        child_run::Capture::both, 120), 0));

    const auto renderedFile = folder.getChildFile ("editor-820x420.png");
    const auto rendered = juce::ImageFileFormat::loadFrom (renderedFile);
    const auto documented = juce::ImageFileFormat::loadFrom (juce::File (ZUNBEL_EDITOR_PICTURE));
    ASSERT_TRUE (rendered.isValid());
    ASSERT_TRUE (documented.isValid());
    ASSERT_EQ (rendered.getBounds(), documented.getBounds());
    EXPECT_TRUE (samePixels (rendered, rendered.getBounds(), documented, {}))
        << "docs/editor.png is not what the editor draws now; if the change is meant, replace it with "
        << renderedFile.getFullPathName();
}
