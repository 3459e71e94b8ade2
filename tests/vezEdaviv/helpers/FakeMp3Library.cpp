// Stand-in MP3 libraries for the loader tests. Built in variants:
// FAKE_MP3_NO_HEADERS leaves out hip_decode1_headers,
// FAKE_MP3_NULL_INIT makes lame_init return null.
#include <cstddef>

extern "C" {

// Only the address matters, as a handle that is not null. The null variant does not use it, hence
// maybe_unused.
[[maybe_unused]] static int fakeMp3Flags = 0;
static int fakeMp3Decoder = 0;

#if defined(FAKE_MP3_NULL_INIT)
__attribute__((visibility("default"))) void* lame_init() { return nullptr; }
#else
__attribute__((visibility("default"))) void* lame_init() { return &fakeMp3Flags; }
#endif
__attribute__((visibility("default"))) int lame_close(void*) { return 0; }
__attribute__((visibility("default"))) int lame_set_decode_only(void*, int) { return 0; }
__attribute__((visibility("default"))) int lame_init_params(void*) { return 0; }
__attribute__((visibility("default"))) void* hip_decode_init() { return &fakeMp3Decoder; }
__attribute__((visibility("default"))) int hip_decode_exit(void*) { return 0; }
// The result tells the test which decode function was reached and with what length: 417 bytes give
// 7417 here and 8417 from hip_decode1_headers. The output buffers are left untouched.
__attribute__((visibility("default"))) int hip_decode1(void*, unsigned char*, size_t len, short*, short*)
{
    return 7000 + int(len);
}
#if !defined(FAKE_MP3_NO_HEADERS)
__attribute__((visibility("default"))) int hip_decode1_headers(void*, unsigned char*, size_t len, short*, short*, void*)
{
    return 8000 + int(len);
}
#endif

} // extern "C"
