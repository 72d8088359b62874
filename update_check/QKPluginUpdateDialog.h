#pragma once

#include "AEModalDialog.h"
#include "WSUpdateCheckReceivedEvent.h"

/** The "Software Update" dialog: tells the user that a newer version exists, shows its release
    notes, and offers "Download" (opens the download page in the browser) and "I will update it
    later". Made by the main panel from an update-check result and shown through showModalDialog,
    whose dialog window owns it. */
class QKPluginUpdateDialog : public AEModalDialog,
                             public juce::Button::Listener
{
public:
    QKPluginUpdateDialog (const juce::String& newVersion, const juce::String& url, const juce::String& releaseNotes);
    ~QKPluginUpdateDialog() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** What the main panel does with an update-check result: the update dialog centred around
        centreAround when an update exists, else the no-update message box when the user asked,
        else nothing. */
    static void presentUpdateCheckResult (const WSUpdateCheckReceivedEvent& event, juce::Component* centreAround);

    /** The no-update message with the plug-in's version in place of "@VERSION@". */
    static juce::String getNoUpdateMessage();

private:
    juce::String newVersion, url, releaseNotes;

    std::unique_ptr<juce::Label> headlineLabel;
    std::unique_ptr<juce::TextButton> downloadButton;
    std::unique_ptr<juce::TextEditor> releaseNotesEditor;
    std::unique_ptr<juce::Label> versionLabel;
    std::unique_ptr<juce::TextButton> laterButton;
    std::unique_ptr<juce::Label> releaseNotesLabel;
    juce::Image logo;

    friend class QKPluginUpdateDialogInspector;  // tests read the children

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QKPluginUpdateDialog)
};
