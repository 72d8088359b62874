// The dialogs in a process without a display (the stand-in host's headless mode, a host started
// where there is no X server): nothing is opened, nothing crashes, and the dialog is deleted.
#include "AEModalDialog.h"
#include "AboutDialog.h"
#include "QKPluginUpdateDialog.h"
#include "SettingsDocuments.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
    // Before JUCE looks for an X server for the first time. Without DISPLAY JUCE would try ":0",
    // where another program on this machine may run one: name a display that cannot exist.
    const bool displayRemoved = ::setenv ("DISPLAY", ":65000", 1) == 0;

    struct HeadlessDialogTest : ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (displayRemoved);
            ASSERT_EQ (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr);
        }

        void TearDown() override { closeAllModalWindows(); }

        juce::ScopedJuceInitialiser_GUI juce;
    };

    /** Runs a program with the environment of this process (no reachable display) and returns
        its wait status, or -1 when it could not be started or did not end within the time. */
    int runProgram (std::vector<std::string> arguments, int timeoutMs)
    {
        std::vector<char*> argv;
        for (auto& a : arguments)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        pid_t pid = 0;

        if (::posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            return -1;

        for (int waited = 0; waited < timeoutMs; waited += 20)
        {
            int status = 0;

            if (::waitpid (pid, &status, WNOHANG) == pid)
                return status;

            juce::Thread::sleep (20);
        }

        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
        return -1;
    }
}

TEST_F (HeadlessDialogTest, NeitherDialogOpensAndBothAreDeleted)
{
    struct Case { const char* name; std::function<AEModalDialog*()> make; };
    const Case cases[] {
        { "About",           [] { return new AboutDialog(); } },
        { "Software Update", [] { return new QKPluginUpdateDialog ("1.2.0", "https://updates.glanceway.example/d", "Notes"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* dialog = c.make();
        juce::Component::SafePointer<juce::Component> alive (dialog);
        bool resultCalled = false;

        EXPECT_FALSE (showModalDialog (dialog, nullptr, [&] (int) { resultCalled = true; }));

        EXPECT_EQ (alive, nullptr);
        EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_FALSE (resultCalled);
    }
}

TEST_F (HeadlessDialogTest, TheUpdateCheckResultAndTheMessageBoxesShowNothing)
{
    WSUpdateCheckReceivedEvent update;
    update.updateRequired = true;
    update.newVersion = "1.2.0";
    QKPluginUpdateDialog::presentUpdateCheckResult (update, nullptr);

    WSUpdateCheckReceivedEvent noUpdate;
    noUpdate.userInitiated = true;
    QKPluginUpdateDialog::presentUpdateCheckResult (noUpdate, nullptr);

    showWarningMessageBox ("warning");
    showInfoMessageBox ("info");

    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (HeadlessHost, AboutGlancewayFromTheFlyoutAnswersWithoutADisplay)
{
    ASSERT_TRUE (displayRemoved);
    const auto data = juce::File::createTempFile (".data");
    // The host's data file keeps a value on one line, its line ends written as \r and \n.
    const auto settings = juce::String (testdocuments::settingsWithoutStartupCheck).replace ("\r", "\\r").replace ("\n", "\\n");
    ASSERT_TRUE (data.replaceWithText ("# settings without the start-up check, so that no server is asked\n"
                                       "[BrindlecoveGlanceway]\n"
                                       "settings=" + settings + "\n",
                                       false, false, "\n"));

    // "About Glanceway" (flyout command 42) twice, then ticks, the unload and the balance check:
    // exit status 0 only when all of it went through.
    const auto status = runProgram ({ GLANCEWAY_HOST_PROGRAM, "--module", GLANCEWAY_MODULE_PATH,
                                      "--data", data.getFullPathName().toStdString(), "--open-panels",
                                      "--ticks", "30", "--fast", "--flyout-command", "5:42",
                                      "--flyout-command", "10:42" }, 60000);
    data.deleteFile();

    ASSERT_NE (status, -1);
    EXPECT_TRUE (WIFEXITED (status)) << "ended by signal " << WTERMSIG (status);
    EXPECT_EQ (WEXITSTATUS (status), 0);
}
