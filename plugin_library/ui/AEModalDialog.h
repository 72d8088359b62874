#pragma once

#include "QKEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** Base of the plug-in's modal dialogs (About, software update): a component shown as the content
    of a modal dialog window in the host's colours, which follows the host's colour changes.

    A dialog is made with new and handed to showModalDialog (or launch); from then on its dialog
    window owns it and deletes it once the window has been dismissed. Message thread only.
*/
class AEModalDialog : public juce::Component,
                      public QKStaticEventListener<AEColorsChangedEvent>
{
public:
    AEModalDialog();
    ~AEModalDialog() override;

    /** The dialog window's title; set it before the launch. */
    void setTitle (const juce::String& newTitle);
    juce::String getTitle() const;

    /** Fills the dialog with the host's panel background colour. */
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Subclasses' hook for their own reaction to new host colours. */
    virtual void colorsChanged();

    void onEvent (const AEColorsChangedEvent& event) override;

    /** Ends the modal state of the dialog window that holds this dialog with the result 0. */
    void closeDialog();

    /** Opens the dialog in a new modal dialog window centred around centreAround, which owns the
        dialog from now on and is deleted by JUCE once dismissed; onResult, when set, is told the
        modal result. Returns the open window at once. Without a display nothing is opened: the
        dialog is deleted, onResult dropped, and the answer is nullptr. */
    static juce::DialogWindow* launch (AEModalDialog* dialog, juce::Component* centreAround,
                                       std::function<void (int)> onResult);

private:
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AEModalDialog)
};

/** Hands a dialog's modal result to a function object. */
class AEModalDialogCallbackWrapper : public juce::ModalComponentManager::Callback
{
public:
    explicit AEModalDialogCallbackWrapper (std::function<void (int)> onResult);
    ~AEModalDialogCallbackWrapper() override;

    void modalStateFinished (int result) override;

private:
    std::function<void (int)> function;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AEModalDialogCallbackWrapper)
};

/** Opens the dialog unless one that this function opened earlier is still open, or there is no
    display; then the new dialog is deleted unseen, onResult is dropped and the answer is false.
    Takes ownership of the dialog in every case. */
bool showModalDialog (AEModalDialog* dialog, juce::Component* centreAround,
                      std::function<void (int)> onResult);

/** Dismisses every open modal window with the result -1 and delivers the modal manager's pending
    callbacks at once, so that no dialog outlives the plug-in object. */
void closeAllModalWindows();

/** Native message boxes with the product name as caption and one OK button; they return when the
    user has closed the box, and at once, showing nothing, where there is no display. */
void showWarningMessageBox (const juce::String& message);
void showInfoMessageBox (const juce::String& message);
