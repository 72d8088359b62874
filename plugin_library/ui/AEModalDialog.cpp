#include "AEModalDialog.h"
#include "AEModalDialogInternal.h"
#include "AEColors.h"
#include "ProductName.h"

namespace
{
    /** The window of the last dialog that showModalDialog opened; it empties itself when JUCE
        deletes that window after it was dismissed. */
    juce::Component::SafePointer<juce::DialogWindow>& openDialogWindow()
    {
        static juce::Component::SafePointer<juce::DialogWindow> window;
        return window;
    }

    AEMessageBoxHook& messageBoxHook()
    {
        static AEMessageBoxHook hook;
        return hook;
    }

    /** False where there is no screen to show a window on (a host running without a display):
        JUCE cannot place a window there and fails when it tries. */
    bool hasDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    void showMessageBox (juce::MessageBoxIconType icon, const juce::String& message)
    {
        if (auto& hook = messageBoxHook())
        {
            hook (icon, productName, message);
            return;
        }

        if (hasDisplay())
            juce::NativeMessageBox::showMessageBox (icon, productName, message, nullptr);
    }
}

//==============================================================================
AEModalDialog::AEModalDialog()
{
    setSize (600, 400);
}

AEModalDialog::~AEModalDialog() = default;

void AEModalDialog::setTitle (const juce::String& newTitle)
{
    title = newTitle;
}

juce::String AEModalDialog::getTitle() const
{
    return title;
}

void AEModalDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (AEColors::panelBackground()));
}

void AEModalDialog::resized()
{
}

void AEModalDialog::colorsChanged()
{
}

void AEModalDialog::onEvent (const AEColorsChangedEvent&)
{
    // The window behind the dialog was filled with the panel colour at the launch; keep it in
    // step, so that a dialog that paints no background of its own follows the host too.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->setBackgroundColour (juce::Colour (AEColors::panelBackground()));

    sendLookAndFeelChange();
    colorsChanged();
}

void AEModalDialog::closeDialog()
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

juce::DialogWindow* AEModalDialog::launch (AEModalDialog* dialog, juce::Component* centreAround,
                                           std::function<void (int)> onResult)
{
    jassert (dialog != nullptr);

    if (! hasDisplay())
    {
        delete dialog;
        return nullptr;
    }

    dialog->resized();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = dialog->getTitle();
    options.dialogBackgroundColour = juce::Colour (AEColors::panelBackground());
    options.content.setOwned (dialog);
    options.componentToCentreAround = centreAround;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;

    auto* callback = onResult != nullptr ? new AEModalDialogCallbackWrapper (std::move (onResult)) : nullptr;

    const int width = dialog->getWidth(), height = dialog->getHeight();
    auto* window = options.create();

    // JUCE sizes the window for its own title bar and only then switches to the native one,
    // which leaves the content stretched by that title bar's height: give the dialog its size
    // back and centre the window again.
    window->setContentComponentSize (width, height);
    window->centreAroundComponent (centreAround, window->getWidth(), window->getHeight());

    window->enterModalState (true, callback, true);
    return window;
}

//==============================================================================
AEModalDialogCallbackWrapper::AEModalDialogCallbackWrapper (std::function<void (int)> onResult)
    : function (std::move (onResult))
{
}

AEModalDialogCallbackWrapper::~AEModalDialogCallbackWrapper() = default;

void AEModalDialogCallbackWrapper::modalStateFinished (int result)
{
    if (function != nullptr)
        function (result);
}

//==============================================================================
bool showModalDialog (AEModalDialog* dialog, juce::Component* centreAround,
                      std::function<void (int)> onResult)
{
    std::unique_ptr<AEModalDialog> owned (dialog);
    auto& current = openDialogWindow();

    if (owned == nullptr || current != nullptr)
        return false;

    current = AEModalDialog::launch (owned.release(), centreAround, std::move (onResult));
    return current != nullptr;
}

void closeAllModalWindows()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* window = juce::TopLevelWindow::getTopLevelWindow (i))
            window->exitModalState (-1);

    // The modal manager delivers results and deletes dismissed windows from an async update; do
    // it now, while the plug-in object still exists. Its AsyncUpdater base is private, which a
    // C-style cast to that base may name all the same.
    if (auto* manager = juce::ModalComponentManager::getInstanceWithoutCreating())
        ((juce::AsyncUpdater*) manager)->handleUpdateNowIfNeeded();
}

void showWarningMessageBox (const juce::String& message)
{
    showMessageBox (juce::MessageBoxIconType::WarningIcon, message);
}

void showInfoMessageBox (const juce::String& message)
{
    showMessageBox (juce::MessageBoxIconType::InfoIcon, message);
}

void setMessageBoxHook (AEMessageBoxHook hook)
{
    messageBoxHook() = std::move (hook);
}
