// A Node module of one function, `trim()`: hands the allocator's free pages
// back to the system (malloc_trim). The typesetting process calls it when it
// falls quiet; without it the engine's freed memory stays with the process.
//
// Only the few entry points of Node's stable C interface this module uses are
// declared here, by their documented signatures, so that building it needs no
// Node headers; Node resolves them when it loads the module.
#include <malloc.h>
#include <stddef.h>

typedef struct tovik_napi_env* napi_env;
typedef struct tovik_napi_value* napi_value;
typedef struct tovik_napi_callback_info* napi_callback_info;
typedef napi_value (*napi_callback)(napi_env, napi_callback_info);
typedef int napi_status;

extern napi_status napi_create_function(napi_env env, const char* name, size_t length,
                                        napi_callback cb, void* data, napi_value* result);
extern napi_status napi_set_named_property(napi_env env, napi_value object, const char* name,
                                           napi_value value);
extern napi_status napi_get_undefined(napi_env env, napi_value* result);

static napi_value trim(napi_env env, napi_callback_info info) {
    (void)info;
    malloc_trim(0);
    napi_value undefined = NULL;
    napi_get_undefined(env, &undefined);
    return undefined;
}

__attribute__((visibility("default"))) napi_value napi_register_module_v1(napi_env env,
                                                                          napi_value exports) {
    napi_value fn = NULL;
    if (napi_create_function(env, "trim", (size_t)-1, trim, NULL, &fn) == 0)
        napi_set_named_property(env, exports, "trim", fn);
    return exports;
}
