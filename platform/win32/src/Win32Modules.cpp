// Module loading over dlopen/dlsym, with the error numbers LoadLibraryW and GetProcAddress give
// on Windows: the kernel32 part of the stand-in that the video back-end's private demultiplexer
// loader relies on.

#include "LastError.h"
#include "WideText.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace
{
   #if defined (__x86_64__)
    constexpr auto thisMachine = EM_X86_64;
   #elif defined (__aarch64__)
    constexpr auto thisMachine = EM_AARCH64;
   #elif defined (__i386__)
    constexpr auto thisMachine = EM_386;
   #else
    #error "Which ELF machine is this?"
   #endif

    // What Windows would answer for a file that exists but cannot be loaded: a file that is no
    // module of this machine's kind is a bad format; one whose imports are missing fails as
    // Windows fails such a DLL (a missing dependency is "module not found", a missing imported
    // function "procedure not found").
    DWORD loadErrorFor (const std::string& path, bool hasDirectory)
    {
        if (hasDirectory)
        {
            struct stat info {};

            if (stat (path.c_str(), &info) != 0)
                return (errno == EACCES) ? ERROR_ACCESS_DENIED : ERROR_MOD_NOT_FOUND;

            if (S_ISDIR (info.st_mode))
                return ERROR_ACCESS_DENIED;

            auto fd = open (path.c_str(), O_RDONLY | O_CLOEXEC);

            if (fd < 0)
                return (errno == EACCES) ? ERROR_ACCESS_DENIED : ERROR_MOD_NOT_FOUND;

            ElfW(Ehdr) header {};
            auto got = read (fd, &header, sizeof (header));
            close (fd);

            if (got < (ssize_t) sizeof (header) || std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0
                 || header.e_ident[EI_CLASS] != (sizeof (void*) == 8 ? ELFCLASS64 : ELFCLASS32)
                 || header.e_type != ET_DYN || header.e_machine != thisMachine)
                return ERROR_BAD_FORMAT;
        }

        const char* reason = dlerror();
        std::string text = reason != nullptr ? reason : "";

        if (text.find ("undefined symbol") != std::string::npos)
            return ERROR_PROC_NOT_FOUND;

        if (text.find ("cannot open shared object file") != std::string::npos)
            return ERROR_MOD_NOT_FOUND;

        return hasDirectory ? ERROR_BAD_FORMAT : ERROR_MOD_NOT_FOUND;
    }

    HMODULE load (const std::string& path)
    {
        if (path.empty())
        {
            LastError::set (ERROR_MOD_NOT_FOUND);
            return nullptr;
        }

        dlerror();

        if (auto* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL))
            return (HMODULE) handle;

        // A bare name is searched for as the system searches libraries; a path is taken as is.
        LastError::set (loadErrorFor (path, path.find ('/') != std::string::npos));
        return nullptr;
    }

    HMODULE findLoaded (const char* name)
    {
        if (name == nullptr)
        {
            // The program itself; dlopen (null) only counts a reference to it, nothing is loaded.
            static void* program = dlopen (nullptr, RTLD_NOW);
            return (HMODULE) program;
        }

        // Already loaded modules only, and without keeping a reference (Windows counts none).
        if (auto* handle = dlopen (name, RTLD_NOW | RTLD_NOLOAD))
        {
            dlclose (handle);
            return (HMODULE) handle;
        }

        LastError::set (ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
}

extern "C" HMODULE LoadLibraryW (LPCWSTR fileName)
{
    if (fileName == nullptr)
    {
        LastError::set (ERROR_INVALID_PARAMETER);
        return nullptr;
    }

    return load (WideText::toUtf8 (fileName));
}

extern "C" FARPROC GetProcAddress (HMODULE module, LPCSTR procName)
{
    if (module == nullptr)
    {
        LastError::set (ERROR_INVALID_HANDLE);
        return nullptr;
    }

    // Exports by ordinal have no counterpart on Linux.
    if (procName == nullptr || (ULONG_PTR) procName < 0x10000)
    {
        LastError::set (ERROR_PROC_NOT_FOUND);
        return nullptr;
    }

    dlerror();
    auto* symbol = dlsym ((void*) module, procName);

    if (symbol == nullptr)
    {
        LastError::set (ERROR_PROC_NOT_FOUND);
        return nullptr;
    }

    return (FARPROC) symbol;
}

extern "C" BOOL FreeLibrary (HMODULE module)
{
    if (module == nullptr || dlclose ((void*) module) != 0)
    {
        LastError::set (ERROR_INVALID_HANDLE);
        return FALSE;
    }

    return TRUE;
}

extern "C" HMODULE GetModuleHandleW (LPCWSTR moduleName)
{
    if (moduleName == nullptr)
        return findLoaded (nullptr);

    auto name = WideText::toUtf8 (moduleName);
    return findLoaded (name.c_str());
}

extern "C" HMODULE GetModuleHandleA (LPCSTR moduleName)
{
    return findLoaded (moduleName);
}
