#pragma once

// Resource ids of kestrel.exe, shared by the resource script and the code.
#define IDI_KESTREL 1
