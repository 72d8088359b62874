/*
 * An empty type, enough for an include to find.
 */
#pragma once
struct Library {};
