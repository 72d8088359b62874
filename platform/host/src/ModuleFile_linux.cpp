/*
 * Finds, inspects and loads a module on Linux. The registration resource is read from the ELF file
 * by path, separately from open, so it can be examined before the module is loaded.
 */
#include <host/ModuleFile.h>
#include <host/ElfSectionReader.h>

#include <aegp/PiPLResource.h>

#include <cstdlib>
#include <dlfcn.h>

namespace glanceway_host
{

std::string ModuleFile::absolutePath (const std::string& path)
{
    // Given a null buffer, realpath allocates the result, hence the free below. It fails for a
    // path that does not exist.
    char* resolved = ::realpath (path.c_str(), nullptr);
    if (resolved == nullptr)
        return {};
    std::string out (resolved);
    std::free (resolved);
    return out;
}

ModuleFile::Resource ModuleFile::readRegistrationResource (const std::string& path)
{
    auto section = ElfSectionReader::readSectionFromFile (path, AEGP_PIPL_SECTION_NAME);
    Resource r;
    if (section.ok())
    {
        r.status = Resource::Status::found;
        r.bytes = std::move (section.bytes);
        return r;
    }
    using S = ElfSectionReader::Status;
    // Every other failure of the section reader counts as a damaged file.
    r.status = section.status == S::unreadable ? Resource::Status::unreadable
             : section.status == S::sectionMissing ? Resource::Status::missing
                                                   : Resource::Status::damaged;
    r.message = section.status == S::unreadable ? section.message
                                                : std::string (ElfSectionReader::statusName (section.status)) + ": " + section.message;
    return r;
}

void* ModuleFile::open (const std::string& path, std::string& error)
{
    dlerror();
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps
    // the module's symbols from resolving those of others.
    void* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* why = dlerror();
        error = why != nullptr ? why : "dlopen failed";
    }
    return handle;
}

void* ModuleFile::symbol (void* module, const char* name)
{
    // glibc takes a null handle as RTLD_DEFAULT and would search the whole process.
    return module != nullptr ? dlsym (module, name) : nullptr;
}

void ModuleFile::close (void* module)
{
    if (module != nullptr)
        dlclose (module);
}

} // namespace glanceway_host
