// AddressSanitizer's options built into every program of a sanitizer build (QUARVEL_SANITIZE), so
// that they hold however the program is run: by CTest, by hand, from a script that empties the
// environment, or as another program's child. The runtime reads these first and ASAN_OPTIONS after
// them, so a setting given in the environment still wins.
//
// intercept_tls_get_addr=0: GCC 12's runtime watches __tls_get_addr and can take a thread's dynamic
// TLS block, by where it happens to lie, for one with an old glibc's header and read a range that is
// not there: the leak check at the exit then dies ("Tracer caught signal 11") after the program's
// work has passed.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
