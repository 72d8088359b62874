// Module loading, file attributes and the last-error value.

#include <win32/windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <thread>

namespace fs = std::filesystem;

namespace
{
    // Runs the Win32 module and file-attribute calls against real files on disk and compares both
    // the answer and the last-error number with what Windows gives. The fixture hands each test an
    // empty folder of its own; the test fills it through write() or the filesystem functions and
    // turns paths into wide strings with wide() for the call. Modules with particular properties
    // come from the fixture macros such as GOOD_FIXTURE. The last error keeps its value until
    // something sets it, so a check that a leftover could satisfy has to reset it first.
    class ModulesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Process id and test name together keep runs apart that share the temp folder:
            // process 4711 and the last test give
            // "glanceway-win32-4711-TheLastErrorBelongsToEachThread".
            folder = fs::temp_directory_path() / ("glanceway-win32-" + std::to_string (getpid()) + "-"
                                                  + ::testing::UnitTest::GetInstance()->current_test_info()->name());
            // Process ids are reused, so a run that died may have left a folder under this very
            // name.
            fs::remove_all (folder);
            fs::create_directories (folder);
        }

        void TearDown() override
        {
            std::error_code ignored;
            // Removing entries needs write permission on the folder itself. The error_code
            // overloads keep a failed cleanup from throwing out of TearDown.
            fs::permissions (folder, fs::perms::owner_all, fs::perm_options::add, ignored);
            fs::remove_all (folder, ignored);
        }

        fs::path write (const std::string& name, const std::string& content)
        {
            // The name is read as UTF-8. The unnamed stream closes at the end of its statement, so
            // the content is on disk before a caller uses the path.
            auto path = folder / fs::u8path (name);
            std::ofstream (path, std::ios::binary) << content;
            return path;
        }

        fs::path folder;
    };

    // Returns by value, so wide (p).c_str() lasts only to the end of the full expression it is
    // written in. An empty path gives an empty string and not a null pointer.
    std::wstring wide (const fs::path& path)
    {
        return path.wstring();
    }
}

//==============================================================================
TEST_F (ModulesTest, LoadLibraryAnswersWindowsErrorNumbersForModulesThatDoNotLoad)
{
    fs::create_directories (folder / "mp4demux.dll");
    auto text = write ("notes.dll", "this is not a module\n");
    auto empty = write ("empty.dll", "");
    // Takes the first 64 bytes of a module that does load, so the file begins correctly and then
    // stops.
    auto truncated = folder / "truncated.dll";
    {
        std::ifstream in (GOOD_FIXTURE, std::ios::binary);
        std::string bytes (64, '\0');
        in.read (bytes.data(), 64);
        std::ofstream (truncated, std::ios::binary) << bytes;
    }

    struct Case { const char* what; fs::path path; DWORD error; };

    // A missing file, a missing folder and a missing dependency share one number here, while
    // GetFileAttributesW tells the first two apart.
    for (auto& c : { Case { "missing file", folder / "absent.dll", ERROR_MOD_NOT_FOUND },
                     Case { "missing folder", folder / "nowhere" / "absent.dll", ERROR_MOD_NOT_FOUND },
                     Case { "text file", text, ERROR_BAD_FORMAT },
                     Case { "empty file", empty, ERROR_BAD_FORMAT },
                     Case { "truncated module", truncated, ERROR_BAD_FORMAT },
                     Case { "a folder", folder / "mp4demux.dll", ERROR_ACCESS_DENIED },
                     Case { "its own dependency is missing", MISSING_DEPENDENCY_FIXTURE, ERROR_MOD_NOT_FOUND },
                     Case { "an imported function is missing", UNDEFINED_SYMBOL_FIXTURE, ERROR_PROC_NOT_FOUND },
                     Case { "a bare name nobody has", "glanceway-no-such-module.so", ERROR_MOD_NOT_FOUND } })
    {
        // Neighbouring cases expect equal numbers, so without this reset the second could pass on
        // the first one's error.
        SetLastError (0);
        EXPECT_EQ (LoadLibraryW (wide (c.path).c_str()), nullptr) << c.what;
        EXPECT_EQ (GetLastError(), c.error) << c.what;
    }

    SetLastError (0);
    EXPECT_EQ (LoadLibraryW (nullptr), nullptr);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_PARAMETER);
}

