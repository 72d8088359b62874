/*
 * Finds, inspects and loads a module on Windows. Paths come in as narrow strings and are widened
 * through TextCodec for the wide Win32 calls. The registration resource is read through a
 * data-only mapping that is released again before returning; open then loads the module for
 * execution, and its handle goes to symbol and close. Failures carry the system's own text and
 * error number.
 */
#include <host/ModuleFile.h>

#include "TextCodec.h"

#include <windows.h>

namespace glanceway_host
{

namespace
{
    // The registration resource as After Effects looks for it on Windows.
    const wchar_t* const resourceType = L"PIPL";
    constexpr WORD resourceId = 16000;
    constexpr WORD resourceLanguage = MAKELANGID (LANG_ENGLISH, SUBLANG_ENGLISH_US);   // 1033

    // Falls back to the bare number when the system has no text for the error.
    std::string systemMessage (DWORD error)
    {
        wchar_t* text = nullptr;
        // With ALLOCATE_BUFFER the call stores a new buffer's address in text, which explains the
        // cast and the LocalFree. IGNORE_INSERTS is needed because no arguments are passed for
        // placeholders.
        const DWORD n = FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<LPWSTR> (&text), 0, nullptr);
        std::wstring message (text != nullptr ? text : L"", n);
        if (text != nullptr)
            LocalFree (text);
        // System texts end in a full stop and a line break. "Access is denied." becomes "Access is
        // denied (error 5)".
        while (! message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' || message.back() == L'.'))
            message.pop_back();
        const auto number = "error " + std::to_string (error);
        return message.empty() ? number : TextCodec::fromWide (message) + " (" + number + ")";
    }
}

std::string ModuleFile::absolutePath (const std::string& path)
{
    const auto wide = TextCodec::toWide (path);
    // The sizing call counts the terminating null, the second call does not. An eight-character
    // path gives needed 9 and length 8, so a length of needed or more means the path did not fit.
    const DWORD needed = GetFullPathNameW (wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return {};
    std::wstring full (needed, L'\0');
    const DWORD length = GetFullPathNameW (wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return {};
    full.resize (length);
    // GetFullPathNameW only works on the text of the path; this is what makes a missing file or a
    // directory give an empty result.
    const DWORD attributes = GetFileAttributesW (full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {};
    return TextCodec::fromWide (full);
}

ModuleFile::Resource ModuleFile::readRegistrationResource (const std::string& path)
{
    Resource r;
    const auto wide = TextCodec::toWide (path);
    // Mapped as data and as an image resource: the loader neither resolves its imports nor calls
    // its DllMain, so nothing of the module runs before its resource has been accepted.
    HMODULE data = LoadLibraryExW (wide.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (data == nullptr)
    {
        // Taken at once, before another call can replace it.
        const DWORD error = GetLastError();
        // These codes mean the file could not be reached or opened; any other failure is put down
        // to its contents.
        const bool unreadable = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_ACCESS_DENIED
                             || error == ERROR_SHARING_VIOLATION;
        r.status = unreadable ? Resource::Status::unreadable : Resource::Status::damaged;
        r.message = unreadable ? "cannot read " + path + ": " + systemMessage (error)
                               : "not a Windows module: " + systemMessage (error);
        return r;
    }

    HRSRC found = FindResourceExW (data, resourceType, MAKEINTRESOURCEW (resourceId), resourceLanguage);
    if (found == nullptr)
    {
        r.status = Resource::Status::missing;
        r.message = "resource missing: no resource of type \"PIPL\", id 16000, language 1033";
    }
    else
    {
        const DWORD size = SizeofResource (data, found);
        HGLOBAL loaded = LoadResource (data, found);
        const void* bytes = loaded != nullptr ? LockResource (loaded) : nullptr;
        if (bytes == nullptr)
        {
            r.status = Resource::Status::damaged;
            r.message = "the \"PIPL\" resource cannot be loaded: " + systemMessage (GetLastError());
        }
        else
        {
            r.status = Resource::Status::found;
            const auto* b = static_cast<const std::uint8_t*> (bytes);
            // Copied because the pointer leads into the mapping, which FreeLibrary ends.
            r.bytes.assign (b, b + size);
        }
    }
    // Reached with or without a resource, so the mapping is released on every path once it exists.
    FreeLibrary (data);
    return r;
}

void* ModuleFile::open (const std::string& path, std::string& error)
{
    // Unlike the mapping above, this resolves imports and runs the module's DllMain.
    HMODULE module = LoadLibraryW (TextCodec::toWide (path).c_str());
    if (module == nullptr)
        error = "LoadLibraryW failed: " + systemMessage (GetLastError());
    return reinterpret_cast<void*> (module);
}

void* ModuleFile::symbol (void* module, const char* name)
{
    return module != nullptr ? reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (module), name)) : nullptr;
}

void ModuleFile::close (void* module)
{
    if (module != nullptr)
        FreeLibrary (static_cast<HMODULE> (module));
}

} // namespace glanceway_host
