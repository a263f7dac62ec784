#pragma once
// The Windows API for the Windows host's files. <windows.h> and <mmsystem.h> define CreateWindow,
// MessageBox and PlaySound as macros that would rename host::Host's methods of those names in
// whatever file includes them first; every file of the Windows host therefore takes the API from
// here, all headers first and the macros gone after them, so that all its files agree.

#include <windows.h>
// The headers below need <windows.h> first.
#include <mmsystem.h>
#include <shellapi.h>

#undef CreateWindow
#undef MessageBox
#undef PlaySound
