// Writes the update dialog and the About box, as opened by the plug-in, in the default (dark) and
// a light host scheme, as PNG files for a look by eye:
//   glanceway_update_dialog_snapshots [output folder]   (default: the current folder)
// Needs an X server (DISPLAY).

#include "AboutDialog.h"
#include "AEColors.h"
#include "AELookAndFeel.h"
#include "BareXServer.h"
#include "QKPluginUpdateDialog.h"

#include <iostream>

namespace
{
    // Opens the dialog, photographs its whole window and closes it again. showModalDialog takes
    // the dialog over even when it refuses it, so after a refusal the pointer is not touched and a
    // null image is returned.
    juce::Image snapshotOf (AEModalDialog* dialog)
    {
        if (! showModalDialog (dialog, nullptr, {}))
            return {};

        auto* window = dialog->findParentComponentOfClass<juce::DialogWindow>();
        // The message loop has to run for a while so that the window is shown and laid out before
        // the picture is taken.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        auto image = window->createComponentSnapshot (window->getLocalBounds());
        // Deletes window and dialog, so it comes after the picture. It also clears the way for the
        // next dialog, as one can be open at a time.
        closeAllModalWindows();
        return image;
    }
}

int main (int argc, char* argv[])
{
    if (! prepareBareXServer())
    {
        std::cerr << "no X server\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    // getChildFile resolves a relative argument against the current folder and takes an absolute
    // path as it is.
    const juce::File folder (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                      : juce::File::getCurrentWorkingDirectory());
    folder.createDirectory();

    // The dark colours are read here, before the loop below overwrites the same table entries.
    const std::pair<const char*, std::pair<juce::uint32, juce::uint32>> schemes[] {
        { "dark",  { AEColors::word (0), AEColors::word (3) } },
        { "light", { 0xffd6d6d6, 0xff1a1a1a } },
    };

    int written = 0;

    for (const auto& [name, colours] : schemes)
    {
        AEColors::table()[0] = colours.first;
        AEColors::table()[3] = colours.second;
        auto lookAndFeel = std::make_unique<juce::AELookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

        const std::pair<juce::String, AEModalDialog*> dialogs[] {
            { "update", new QKPluginUpdateDialog ("1.2.0", "https://updates.glanceway.example/download",
                                                  "Faster previews of long compositions.\n"
                                                  "Footage with several audio streams plays its first stream.\n"
                                                  "The info text follows the host's font size.\n"
                                                  "Fixes a crash when a footage file went missing while it played.") },
            { "about", new AboutDialog() },
        };

        for (const auto& [dialogName, dialog] : dialogs)
        {
            const auto file = folder.getChildFile (dialogName + "-" + name + ".png");
            juce::FileOutputStream out (file);
            // A FileOutputStream on an existing file starts at its end, so an earlier picture has
            // to be rewound over and cut off.
            out.setPosition (0);
            out.truncate();

            if (juce::PNGImageFormat().writeImageToStream (snapshotOf (dialog), out))
            {
                std::cout << file.getFullPathName() << "\n";
                ++written;
            }
        }

        // The look-and-feel is deleted at the end of this pass, so it must stop being the default
        // first.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    return written == 4 ? 0 : 1;
}
