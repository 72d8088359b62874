// Writes the widget gallery in the dark and the light host scheme as PNG files:
//   glanceway_widget_gallery [output folder]   (default: the current folder)

#include "WidgetGallery.h"

#include <iostream>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    const juce::File folder (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                      : juce::File::getCurrentWorkingDirectory());
    const auto files = writeWidgetGalleries (folder);

    for (const auto& f : files)
        std::cout << f.getFullPathName() << "\n";

    return files.size() == 2 ? 0 : 1;
}
