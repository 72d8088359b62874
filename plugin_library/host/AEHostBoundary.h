#pragma once

#include "AEGPInterface.h"
#include "QKException.h"
#include <new>

/** Runs the body of an entry point from the host and turns any failure into the host error code:
    a host error number thrown as an integer is returned unchanged, an allocation failure is 4 and
    every other failure 1. Nothing escapes as an exception. */
template <typename Body>
A_Err hostBoundary (Body&& body) noexcept
{
    try
    {
        body();
        return A_Err_NONE;
    }
    catch (A_Err hostError)       { return hostError; }
    catch (const std::bad_alloc&) { return A_Err_ALLOC; }
    catch (const QKException&)    { return A_Err_GENERIC; }
    catch (...)                   { return A_Err_GENERIC; }
}
