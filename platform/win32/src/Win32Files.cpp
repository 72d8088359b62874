// File attributes over stat: what the video back-end asks before loading its optional module.

#include "LastError.h"
#include "WideText.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace
{
    DWORD missingError (const std::string& path)
    {
        // Windows tells a missing file in an existing folder from a missing folder on the way.
        auto slash = path.find_last_of ('/');

        if (slash == std::string::npos)
            return ERROR_FILE_NOT_FOUND;

        auto folder = slash == 0 ? std::string ("/") : path.substr (0, slash);
        struct stat info {};

        if (stat (folder.c_str(), &info) == 0 && S_ISDIR (info.st_mode))
            return ERROR_FILE_NOT_FOUND;

        return ERROR_PATH_NOT_FOUND;
    }
}

extern "C" DWORD GetFileAttributesW (LPCWSTR fileName)
{
    if (fileName == nullptr)
    {
        LastError::set (ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }

    auto path = WideText::toUtf8 (fileName);

    if (path.empty())
    {
        LastError::set (ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }

    struct stat info {};

    if (stat (path.c_str(), &info) != 0)
    {
        switch (errno)
        {
            case EACCES:  LastError::set (ERROR_ACCESS_DENIED); break;
            case ENOTDIR: LastError::set (ERROR_PATH_NOT_FOUND); break;
            default:      LastError::set (missingError (path)); break;
        }

        return INVALID_FILE_ATTRIBUTES;
    }

    if (S_ISDIR (info.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;

    // Nobody may write it: what Windows shows as read-only. FILE_ATTRIBUTE_NORMAL stands alone.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return FILE_ATTRIBUTE_READONLY;

    return FILE_ATTRIBUTE_NORMAL;
}
