#pragma once

#include "AEModalDialog.h"

/** The product's About box: the logo on the left, the heading, the plug-in's version and a short
    note on the right, and an "OK" button. Made by the flyout command "About Glanceway" and shown
    through showModalDialog, whose dialog window owns it. */
class AboutDialog : public AEModalDialog,
                    public juce::Button::Listener
{
public:
    AboutDialog();
    ~AboutDialog() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    std::unique_ptr<juce::Label> captionLabel;
    std::unique_ptr<juce::TextButton> closeButton;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> versionLabel;
    std::unique_ptr<juce::Label> noteLabel;
    juce::Image logo;

    friend class AboutDialogInspector;  // tests read the children

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutDialog)
};
