#pragma once

// A figure of /proc/self/status in megabytes (-1 when it cannot be read): VmHWM is this process's
// own peak resident memory, not inherited from the parent that started it; VmRSS the present one.
long statusMegabytes(const char* field);
