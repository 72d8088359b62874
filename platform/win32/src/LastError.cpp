/*
 * Keeps one error value per thread, starting at ERROR_SUCCESS, behind both the internal and the
 * exported accessors.
 */
#include "LastError.h"

namespace
{
    thread_local DWORD lastError = ERROR_SUCCESS;
}

void LastError::set (DWORD error)   { lastError = error; }
DWORD LastError::get()              { return lastError; }

extern "C" DWORD GetLastError (void)        { return LastError::get(); }
extern "C" void SetLastError (DWORD error)  { LastError::set (error); }
