/*
    The one header through which the product reaches COM, DirectShow and the Enhanced Video
    Renderer. On Windows it would include <windows.h>, <dshow.h>, <evr.h> and <mfidl.h>; here it
    includes the stand-in declarations implemented by glanceway_directshow.
*/
#pragma once

#include <win32/windows.h>
#include "com.h"
#include "strmif.h"
#include "evr.h"