TEST_F (ModulesTest, AGoodModuleLoadsAndItsExportsAreFound)
{
    // Under a name with non-ASCII characters, as a user's folder may have.
    fs::copy_file (GOOD_FIXTURE, folder / fs::u8path ("Gl\xc3\xa4nceway m\xc3\xb3" "dulo.dll"));
    // The same name as the copied file in wide characters: the UTF-8 bytes c3 a4 are U+00E4 and c3
    // b3 are U+00F3. The narrow literal is split before "dulo" because its d would be read as one
    // more hex digit.
    auto widePath = wide (folder) + L"/Gl\u00e4nceway m\u00f3dulo.dll";

    auto module = LoadLibraryW (widePath.c_str());
    ASSERT_NE (module, nullptr) << GetLastError();

    auto answer = (int (*)()) GetProcAddress (module, "FixtureAnswer");
    ASSERT_NE (answer, nullptr);
    EXPECT_EQ (answer(), 42);

    SetLastError (0);
    EXPECT_EQ (GetProcAddress (module, "DllGetClassObject"), nullptr);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_PROC_NOT_FOUND);
    SetLastError (0);
    // Win32 reads a name pointer whose value fits in 16 bits as an ordinal, so the 1 must not be
    // followed as a string address.
    EXPECT_EQ (GetProcAddress (module, (LPCSTR) (ULONG_PTR) 1), nullptr) << "no exports by ordinal";
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_PROC_NOT_FOUND);
    SetLastError (0);
    EXPECT_EQ (GetProcAddress (nullptr, "FixtureAnswer"), nullptr);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_HANDLE);

    EXPECT_TRUE (FreeLibrary (module));
    EXPECT_FALSE (FreeLibrary (nullptr));
}

TEST_F (ModulesTest, GetModuleHandleFindsTheProgramAndLoadedModulesOnly)
{
    auto program = GetModuleHandleW (nullptr);
    ASSERT_NE (program, nullptr);
    EXPECT_EQ (GetModuleHandleA (nullptr), program);
    EXPECT_NE (GetProcAddress (program, "LoadLibraryW"), nullptr) << "what the program and its libraries export";

    SetLastError (0);
    // Holds only while nothing in the process has the fixture module loaded, so a test that loads
    // it must free it again.
    EXPECT_EQ (GetModuleHandleW (wide (GOOD_FIXTURE).c_str()), nullptr) << "not loaded yet, and not loaded by asking";
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_MOD_NOT_FOUND);

    auto module = LoadLibraryW (wide (GOOD_FIXTURE).c_str());
    ASSERT_NE (module, nullptr);
    EXPECT_EQ (GetModuleHandleW (wide (GOOD_FIXTURE).c_str()), module);
    // One call balances the one LoadLibraryW; GetModuleHandleW adds no reference.
    FreeLibrary (module);
}

//==============================================================================
TEST_F (ModulesTest, FileAttributesTellFoldersFilesAndWhatIsMissing)
{
    auto file = write ("movie.mp4", "x");
    auto readOnly = write ("locked.txt", "x");
    // Replaces the permissions, so the owner's write bit goes too.
    fs::permissions (readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directories (folder / "mp4demux.dll");

    struct Case { const char* what; fs::path path; DWORD attributes; DWORD error; };

    // ERROR_FILE_NOT_FOUND means the containing folder exists, ERROR_PATH_NOT_FOUND that the way
    // there fails already. The attributes are compared whole, so an extra flag fails, and an
    // expected error of 0 means that success leaves the value alone.
    for (auto& c : { Case { "folder", folder, FILE_ATTRIBUTE_DIRECTORY, 0 },
                     Case { "folder named like the module", folder / "mp4demux.dll", FILE_ATTRIBUTE_DIRECTORY, 0 },
                     Case { "file", file, FILE_ATTRIBUTE_NORMAL, 0 },
                     Case { "read-only file", readOnly, FILE_ATTRIBUTE_READONLY, 0 },
                     Case { "missing file", folder / "absent.dll", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND },
                     Case { "missing folder", folder / "nowhere" / "absent.dll", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND },
                     Case { "a file as folder", file / "inside.dll", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND },
                     Case { "empty path", "", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND } })
    {
        SetLastError (0);
        EXPECT_EQ (GetFileAttributesW (wide (c.path).c_str()), c.attributes) << c.what;
        EXPECT_EQ (GetLastError(), c.error) << c.what;
    }

    // Needs no reset: the last case above left ERROR_PATH_NOT_FOUND, a different number.
    EXPECT_EQ (GetFileAttributesW (nullptr), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_PARAMETER);
}

TEST_F (ModulesTest, TheLastErrorBelongsToEachThread)
{
    SetLastError (ERROR_BAD_FORMAT);
    // Both start with values the checks below reject, so a thread body that did nothing would
    // fail.
    DWORD seenThere = 1, setThere = 0;

    std::thread other ([&]
    {
        seenThere = GetLastError();
        SetLastError (ERROR_PROC_NOT_FOUND);
        setThere = GetLastError();
    });

    // The thread writes to locals of this function, so they may be read only after the join.
    other.join();
    EXPECT_EQ (seenThere, (DWORD) ERROR_SUCCESS);
    EXPECT_EQ (setThere, (DWORD) ERROR_PROC_NOT_FOUND);
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_BAD_FORMAT);
}
