/*
 * Wraps std::filesystem for callers that keep paths as UTF-8 text: pathOf turns the text into a
 * path, textOf turns it back. The disk operations use the error_code overloads, so a failed one
 * ends in false, an error text or a fallback value.
 */
#include <host/HostFiles.h>

namespace glanceway_host
{

namespace fs = std::filesystem;

fs::path HostFiles::pathOf (const std::string& utf8)
{
    return fs::u8path (utf8);
}

std::string HostFiles::textOf (const fs::path& path)
{
    return path.u8string();
}

bool HostFiles::isRegularFile (const std::string& utf8)
{
    // A path that can't be examined gives false here instead of an exception.
    std::error_code ec;
    return ! utf8.empty() && fs::is_regular_file (pathOf (utf8), ec);
}

bool HostFiles::isDirectory (const std::string& utf8)
{
    std::error_code ec;
    return ! utf8.empty() && fs::is_directory (pathOf (utf8), ec);
}

bool HostFiles::makeDirectory (const std::string& utf8, std::string& error)
{
    std::error_code ec;
    fs::create_directory (pathOf (utf8), ec);
    // Success is judged by what exists afterwards, so a folder that was already there counts. A
    // missing parent is not created and ends in the error.
    if (isDirectory (utf8))
        return true;
    error = "cannot make " + utf8 + (ec ? ": " + ec.message() : std::string());
    return false;
}

std::string HostFiles::absoluteFolderOf (const std::string& fileUtf8)
{
    std::error_code ec;
    auto folder = pathOf (fileUtf8).parent_path();
    // A bare name such as "a.txt" has no parent path; its folder is the current one.
    if (folder.empty())
        folder = ".";
    auto absolute = fs::absolute (folder, ec);
    if (ec)
        return textOf (folder);
    absolute = absolute.lexically_normal();
    // "/a/b/." normalises to "/a/b/", which names the folder "/a/b".
    return textOf (absolute.has_filename() || absolute == absolute.root_path() ? absolute : absolute.parent_path());
}

std::string HostFiles::resolve (const std::string& base, const std::string& file)
{
    const auto f = pathOf (file);
    // Returned exactly as written, without normalising.
    if (file.empty() || f.is_absolute() || base.empty())
        return file;
    return textOf ((pathOf (base) / f).lexically_normal().make_preferred());
}

bool HostFiles::replace (const std::string& source, const std::string& target, std::string& error)
{
    // Over an existing file too: on Windows through MoveFileExW with MOVEFILE_REPLACE_EXISTING.
    std::error_code ec;
    fs::rename (pathOf (source), pathOf (target), ec);
    if (ec)
    {
        error = "cannot replace " + target + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace glanceway_host
